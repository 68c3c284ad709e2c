/*
 * Checks how the host process is launched. It covers the command line built for it, whose base
 * comes either from the client's op connection or from the launcher itself. It also covers
 * createUniLumoHost, which starts vuzuviveduze.exe from the application root with that line.
 * Process creation is faked, so starts are recorded rather than run, and the fixture first fixes
 * the IM id, the root path and the key variable. A mutex named with the key stops a second host
 * from starting. The client's --debugport is passed on 1000 higher when the sum is still a valid
 * port.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "client/testing.h"
#include "roomweb/app/lumohostlauncher.h"
#include "roomweb/app/tests/nodekey.h"
#include "roomweb/core/lumoutils.h"
#include "tests/support/appfixture.h"

namespace ct = client::testing;
namespace wt = win32::testing;

namespace {

// Base of the -serverName argument; tail appends an underscore and the key, for example _0 while
// the key variable is unset.
const QString kServer = QStringLiteral("lumohost{DA7E7F5E-631C-4A64-8531-E6E6D4458137}");

class HostLauncher : public AppTest {
protected:
    HostLauncher() {
        // The bus answers getImId with 7001, which becomes -myimid in every built command line.
        gexfw::testing::setBusAnswer("ImService", "IMessenger", "getImId", QVariant(7001ull));
        setenv("APPLICATION_ROOT_PATH", "/opt/lumo", 1);
        // Called right after the root is set, so the value it caches is /opt/lumo.
        lumoutils::GetLumoWorkingDir();  // cached for the process, as the client's is
        unsetenv(kKeyVar);
        wt::setFakeProcesses(true);
    }
    ~HostLauncher() override { unsetenv(kKeyVar); }

    QString tail(const QString& path, int key = 0) const {
        return QStringLiteral(
                   " -extl \"%1lumohostcontainer.dll\" -loginUid \"50001\" -serverName \"%2_%3\"")
            .arg(path, kServer)
            .arg(key);
    }
};

TEST_F(HostLauncher, DefaultCommandLineWithoutTheOpConnection) {
    const QString expected = QStringLiteral(" -type=lumohost -myimid 7001 -myuid 50001 -pid %1")
                                 .arg(GetCurrentProcessId()) +
                             tail("/c/quarn2/");
    // Without an op connection, the launcher builds the base from the IM id, the uid and this
    // process's id. High DPI adds -hdpi with a trailing space, and setting the key variable to 7
    // changes only the server name's suffix.
    EXPECT_EQ(buildLumoHostCommandLine("/c/quarn2/"), expected);
    gexfw::testing::setHighDpi(true, 1.5);
    setenv(kKeyVar, "7", 1);
    EXPECT_EQ(defaultLumoHostCommandLine("/c/quarn2/"),
              QStringLiteral(" -type=lumohost -myimid 7001 -myuid 50001 -pid %1 -hdpi ")
                      .arg(GetCurrentProcessId()) +
                  tail("/c/quarn2/", 7));
}

TEST_F(HostLauncher, OpConnectionBuildsTheBaseAndIsClosed) {
    auto connection = ct::make<ct::OpConnection>();
    connection->baseCommandLine = L"-base";
    ct::installOpConnection(connection.get());
    EXPECT_EQ(buildLumoHostCommandLine("/c/q/"), QStringLiteral("-base") + tail("/c/q/"));
    ASSERT_EQ(connection->builds.size(), 1u);
    // The connection is asked for the base exactly once, with a comma-joined request that carries
    // the component path, and is closed exactly once afterwards.
    EXPECT_EQ(connection->builds[0], L"2,vuzuviveduze.exe,/c/q/,2,0");
    EXPECT_EQ(connection->closes, 1);
}

TEST_F(HostLauncher, RefusedFeatureStartsNothing) {
    auto connection = ct::make<ct::OpConnection>();
    connection->supported = false;
    ct::installOpConnection(connection.get());
    win32::testing::setCommandLine(L"lumo.exe --debugport=9222");
    // A connection that refuses the feature gives an empty command. A --debugport would only add a
    // suffix to it, so nothing starts and the call returns false.
    EXPECT_FALSE(createUniLumoHost("/c/q/"));
    EXPECT_TRUE(log.contains("cmd empty")) << "the port alone is no command";
    EXPECT_TRUE(wt::startedProcesses().empty());
}

TEST_F(HostLauncher, StartsTheHostBesideTheClient) {
    EXPECT_TRUE(createUniLumoHost("/c/q/"));
    const auto started = wt::startedProcesses();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].application, "/opt/lumo/vuzuviveduze.exe");
    EXPECT_EQ(QString::fromStdString(started[0].commandLine), defaultLumoHostCommandLine("/c/q/"));
    EXPECT_EQ(started[0].creationFlags, 0u);
    EXPECT_TRUE(log.contains("create lumohost success"));
}

// For example, 9222 becomes 10222 and 64535 becomes exactly 65535. 64536 would give 65536, past
// the port range, and 2147483647 plus 1000 overflows int, so both add nothing. So do zero,
// negative, empty and non-numeric values, while text after the number does not disturb the parse.
TEST_F(HostLauncher, DebugPortOfTheHostIsTheOwnPlus1000) {
    struct Case {
        const wchar_t* own;
        const char* suffix;
    };
    // clang-format off
    const Case cases[] = {
        {L"lumo.exe --debugport=9222 -x", " --debugport=10222"},
        {L"lumo.exe --debugport=9222", " --debugport=10222"},
        {L"lumo.exe --debugport=1", " --debugport=1001"},
        {L"lumo.exe --debugport=64535", " --debugport=65535"},
        {L"lumo.exe --debugport=", ""},
        {L"lumo.exe --debugport=abc", ""},
        {L"lumo.exe", ""},
        // The host's port would leave the port range (or the sum the int range).
        {L"lumo.exe --debugport=64536", ""},
        {L"lumo.exe --debugport=2147483647", ""},
        {L"lumo.exe --debugport=0", ""},
        {L"lumo.exe --debugport=-999", ""},
        {L"lumo.exe --debugport=-2147483648", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.own).toStdString());
        wt::clearStartedProcesses();
        wt::setCommandLine(c.own);
        ASSERT_TRUE(createUniLumoHost("/c/q/"));
        ASSERT_EQ(wt::startedProcesses().size(), 1u);
        EXPECT_EQ(QString::fromStdString(wt::startedProcesses()[0].commandLine),
                  defaultLumoHostCommandLine("/c/q/") + c.suffix);
    }
}

TEST_F(HostLauncher, ARunningHostIsNotStartedTwice) {
    setenv(kKeyVar, "7", 1);
    // While this handle to the mutex named with key 7 is held, the launcher reports success but
    // starts nothing. Once the handle is closed, the next call starts the host.
    HANDLE marker = CreateMutexW(nullptr, FALSE, L"DEF_SINGLE_LUMOHOST_MUTEX_7");
    EXPECT_TRUE(createUniLumoHost("/c/q/"));
    EXPECT_TRUE(log.contains("OpenMutex already exist"));
    EXPECT_TRUE(wt::startedProcesses().empty());
    CloseHandle(marker);
    EXPECT_TRUE(createUniLumoHost("/c/q/"));
    EXPECT_EQ(wt::startedProcesses().size(), 1u);
}

TEST_F(HostLauncher, NoHostWithoutAComponentPath) {
    EXPECT_FALSE(createUniLumoHost(""));
    EXPECT_TRUE(wt::startedProcesses().empty());
}

TEST_F(HostLauncher, FailedStartIsReported) {
    wt::setFakeProcesses(false);
    EXPECT_FALSE(createUniLumoHost("/c/q/"));
    // With real process creation, the failed start logs the application path and the Win32 error
    // code.
    EXPECT_TRUE(log.contains("CreateProcessW failed:/opt/lumo/vuzuviveduze.exe, err:2"));
}

}  // namespace
