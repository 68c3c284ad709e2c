// Mutexes, named or not. Names are shared within the process only.
#pragma once

#include "win32/types.h"

struct SECURITY_ATTRIBUTES;

#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NOT_OWNER 288L
#define MUTEX_ALL_ACCESS 0x001F0001u

extern "C" {
HANDLE CreateMutexA(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCSTR name);
HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCWSTR name);
HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);
}
