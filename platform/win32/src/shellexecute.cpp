// Opening files through the shell: recorded for tests, nothing opened.
#include <shellapi.h>

#include <string>

#include "apicalls.h"
#include "wide.h"

extern "C" HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR, LPCWSTR,
                                   INT show) {
    win32::detail::recordApiCall("ShellExecuteW " + win32::detail::toUtf8(operation) + " " +
                                 win32::detail::toUtf8(file) + " " + std::to_string(show));
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
}
