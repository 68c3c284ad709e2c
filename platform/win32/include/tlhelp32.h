// Snapshots of the machine's processes, as /proc lists them.
#pragma once

#include <windows.h>

#define TH32CS_SNAPPROCESS 0x00000002u
#define ERROR_NO_MORE_FILES 18L

struct PROCESSENTRY32W {
    DWORD dwSize;  // set to sizeof(PROCESSENTRY32W) by the caller
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];  // the process's name as the kernel keeps it
};
typedef PROCESSENTRY32W* LPPROCESSENTRY32W;

extern "C" {
// Partly emulated: processes only (TH32CS_SNAPPROCESS); every process of the machine with
// its id, parent id, thread count and name. INVALID_HANDLE_VALUE when /proc cannot be
// listed.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
}
