/*
 * Starts the external host process at most once per registry node. When the host's named mutex
 * already exists, nothing is started. Otherwise a command line is built, either by the client's
 * op-connection component or, when that component can't be created, from this process's own ids.
 * The own debug port plus 1000 is then appended, and the executable in the working folder is
 * launched. Both builders end with the same tail: the host container, the login uid and the server
 * name.
 */
#include "roomweb/app/lumohostlauncher.h"

#include <windows.h>

#include "client/opconnection.h"
#include "gexfw/highdpi.h"
#include "roomweb/core/cefcommandline.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/remoteobjectnodes.h"

static const char* const kTag = "BrowserInstance";

namespace {

constexpr int kHostFeature = 6;
constexpr int kHostPortOffset = 1000;
constexpr int kMaxPort = 65535;

// The registry node key is part of the name, the same key that names the host's mutex, so hosts of
// different nodes never share a server name.
QString serverName() {
    return QStringLiteral("%1_%2")
        .arg(QStringLiteral("lumohost{DA7E7F5E-631C-4A64-8531-E6E6D4458137}"))
        .arg(registryNodeKey());
}

// The options every host command line ends with.
QString commonTail(const QString& componentPath) {
    return QStringLiteral(" -extl \"%1\"")
               .arg(componentPath + QStringLiteral("lumohostcontainer.dll")) +
           QStringLiteral(" -loginUid \"%1\"").arg(currentMyUid()) +
           QStringLiteral(" -serverName \"%1\"").arg(serverName());
}

}  // namespace

// Both ports must be ports: the own one from 1 and the host's at most 65535, which also
// keeps the sum inside int.
QString hostDebugPortSuffix(const QString& ownCommandLine) {
    bool ok = false;
    const int port = cefcmd::valueOf(ownCommandLine, QStringLiteral("--debugport=")).toInt(&ok);
    // Example: "--debugport=9222" gives 9222, which is at most 64535, so the suffix is "
    // --debugport=10222". "--debugport=65000" is above 64535 and gives no suffix.
    if (!ok || port < 1 || port > kMaxPort - kHostPortOffset)
        return QString();
    return QStringLiteral(" --debugport=%1").arg(port + kHostPortOffset);
}

QString defaultLumoHostCommandLine(const QString& componentPath) {
    QString cmd = QStringLiteral(" -type=lumohost");
    cmd += QStringLiteral(" -myimid %1").arg(getMyImId());
    cmd += QStringLiteral(" -myuid %1").arg(currentMyUid());
    cmd += QStringLiteral(" -pid %1").arg(GetCurrentProcessId());
    if (GEXHighDpi::isActive())
        cmd += QStringLiteral(" -hdpi ");
    return cmd + commonTail(componentPath);
}

QString buildLumoHostCommandLine(const QString& componentPath) {
    comptr<IKZOpConnection> connection;
    // Only a component that can't be created leads to the local fallback. A component that exists
    // but refuses kHostFeature gives the empty line that stops the launch.
    if (!coCreateInstance("com.lumo.opconnection", nullptr, connection))
        return defaultLumoHostCommandLine(componentPath);
    if (!connection->isFeatureSupported(kHostFeature))
        return QString();
    QString cmd = QString::fromStdWString(connection->buildCommandLine(
        2, L"vuzuviveduze.exe", componentPath.toStdWString().c_str(), 2, 0));
    if (GEXHighDpi::isActive())
        cmd += QStringLiteral(" -hdpi ");
    if (GetModuleHandleW(L"lumochannelappcontainer.dll"))
        cmd += QStringLiteral(" -channelapp ");
    cmd += commonTail(componentPath);
    connection->close();
    return cmd;
}

bool createUniLumoHost(const QString& componentPath) {
    const QString mutexName = QStringLiteral("DEF_SINGLE_LUMOHOST_MUTEX_%1").arg(registryNodeKey());
    // The mutex is only probed. Its existence is the answer, so the handle is closed at once and
    // never waited on.
    if (HANDLE existing = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.toStdWString().c_str())) {
        CloseHandle(existing);
        LUMO_LOG(kTag, 1) << "OpenMutex already exist";
        return true;
    }
    // A host is started only with a folder to start it from and a component to load.
    const QString workingDir = QString::fromStdWString(lumoutils::GetLumoWorkingDir());
    if (componentPath.isEmpty() || workingDir.isEmpty()) {
        LUMO_LOG(kTag, 1) << "no host folder, workingDir=" << workingDir
                          << ", componentPath=" << componentPath;
        return false;
    }
    QString cmd = buildLumoHostCommandLine(componentPath);
    // Emptiness is judged before the debug port is added: the port alone is no command.
    if (cmd.isEmpty()) {
        LUMO_LOG(kTag, 1) << "cmd empty";
        return false;
    }
    // The suffix comes from this process's own CEF command line, not from the host's.
    cmd += hostDebugPortSuffix(cefcmd::commandLine());

    const QString exe = workingDir + QStringLiteral("/") + QStringLiteral("vuzuviveduze.exe");
    std::wstring exeText = exe.toStdWString();
    // CreateProcessW may write into the command-line buffer, so it gets the string's writable data
    // and not a constant copy.
    std::wstring cmdText = cmd.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exeText.c_str(), cmdText.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        LUMO_LOG(kTag, 1) << "CreateProcessW failed:" << exe << ", err:" << GetLastError();
        return false;
    }
    // Both handles are closed at once. The host keeps running, and this process neither waits for
    // it nor tracks it.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    LUMO_LOG(kTag, 1) << "create lumohost success";
    return true;
}
