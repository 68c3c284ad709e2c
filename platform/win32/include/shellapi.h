// Opening files through the shell.
#pragma once

#include <windows.h>

extern "C" {
// Partly emulated: records the request (win32::testing::apiCalls) and opens nothing;
// answers 42, a success.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT show);
}
