#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>

#include "win32/testing.h"

#include "processes.h"
#include "resets.h"
#include "wide.h"
#include "window_internal.h"

using win32::detail::fromUtf8;
using win32::detail::toUtf8;

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

extern "C" {

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD error) {
    t_lastError = error;
}

// Answers like Windows: the length without terminator when the value fits, else the
// size needed with the terminator and the buffer untouched; 0 and ERROR_ENVVAR_NOT_FOUND
// when the variable is missing.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    const char* value = name ? getenv(toUtf8(name).c_str()) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::wstring wide = fromUtf8(value);
    if (!buffer || !win32::detail::fits(wide.size(), size))
        return static_cast<DWORD>(wide.size() + 1);
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = L'\0';
    return static_cast<DWORD>(wide.size());
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string key = toUtf8(name);
    int rc = value ? setenv(key.c_str(), toUtf8(value).c_str(), 1) : unsetenv(key.c_str());
    return rc == 0 ? TRUE : FALSE;
}

DWORD GetCurrentProcessId() {
    return win32::detail::currentProcessId();
}

}  // extern "C"

// The command line and the process times.
namespace {

struct CommandLineState {
    std::mutex mutex;
    std::wstring override;
    std::wstring current;
    uint64_t creationTime = 0;
    bool failTimes = false;
};

CommandLineState& commandLineState() {
    static auto* s = new CommandLineState;
    return *s;
}

// Quotes an argument the way the C runtime splits it again.
std::wstring quoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

std::wstring realCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring line;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        if (!line.empty())
            line += L' ';
        line += quoteArgument(fromUtf8(all.substr(start, end - start)));
        start = end + 1;
    }
    return line;
}

}  // namespace

namespace win32::detail {

void resetCommandLine() {
    CommandLineState& s = commandLineState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.override.clear();
    s.creationTime = 0;
    s.failTimes = false;
}

}  // namespace win32::detail

namespace win32::testing {

void setCommandLine(const std::wstring& commandLine) {
    std::lock_guard<std::mutex> lock(commandLineState().mutex);
    commandLineState().override = commandLine;
}

void setProcessCreationTime(uint64_t fileTime) {
    std::lock_guard<std::mutex> lock(commandLineState().mutex);
    commandLineState().creationTime = fileTime;
}

void failProcessTimes(bool fail) {
    std::lock_guard<std::mutex> lock(commandLineState().mutex);
    commandLineState().failTimes = fail;
}

}  // namespace win32::testing

extern "C" {

// The returned buffer stays valid until the next call that changes the command line.
LPWSTR GetCommandLineW() {
    CommandLineState& s = commandLineState();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::wstring wanted = s.override.empty() ? realCommandLine() : s.override;
    if (wanted != s.current)
        s.current = wanted;
    return s.current.data();
}

// The calling process's pseudo handle answers its creation time (as a test set it, or the
// kernel's) and zero kernel and user times; a handle from OpenProcess with a query right
// answers the times of its process from /proc. Partly emulated: the exit time is 0.
BOOL GetProcessTimes(HANDLE process, LPFILETIME creationTime, LPFILETIME exitTime,
                     LPFILETIME kernelTime, LPFILETIME userTime) {
    CommandLineState& s = commandLineState();
    uint64_t set;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.failTimes) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        set = s.creationTime;
    }
    const bool self = process == GetCurrentProcess();
    const DWORD pid =
        self ? static_cast<DWORD>(getpid())
             : win32::detail::openedProcessId(process, PROCESS_QUERY_LIMITED_INFORMATION);
    uint64_t times[3] = {0, 0, 0};  // creation, kernel, user
    if (!pid || (!win32::detail::processTimesOf(pid, times[0], times[1], times[2]) && !self)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (self) {
        times[0] = set ? set : times[0];
        times[1] = times[2] = 0;
    }
    const uint64_t values[4] = {times[0], 0, times[1], times[2]};
    LPFILETIME targets[4] = {creationTime, exitTime, kernelTime, userTime};
    for (int i = 0; i < 4; ++i) {
        if (targets[i]) {
            targets[i]->dwLowDateTime = static_cast<DWORD>(values[i]);
            targets[i]->dwHighDateTime = static_cast<DWORD>(values[i] >> 32);
        }
    }
    return TRUE;
}

}  // extern "C"
