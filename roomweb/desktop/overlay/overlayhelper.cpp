/*
 * Starts the overlay launcher for a game process. It builds one command line from this process's
 * id, the game's process and thread ids and the six overlay paths, creates the launcher without
 * waiting for it, and logs whether creation succeeded.
 */
#include "roomweb/desktop/overlay/overlayhelper.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/appcontext.h"

bool OverlayHelper::launchOverlayHelper(uint32_t pid, uint32_t threadId) {
    const std::wstring dir =
        lumoutils::GetModuleDir(lumo::AppContext::moduleHandle()) + L"\\overlay\\";
    const std::wstring launcher = dir + L"QuillTest.exe";
    const std::wstring helper64 = dir + L"n_glazer.x64.exe";
    const std::wstring library64 = dir + L"n_glaze.x64.dll";
    const std::wstring helper32 = dir + L"n_glazer.exe";
    const std::wstring library32 = dir + L"n_glaze.dll";

    std::wstring arguments = std::to_wstring(GetCurrentProcessId()) + L' ' + std::to_wstring(pid) +
                             L' ' + std::to_wstring(threadId);
    for (const std::wstring* path : {&launcher, &helper64, &library64, &helper32, &library32, &dir})
        arguments += L" \"" + spacesToBars(*path) + L'"';
    // The launcher reads its first two tokens with their spaces, and the folder's trailing
    // backslash before the closing quote as it stands.
    const std::wstring& helper = isWow64() ? helper64 : helper32;
    const std::wstring commandLine = L'"' + dir + L"\" \"" + helper + L"\" " + arguments;

    const bool result = runProcess(launcher, commandLine);
    LogRecord("Overlay", 1, __FILE__, __LINE__, "OverlayHelper::launchOverlayHelper", moduleLog())
        << "create overlayhelper for: " << pid << ", " << threadId << " success:" << result;
    return result;
}

bool OverlayHelper::isWow64() {
    BOOL wow64 = FALSE;
    // This is also false when the query itself fails.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::wstring OverlayHelper::spacesToBars(std::wstring text) {
    std::replace(text.begin(), text.end(), L' ', L'|');
    return text;
}

bool OverlayHelper::runProcess(const std::wstring& application, const std::wstring& commandLine) {
    // CreateProcessW may write into the command-line buffer, so it gets a writable,
    // null-terminated copy instead of the string's own characters.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const BOOL created = CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE,
                                        0, nullptr, nullptr, &startup, &info);
    if (created) {
        // Nothing waits on the launcher, so both handles are closed at once; the new process keeps
        // running.
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    return created == TRUE;
}
