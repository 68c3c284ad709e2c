/*
 * Builds the helper's command line and owns the handle of its process. ensureStarted is the entry
 * point: it keeps a handle whose process still runs, closes one whose process has ended, and
 * otherwise calls start. start builds a fresh commandLine and launches it with CreateProcessW. The
 * line holds the host executable under the app root, the module beside this library, this
 * process's id and IM id, and a new GUID. start then hands the process handle to setProcess, and
 * kill terminates and closes whatever handle is held. The two static instances, one per kind, live
 * until the process exits.
 */
#include "roomweb/desktop/videoplayer/videoplayerserverprocess.h"

#include <objbase.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <string>
#include <utility>

#include "kzutility/app.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/channelaccess.h"

namespace {

// How long a look at the held process waits for it to have ended.
constexpr DWORD kRunningCheckMs = 5;

// The folder of this library's file.
QString ownFolder() {
    wchar_t path[1024] = {};
    const DWORD n = GetModuleFileNameW(lumo::AppContext::moduleHandle(), path, 1024);
    // When the path is truncated, GetModuleFileNameW returns the full buffer size of 1024. qMin
    // caps the length at 1023, so the string never reads past the characters that were written.
    return QFileInfo(QString::fromWCharArray(path, int(qMin<DWORD>(n, 1023)))).absolutePath();
}

// A new GUID in braces, upper-case; empty when none can be made.
QString newGuidText() {
    GUID guid{};
    // 39 wide characters hold the 38-character braced GUID plus its terminator. If either call
    // fails, the function returns an empty string, and the option becomes "-lumoim " followed by
    // nothing.
    wchar_t text[39] = {};
    if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 39) == 0)
        return QString();
    return QString::fromWCharArray(text);
}

}  // namespace

VideoPlayerServerProcess::VideoPlayerServerProcess(int kind, QObject* parent)
    : QObject(parent), m_kind(kind) {}

VideoPlayerServerProcess::~VideoPlayerServerProcess() {
    if (m_process)
        CloseHandle(m_process);
}

VideoPlayerServerProcess* VideoPlayerServerProcess::videoPlayerInstance() {
    // A function-local static is built on first use, one per kind, and is destroyed at exit; its
    // destructor closes any handle it still holds.
    static VideoPlayerServerProcess instance(0);
    return &instance;
}

VideoPlayerServerProcess* VideoPlayerServerProcess::minireelsvcInstance() {
    static VideoPlayerServerProcess instance(1);
    return &instance;
}

void VideoPlayerServerProcess::setProcess(HANDLE process) {
    // Passing the handle already held does not close it, so setting the same handle twice leaves
    // it valid.
    if (m_process && m_process != process)
        CloseHandle(m_process);
    m_process = process;
}

QString VideoPlayerServerProcess::commandLine() const {
    const QString folder = ownFolder();
    const QString module =
        (m_kind == 0 ? QStringLiteral("%1/videoplayer.dll") : QStringLiteral("%1/minireelsvc.dll"))
            .arg(folder);
    const QString host =
        QDir::toNativeSeparators(QDir(QString::fromStdWString(kzutility::app::appRootPath()))
                                     .absoluteFilePath(QStringLiteral("vuzuviveduze.exe")));
    // The format ends in a space. When no -lumoim is present, appending ' ' plus the option gives
    // two spaces before -lumoim, e.g. "-myimid 7001  -lumoim {…}".
    QString line = QStringLiteral("\"%1\" -extl \"%2\" -ppid=%3 -myimid %4 ")
                       .arg(host, module, QString::number(GetCurrentProcessId()),
                            QString::number(getMyImid()));
    // The instance option replaces a numeric one already there, or is appended.
    const QString option = QStringLiteral("-lumoim") + QStringLiteral(" %1").arg(newGuidText());
    // The expression is static, so it is compiled only once. A "-lumoim" followed by digits is
    // replaced by the GUID option. If "-lumoim " is already present in another form, the line is
    // left as it is.
    static const QRegularExpression numeric(QStringLiteral("-lumoim\\s+\\d+"));
    if (line.contains(numeric))
        line.replace(numeric, option);
    else if (!line.contains(QStringLiteral("-lumoim ")))
        line += QLatin1Char(' ') + option;
    return line;
}

bool VideoPlayerServerProcess::start() {
    std::wstring line = commandLine().toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // lpApplicationName is null, so the first quoted token names the executable. CreateProcessW
    // may write into the command-line buffer, hence the writable std::wstring. Handles are not
    // inherited, and on failure nothing is stored.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return false;
    // The thread handle is never used, so it is closed at once; only the process handle is kept.
    CloseHandle(info.hThread);
    setProcess(info.hProcess);
    return true;
}

bool VideoPlayerServerProcess::ensureStarted() {
    // WAIT_TIMEOUT after 5 ms means the process still runs. A signalled handle, or a failed wait,
    // falls through to a restart.
    if (m_process && WaitForSingleObject(m_process, kRunningCheckMs) == WAIT_TIMEOUT)
        return true;
    if (m_process)
        CloseHandle(std::exchange(m_process, nullptr));
    return start();
}

void VideoPlayerServerProcess::kill() {
    if (!m_process)
        return;
    LUMO_LOG_NO_OWNER("VideoPlayerServerProcess", 1) << "kill videoplayer";
    // m_process is cleared before terminating, so hasProcess is false afterwards and a second kill
    // returns at the null check without logging.
    HANDLE process = std::exchange(m_process, nullptr);
    TerminateProcess(process, 0);
    CloseHandle(process);
}
