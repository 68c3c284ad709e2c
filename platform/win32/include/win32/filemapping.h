// File mappings. Only mappings on the paging file exist (named shared memory); names are
// shared within the process only, as for mutexes.
#pragma once

#include <cstddef>

#include "win32/types.h"

struct SECURITY_ATTRIBUTES;

typedef size_t SIZE_T;

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define SEC_COMMIT 0x08000000u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu
#define ERROR_ACCESS_DENIED 5L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_MAPPED_ALIGNMENT 1132L

extern "C" {
// `file` must be INVALID_HANDLE_VALUE and the size below 4 GiB. An existing name answers
// a new handle on that mapping with ERROR_ALREADY_EXISTS.
HANDLE CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES* attributes, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name);
// Null with ERROR_FILE_NOT_FOUND when no mapping of that name is open.
HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
// The offset must be a multiple of 64 KiB; `bytes` 0 maps from the offset to the end; a
// view past the end fails with ERROR_ACCESS_DENIED. A view keeps its mapping alive after
// the handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                     SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID baseAddress);
}
