// The machine's processes as /proc shows them: snapshots of the list, and the times,
// working set and executable of a process opened with OpenProcess.
#include <psapi.h>
#include <tlhelp32.h>
#include <windows.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "handles.h"
#include "processes.h"
#include "sysfiles.h"
#include "wide.h"

namespace {

// 100 ns units between 1601 and 1970.
constexpr uint64_t kEpochDifference = 116444736000000000ull;

// Fields of /proc/<pid>/stat, counted from the state (the 3rd field) on.
constexpr size_t kUserTimeField = 11;
constexpr size_t kSystemTimeField = 12;
// These are indexes into statFields's vector, which starts at field 3 (state). Index 11 is field
// 14 (utime), 12 is field 15 (stime) and 19 is field 22 (starttime), all in clock ticks.
constexpr size_t kStartTimeField = 19;

// Holds the process entries as they were when the snapshot was taken, together with a read cursor.
// It is never signalled.
class SnapshotObject : public win32::detail::KernelObject {
public:
    explicit SnapshotObject(std::vector<PROCESSENTRY32W> entries) : m_entries(std::move(entries)) {}
    bool isSignaled() override { return false; }

    // The entry at the cursor, which then moves on; false past the end.
    bool take(size_t from, LPPROCESSENTRY32W entry) {
        // Process32FirstW passes 0 to restart from the beginning; npos continues from the cursor.
        if (from != npos)
            m_next = from;
        if (m_next >= m_entries.size())
            return false;
        *entry = m_entries[m_next++];
        return true;
    }
    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    std::vector<PROCESSENTRY32W> m_entries;
    size_t m_next = 0;
};

// For example, pid 42 with "stat" gives "/proc/42/stat".
std::string procPath(DWORD pid, const char* file) {
    return "/proc/" + std::to_string(pid) + "/" + file;
}

BOOL nextEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, size_t from) {
    auto object = std::dynamic_pointer_cast<SnapshotObject>(win32::detail::lookupHandle(snapshot));
    // dwSize must equal sizeof(PROCESSENTRY32W) exactly. An unknown handle sets
    // ERROR_INVALID_HANDLE; a bad entry on a valid handle sets ERROR_INVALID_PARAMETER.
    if (!object || !entry || entry->dwSize != sizeof(PROCESSENTRY32W)) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->take(from, entry)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

namespace win32::detail {

// Converts kernel ticks to 100 ns units, and the start time into a FILETIME value since 1601. It
// fails when the stat file is missing, malformed or too short to reach the start-time field.
bool processTimesOf(DWORD pid, uint64_t& creation, uint64_t& kernel, uint64_t& user) {
    std::string stat;
    std::vector<unsigned long long> fields;
    if (!readSystemFile(procPath(pid, "stat"), stat) || !statFields(stat, nullptr, fields) ||
        fields.size() <= kStartTimeField)
        return false;
    // Integer division: at 100 ticks per second the unit is 100000, i.e. 10 ms.
    const uint64_t unit = 10000000ull / clockTicksPerSecond();
    kernel = fields[kSystemTimeField] * unit;
    user = fields[kUserTimeField] * unit;
    // The start time counts ticks since boot. For example, btime 1000, a start of 500 ticks and a
    // unit of 100000 give 1000×10^7 + 5×10^7 + kEpochDifference.
    creation = bootTime() * 10000000ull + fields[kStartTimeField] * unit + kEpochDifference;
    return true;
}

}  // namespace win32::detail

extern "C" {

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    // TH32CS_SNAPPROCESS must be among the flags; other flags and the process id argument are
    // ignored.
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::vector<DWORD> ids = win32::detail::systemProcessIds();
    // An empty list means /proc could not be listed, and no snapshot is made.
    if (ids.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<PROCESSENTRY32W> entries;
    entries.reserve(ids.size());
    std::string status;
    std::string value;
    for (DWORD pid : ids) {
        // A process that ended since the listing, or whose status does not read, is left
        // out.
        if (!win32::detail::readSystemFile(procPath(pid, "status"), status) ||
            !win32::detail::fieldOf(status, "Name", value) || value.empty())
            continue;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        entry.th32ProcessID = pid;
        const std::wstring name = win32::detail::fromUtf8(value);
        // At most MAX_PATH-1 characters are kept, leaving room for the terminator; longer names
        // are cut.
        const size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
        name.copy(entry.szExeFile, n);
        entry.szExeFile[n] = L'\0';
        // The parent id and thread count stay 0 when their line is absent.
        if (win32::detail::fieldOf(status, "PPid", value))
            entry.th32ParentProcessID =
                static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        if (win32::detail::fieldOf(status, "Threads", value))
            entry.cntThreads = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        entries.push_back(entry);
    }
    // The handle owns the entries; Process32FirstW and Process32NextW read them back in ascending
    // pid order.
    return win32::detail::insertHandle(std::make_shared<SnapshotObject>(std::move(entries)));
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return nextEntry(snapshot, entry, 0);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return nextEntry(snapshot, entry, SnapshotObject::npos);
}

// When openedProcessId returns 0, FALSE is returned without setting an error here.
BOOL K32GetProcessMemoryInfo(HANDLE process, PPROCESS_MEMORY_COUNTERS counters, DWORD size) {
    const DWORD pid = win32::detail::openedProcessId(
        process, PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ);
    if (!pid)
        return FALSE;
    if (!counters || size < sizeof(PROCESS_MEMORY_COUNTERS)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // "size resident shared ..." in pages.
    char text[128];
    // One byte is kept free for the terminator written below.
    const long n =
        win32::detail::readSystemFile(procPath(pid, "statm").c_str(), text, sizeof text - 1);
    if (n <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    text[n] = '\0';
    char* next = nullptr;
    // The first number, the total size, is skipped. The second is the resident page count.
    std::strtoull(text, &next, 10);
    char* end = nullptr;
    const unsigned long long resident = std::strtoull(next, &end, 10);
    if (end == next) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *counters = PROCESS_MEMORY_COUNTERS{};
    counters->cb = sizeof(PROCESS_MEMORY_COUNTERS);
    // For example, "2500 800 ..." with 4096-byte pages gives a working set of 800×4096 = 3276800
    // bytes; all other counters stay 0.
    counters->WorkingSetSize =
        static_cast<SIZE_T>(resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
    return TRUE;
}

DWORD K32GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size) {
    const DWORD pid = win32::detail::openedProcessId(
        process, PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ);
    if (!pid)
        return 0;
    // Only the process's main executable, given by a null module, can be named.
    if (module || !fileName || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // An empty result, for a process that is gone or a link that cannot be read, is reported as
    // ERROR_ACCESS_DENIED.
    const std::string target = win32::detail::readSystemLink(procPath(pid, "exe"));
    if (target.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    // As on Windows, a name too long for the buffer is cut and terminated.
    const std::wstring path = win32::detail::fromUtf8(target);
    // For example, a 10-character path and a size of 5 copy 4 characters plus the terminator and
    // return 4.
    const size_t n = std::min<size_t>(path.size(), size - 1);
    path.copy(fileName, n);
    fileName[n] = L'\0';
    return static_cast<DWORD>(n);
}

}  // extern "C"
