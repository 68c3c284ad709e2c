// The entry of a GUI program. Programs define WinMain; the `win32main` library holds the
// platform's main, which calls it.
#pragma once

#include "win32/types.h"

extern "C" {
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);
}
