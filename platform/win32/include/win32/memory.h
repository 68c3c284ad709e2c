// The machine's memory as the system reports it, and critical sections: locks of one
// process that the owning thread may enter again while it holds them.
#pragma once

#include "win32/types.h"

// Only the fields the system reads.
struct MEMORYSTATUSEX {
    DWORD dwLength;      // set to sizeof(MEMORYSTATUSEX) by the caller
    DWORD dwMemoryLoad;  // percent of the physical memory in use
    ULONGLONG ullTotalPhys;
    ULONGLONG ullAvailPhys;
};
typedef MEMORYSTATUSEX* LPMEMORYSTATUSEX;

// The lock behind a critical section lives outside the structure.
struct CRITICAL_SECTION {
    void* lock;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

extern "C" {
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX buffer);
void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
// TRUE when entered (or re-entered by its owner) without waiting.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
}
