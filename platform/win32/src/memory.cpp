// Memory figures set by tests, and critical sections over recursive mutexes.
#include <windows.h>

#include <atomic>
#include <mutex>

#include "resets.h"
#include "win32/testing.h"

namespace {

constexpr uint64_t kDefaultTotalPhysical = 8ull << 30;
constexpr DWORD kDefaultMemoryLoad = 50;

std::atomic<uint64_t> g_totalPhysical{kDefaultTotalPhysical};
std::atomic<DWORD> g_memoryLoad{kDefaultMemoryLoad};
std::atomic<bool> g_memoryStatusFails{false};

}  // namespace

// Partly emulated: only the total physical memory and the load, as tests set them, and
// the available memory that follows from both.
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX buffer) {
    if (!buffer || buffer->dwLength != sizeof(MEMORYSTATUSEX) || g_memoryStatusFails) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t total = g_totalPhysical;
    const DWORD load = g_memoryLoad;
    buffer->dwMemoryLoad = load;
    buffer->ullTotalPhys = total;
    buffer->ullAvailPhys = total / 100 * (100 - load) + total % 100 * (100 - load) / 100;
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    if (section)
        section->lock = new std::recursive_mutex;
}

// Partly emulated: the spin count (and its high bit) is ignored; waiting blocks at once.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
    InitializeCriticalSection(section);
    return section ? TRUE : FALSE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    static_cast<std::recursive_mutex*>(section->lock)->lock();
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    static_cast<std::recursive_mutex*>(section->lock)->unlock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    return static_cast<std::recursive_mutex*>(section->lock)->try_lock() ? TRUE : FALSE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (!section)
        return;
    delete static_cast<std::recursive_mutex*>(section->lock);
    section->lock = nullptr;
}

namespace win32::testing {

void setTotalPhysicalMemory(uint64_t bytes) {
    g_totalPhysical = bytes;
}

void setMemoryStatusFails(bool fails) {
    g_memoryStatusFails = fails;
}

void setMemoryLoad(DWORD percent) {
    g_memoryLoad = percent > 100 ? 100 : percent;
}

}  // namespace win32::testing

namespace win32::detail {

void resetMemory() {
    g_totalPhysical = kDefaultTotalPhysical;
    g_memoryLoad = kDefaultMemoryLoad;
    g_memoryStatusFails = false;
}

}  // namespace win32::detail
