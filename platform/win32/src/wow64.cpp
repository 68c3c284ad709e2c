// Whether the calling process is a 32-bit one on 64-bit Windows: a test's choice.
#include <windows.h>

#include <atomic>

#include "resets.h"
#include "win32/testing.h"

namespace {
std::atomic<bool> g_wow64{false};
}

namespace win32::detail {
void resetWow64() {
    g_wow64 = false;
}
}  // namespace win32::detail

namespace win32::testing {
void setWow64(bool wow64) {
    g_wow64 = wow64;
}
}  // namespace win32::testing

extern "C" BOOL IsWow64Process(HANDLE process, BOOL* wow64Process) {
    if (!wow64Process || process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *wow64Process = g_wow64 ? TRUE : FALSE;
    return TRUE;
}
