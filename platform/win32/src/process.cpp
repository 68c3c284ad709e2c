#include <windows.h>

#include <cstdlib>
#include <unistd.h>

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
