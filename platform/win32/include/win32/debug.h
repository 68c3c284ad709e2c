// Text for the debugger, kept for tests (win32/testing.h).
#pragma once

#include "win32/types.h"

extern "C" {
void OutputDebugStringW(LPCWSTR text);
}
