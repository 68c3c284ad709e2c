/*
 * Converts the ANSI arguments of CreateProcessA to wide strings with fromUtf8 and hands them to
 * CreateProcessW. A null pointer stays null rather than becoming an empty string, because
 * CreateProcessW rejects the call only when both the application name and the command line are
 * null. Only the flags, show state and the three standard handles are carried over from the
 * start-up record.
 */
#include <windows.h>

#include <string>

#include "wide.h"

using win32::detail::fromUtf8;

extern "C" {

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
    std::wstring application = applicationName ? fromUtf8(applicationName) : std::wstring();
    std::wstring line = commandLine ? fromUtf8(commandLine) : std::wstring();
    std::wstring folder = currentDirectory ? fromUtf8(currentDirectory) : std::wstring();
    // The texts of the start-up record (desktop, title) are not used by the stand-in.
    STARTUPINFOW wide{};
    wide.cb = sizeof wide;
    if (startupInfo) {
        wide.dwFlags = startupInfo->dwFlags;
        wide.wShowWindow = startupInfo->wShowWindow;
        wide.hStdInput = startupInfo->hStdInput;
        wide.hStdOutput = startupInfo->hStdOutput;
        wide.hStdError = startupInfo->hStdError;
    }
    // The converted strings are locals, so their buffers stay valid until CreateProcessW returns;
    // line.data() gives it the writable buffer its signature asks for.
    return CreateProcessW(applicationName ? application.c_str() : nullptr,
                          commandLine ? line.data() : nullptr, processAttributes, threadAttributes,
                          inheritHandles, creationFlags, environment,
                          currentDirectory ? folder.c_str() : nullptr, &wide, processInformation);
}

}  // extern "C"
