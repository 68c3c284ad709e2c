// The machine's processors, its clock and its system folder; the version numbers of
// "ntdll.dll".
#include <windows.h>

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "apicalls.h"
#include "resets.h"
#include "sysfiles.h"
#include "win32/testing.h"
#include "wide.h"
#include "window_internal.h"

namespace {

constexpr wchar_t kDefaultSystemDirectory[] = L"C:\\Windows\\System32";
// 100 ns units between 1601 and 1970.
constexpr uint64_t kEpochDifference = 116444736000000000ull;

struct SystemState {
    std::mutex mutex;
    std::wstring systemDirectory = kDefaultSystemDirectory;
    DWORD ntVersion[3] = {0, 0, 0};
};

SystemState& systemState() {
    static auto* s = new SystemState;
    return *s;
}

void setFileTime(LPFILETIME time, uint64_t value) {
    if (!time)
        return;
    time->dwLowDateTime = static_cast<DWORD>(value);
    time->dwHighDateTime = static_cast<DWORD>(value >> 32);
}

// The real time with the tests' advance of the tick count, in 100 ns units since 1970.
uint64_t movedUnixTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 10000000ull +
           static_cast<uint64_t>(now.tv_nsec) / 100 + win32::detail::tickOffset().load() * 10000ull;
}

}  // namespace

extern "C" {

// Partly emulated: idle counts the waits for input and output too, as on Windows.
BOOL GetSystemTimes(LPFILETIME idleTime, LPFILETIME kernelTime, LPFILETIME userTime) {
    // The summary line comes first; a buffer on the stack holds it.
    char text[512];
    const long n = win32::detail::readSystemFile("/proc/stat", text, sizeof text - 1);
    if (n < 5) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    text[n] = '\0';
    if (text[0] != 'c' || text[1] != 'p' || text[2] != 'u' || text[3] != ' ') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // user nice system idle iowait irq softirq steal
    unsigned long long field[8] = {};
    const char* p = text + 4;
    for (unsigned long long& value : field) {
        char* next = nullptr;
        value = std::strtoull(p, &next, 10);
        if (next == p)
            break;
        p = next;
    }
    const uint64_t unit = 10000000ull / win32::detail::clockTicksPerSecond();
    const uint64_t idle = (field[3] + field[4]) * unit;
    setFileTime(idleTime, idle);
    setFileTime(kernelTime, (field[2] + field[5] + field[6]) * unit + idle);
    setFileTime(userTime, (field[0] + field[1]) * unit);
    return TRUE;
}

// Partly emulated: the page size and the processor count, the number of processors that
// /proc/cpuinfo lists; the other fields are 0.
void GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info)
        return;
    *info = SYSTEM_INFO{};
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    std::string cpuinfo;
    if (!win32::detail::readSystemFile("/proc/cpuinfo", cpuinfo))
        return;
    std::string value;
    size_t at = 0;
    while (win32::detail::fieldOf(cpuinfo, "processor", value, &at))
        ++info->dwNumberOfProcessors;
}

void GetSystemTimeAsFileTime(LPFILETIME time) {
    setFileTime(time, movedUnixTime() + kEpochDifference);
}

__time64_t _time64(__time64_t* time) {
    const __time64_t seconds = static_cast<__time64_t>(movedUnixTime() / 10000000ull);
    if (time)
        *time = seconds;
    return seconds;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    win32::detail::recordApiCall("GetSystemDirectoryW");
    std::wstring folder;
    {
        std::lock_guard<std::mutex> lock(systemState().mutex);
        folder = systemState().systemDirectory;
    }
    if (!buffer || !win32::detail::fits(folder.size(), size))
        return static_cast<UINT>(folder.size() + 1);
    folder.copy(buffer, folder.size());
    buffer[folder.size()] = L'\0';
    return static_cast<UINT>(folder.size());
}

// Reached through LoadLibrary("ntdll.dll") and GetProcAddress, as callers find it; never
// declared.
void RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build) {
    std::lock_guard<std::mutex> lock(systemState().mutex);
    const DWORD* version = systemState().ntVersion;
    if (major)
        *major = version[0];
    if (minor)
        *minor = version[1];
    if (build)
        *build = version[2];
}

}  // extern "C"

namespace win32::detail {

void resetSystemInfo() {
    SystemState& s = systemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.systemDirectory = kDefaultSystemDirectory;
    s.ntVersion[0] = s.ntVersion[1] = s.ntVersion[2] = 0;
}

}  // namespace win32::detail

namespace win32::testing {

void setNtVersion(DWORD major, DWORD minor, DWORD build) {
    SystemState& s = systemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ntVersion[0] = major;
    s.ntVersion[1] = minor;
    s.ntVersion[2] = build;
}

void setSystemDirectory(const std::wstring& path) {
    SystemState& s = systemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.systemDirectory = path;
}

}  // namespace win32::testing
