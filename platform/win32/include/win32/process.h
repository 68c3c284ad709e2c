// The calling process: last error and environment variables.
#pragma once

#include "win32/types.h"

extern "C" {
DWORD GetLastError();
void SetLastError(DWORD error);
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
DWORD GetCurrentProcessId();
}
