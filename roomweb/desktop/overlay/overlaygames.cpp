// Finding game windows and telling whether a game is served already. enumGameWindows and
// the probes run on a thread-pool thread: they touch no state of the controller.
#include <QSet>
#include <QVariant>

#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/desktop/overlay/lumooverlay_p.h"

namespace {

constexpr int kTitleUnits = 260;

// True when a mutex of that name exists; the probe's handle is closed again.
bool mutexExists(const std::string& name) {
    const std::wstring wide(name.begin(), name.end());  // the names are ASCII
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
}

struct GameSearch {
    QSet<QString> titles;
    QVariantList found;
};

BOOL CALLBACK enumCallback(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<GameSearch*>(param);
    std::wstring title;
    if (!LumoOverlayPrivate::isCandidateWindow(window, &title))
        return TRUE;
    const QString text = QString::fromStdWString(title);
    if (!search->titles.contains(text))
        return TRUE;
    DWORD pid = 0;
    const DWORD threadId = GetWindowThreadProcessId(window, &pid);
    if (LumoOverlayPrivate::isProcessAlreadyHaveOverlay(pid)) {
        LogRecord("Overlay", 1, __FILE__, __LINE__, "enumCallback", moduleLog())
            << "process already in overlay, title=" << text << ", pid=" << pid;
        return TRUE;
    }
    search->found.append(QVariantMap{
        {QStringLiteral("title"), text},
        {QStringLiteral("pid"), int(pid)},
        {QStringLiteral("threadId"), int(threadId)},
        {QStringLiteral("hwnd"), uint(reinterpret_cast<uintptr_t>(window))},
        {QStringLiteral("iconic"), IsIconic(window) ? 1 : 0},
    });
    return TRUE;
}

struct ProcessSearch {
    DWORD pid;
    bool found = false;
};

BOOL CALLBACK processWindowCallback(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ProcessSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    search->found = pid == search->pid && LumoOverlayPrivate::isCandidateWindow(window, nullptr);
    return search->found ? FALSE : TRUE;
}

}  // namespace

std::string LumoOverlayPrivate::gameMutexName(uint32_t pid) {
    return "{8796433A-736B-4FE7-CD08-BC0E7E8F12C3}_" + std::to_string(pid);
}

std::string LumoOverlayPrivate::helperMutexName(uint32_t pid) {
    return "{AEAA74E3-4482-7503-5C41-6C667BFD073C}_n_glazer_" + std::to_string(pid);
}

std::string LumoOverlayPrivate::channelName() {
    return "005ed5df-7af0-4e9e-b56e-afe929db0696_lumoquarn2_" +
           std::to_string(GetCurrentProcessId());
}

bool LumoOverlayPrivate::isProcessAlreadyHaveOverlay(uint32_t pid) {
    if (mutexExists(gameMutexName(pid)))
        return true;
    if (!mutexExists(helperMutexName(pid)))
        return false;
    LogRecord("Overlay", 1, __FILE__, __LINE__, "isProcessAlreadyHaveOverlay", moduleLog())
        << "pre load exe running";
    return true;
}

bool LumoOverlayPrivate::isCandidateWindow(HWND window, std::wstring* title) {
    wchar_t text[kTitleUnits] = {};
    const int length = GetWindowTextW(window, text, kTitleUnits);
    if (length <= 0 || IsWindowVisible(window) != TRUE)
        return false;
    if (title)
        title->assign(text, size_t(length));
    return true;
}

bool LumoOverlayPrivate::processHasCandidateWindow(uint32_t pid) {
    ProcessSearch search{pid};
    EnumWindows(processWindowCallback, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

QVariantList LumoOverlayPrivate::enumGameWindows(const QVariantList& gameWindowNames) {
    return lumo::guarded("enumGameWindows", QVariantList(), [&] {
        GameSearch search;
        for (const QVariant& name : gameWindowNames)
            search.titles.insert(name.toString());
        if (!search.titles.isEmpty())
            EnumWindows(enumCallback, reinterpret_cast<LPARAM>(&search));
        return search.found;
    });
}
