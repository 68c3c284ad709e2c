// Kernel objects behind handles, and waiting on them.
#pragma once

#include "win32/types.h"

// Declares closing and waiting on handles in the Windows form; INVALID_HANDLE_VALUE is -1 as a
// pointer, not null, and waits answer WAIT_OBJECT_0 plus an index, WAIT_TIMEOUT or WAIT_FAILED.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define ERROR_INVALID_HANDLE 6L

extern "C" {
BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
}
