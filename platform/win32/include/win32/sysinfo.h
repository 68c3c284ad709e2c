// The machine as a whole: its processors and their times, the system clock, the system
// folder, and whether a process runs under the 32-bit layer of 64-bit Windows. The
// figures come from /proc and /sys, or from the table that tests set
// (win32/testing.h, section "System figures").
#pragma once

#include "win32/types.h"

typedef BOOL* PBOOL;

// Only the page size and the processor count are filled; the other fields are 0.
struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;

// The C runtime's seconds since 1970.
typedef int64_t __time64_t;

extern "C" {
// The processors' idle, kernel (idle included) and user times summed over all of them,
// in 100 ns units since boot.
BOOL GetSystemTimes(LPFILETIME idleTime, LPFILETIME kernelTime, LPFILETIME userTime);
void GetSystemInfo(LPSYSTEM_INFO info);
// The system time, moved on by win32::testing::advanceTickCount as the tick count is.
void GetSystemTimeAsFileTime(LPFILETIME time);
// The C runtime's clock (declared here, as the stand-in has no time.h of its own); it
// follows win32::testing::advanceTickCount too.
__time64_t _time64(__time64_t* time);
// The system folder in Windows form ("C:\Windows\System32" unless a test sets another).
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
// Partly emulated: answers what tests set, for any process handle (FALSE until set).
BOOL IsWow64Process(HANDLE process, PBOOL wow64);
}
