// What the process sources share about handles on processes.
#pragma once

#include <windows.h>

namespace win32::detail {

// The id of the process behind `process` (the calling process's pseudo handle too) when
// the handle was opened with every right in `rights`, the full query right counting as
// the limited one; 0 with the last error set otherwise.
DWORD openedProcessId(HANDLE process, DWORD rights);
// The creation, kernel and user times of a process of the machine (100 ns units; the
// creation time since 1601) from /proc/<pid>/stat; false when it cannot be read.
bool processTimesOf(DWORD pid, uint64_t& creation, uint64_t& kernel, uint64_t& user);

}  // namespace win32::detail
