// Whether a process runs under the 32-bit layer of 64-bit Windows: as tests say.
#include <windows.h>

#include <atomic>

#include "resets.h"
#include "win32/testing.h"

namespace {
std::atomic<bool> g_wow64{false};
}

extern "C" BOOL IsWow64Process(HANDLE process, PBOOL wow64) {
    if (!process || !wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64 = g_wow64 ? TRUE : FALSE;
    return TRUE;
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
