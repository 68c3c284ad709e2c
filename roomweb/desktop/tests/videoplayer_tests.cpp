// The video player's helper processes: their command line, one process while it runs, a
// new one (with a new instance GUID) once it ended, and the kill when the channel is left.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "gexfw/testing.h"
#include "kzutility/testing.h"
#include "roomweb/desktop/videoplayer/lumochannelmp4playermiscsrvstarter.h"
#include "roomweb/desktop/videoplayer/videoplayerserverprocess.h"
#include "roomweb/host/appcontext.h"
#include "tests/support/logcapture.h"

namespace wt = win32::testing;

namespace {

// Matches a braced, upper-case GUID as StringFromGUID2 writes it. That is 32 hex digits, 4 hyphens
// and 2 braces, 38 characters in all, which is why guidOf and right(38) take the last 38. The
// braces are escaped for QRegularExpression.
const char kGuid[] = "\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}";

class VideoPlayerTest : public ::testing::Test {
protected:
    // The module path makes ownFolder() yield /opt/lumo/bin, and the app root places the host
    // executable at /opt/lumo/vuzuviveduze.exe. Starts are recorded for wt::startedProcesses; one
    // test turns fake processes off again.
    VideoPlayerTest() {
        wt::overrideModuleFileName(lumo::AppContext::moduleHandle(), "/opt/lumo/bin/roomweb.dll");
        kzutility::testing::setAppRootPath(L"/opt/lumo");
        wt::setFakeProcesses(true);
    }

    // The GUID at the end of a command line.
    static std::string guidOf(const std::string& line) { return line.substr(line.size() - 38); }
};

// clientImId is the bus answer to getImId, and imId is the id the line must show. The rows expect
// 7001 when the bus answers. With a zero answer they expect the 5 from the own "-myimid 5", and
// with neither they expect 0.
struct LineCase {
    const char* name;
    int kind;
    unsigned long long clientImId;
    const wchar_t* ownCommandLine;
    const char* module;
    const char* imId;
};

// clang-format off
const LineCase kLineCases[] = {
    {"VideoPlayer",              0, 7001, L"lumo.exe -myimid 5", "videoplayer.dll", "7001"},
    {"VideoOnDemand",            1, 7001, L"lumo.exe",           "minireelsvc.dll", "7001"},
    {"ImIdFromTheCommandLine",   0, 0,    L"lumo.exe -myimid 5", "videoplayer.dll", "5"},
    {"NoImIdAnywhere",           1, 0,    L"lumo.exe",           "minireelsvc.dll", "0"},
};
// clang-format on

class CommandLine : public VideoPlayerTest, public ::testing::WithParamInterface<LineCase> {};

// The pattern is anchored at both ends. There are two spaces before -lumoim because the built line
// ends in a space and the option is appended after another one.
TEST_P(CommandLine, NamesHostModuleProcessImIdAndANewInstance) {
    const LineCase& c = GetParam();
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "getImId", QVariant(c.clientImId));
    wt::setCommandLine(c.ownCommandLine);
    VideoPlayerServerProcess process(c.kind);
    const QString line = process.commandLine();
    // The module name is escaped for its dot. The two-argument arg fills %3 with the IM id and %4
    // with the GUID pattern.
    const QString expected = QStringLiteral(
                                 "^\"/opt/lumo/vuzuviveduze.exe\" -extl \"/opt/lumo/bin/%1\" "
                                 "-ppid=%2 -myimid %3  -lumoim %4$")
                                 .arg(QRegularExpression::escape(c.module))
                                 .arg(GetCurrentProcessId())
                                 .arg(c.imId, kGuid);
    EXPECT_TRUE(QRegularExpression(expected).match(line).hasMatch()) << line.toStdString();
    // Each call makes a new GUID, so the last 38 characters of two calls must differ.
    EXPECT_NE(process.commandLine().right(38), line.right(38)) << "a new GUID each time";
}

INSTANTIATE_TEST_SUITE_P(Helpers, CommandLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While the process runs, the second ensureStarted reuses it, giving one start. After the fake
// process ends, the next call sees a signalled handle and starts a second process with a different
// GUID.
TEST_F(VideoPlayerTest, OneProcessWhileItRunsAndANewOneOnceItEnded) {
    VideoPlayerServerProcess process(0);
    EXPECT_TRUE(process.ensureStarted());
    EXPECT_TRUE(process.ensureStarted());
    auto started = wt::startedProcesses();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(wt::splitCommandLine(started[0].commandLine).at(0), "/opt/lumo/vuzuviveduze.exe");

    wt::endFakeProcess(started[0].processId, 0);
    EXPECT_TRUE(process.ensureStarted());
    started = wt::startedProcesses();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_NE(guidOf(started[1].commandLine), guidOf(started[0].commandLine));
    process.kill();
}

// The test holds its own SYNCHRONIZE handle because kill closes the object's handle. A
// zero-timeout wait then shows the process has ended. kill writes exactly one line to the default
// log. A second kill, with no handle held, writes nothing.
TEST_F(VideoPlayerTest, KillEndsTheProcessAndLogsWithoutOwner) {
    LogCapture log;
    VideoPlayerServerProcess process(1);
    ASSERT_TRUE(process.ensureStarted());
    const DWORD pid = wt::startedProcesses().at(0).processId;
    // Held from before the kill: a process that ended with no handle left is forgotten.
    HANDLE ended = OpenProcess(SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(ended, nullptr);
    process.kill();
    EXPECT_EQ(WaitForSingleObject(ended, 0), WAIT_OBJECT_0);
    CloseHandle(ended);
    const auto lines = log.find("kill videoplayer");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "VideoPlayerServerProcess");
    EXPECT_EQ(lines[0].function, "VideoPlayerServerProcess::kill");
    EXPECT_TRUE(lines[0].logName.empty()) << "the default log, not the module's";
    EXPECT_FALSE(process.hasProcess());

    process.kill();
    EXPECT_EQ(log.find("kill videoplayer").size(), 1u) << "nothing without a process";
}

// With real processes, CreateProcessW finds no host executable. start returns false before storing
// a handle and without logging.
TEST_F(VideoPlayerTest, AStartThatFailsAnswersFalseSilently) {
    wt::setFakeProcesses(false);
    LogCapture log;
    VideoPlayerServerProcess process(0);
    EXPECT_FALSE(process.ensureStarted()) << "no host program at /opt/lumo";
    EXPECT_FALSE(process.hasProcess());
    EXPECT_TRUE(log.lines().empty());
}

// The slots are reached by name through the meta-object, as a page would call them. The third
// start finds kind 0 still running, so only two processes start. The singletons outlive the test,
// so both are killed at the end.
TEST_F(VideoPlayerTest, TheChannelsStarterStartsEitherHelperForPages) {
    QObject channel;
    LumoChannelMP4PlayerMiscsrvStarter starter(&channel, nullptr);
    bool started = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&starter, "start", Q_RETURN_ARG(bool, started)));
    EXPECT_TRUE(started);
    ASSERT_TRUE(QMetaObject::invokeMethod(&starter, "start_microvod", Q_RETURN_ARG(bool, started)));
    EXPECT_TRUE(started);
    ASSERT_TRUE(QMetaObject::invokeMethod(&starter, "start", Q_RETURN_ARG(bool, started)));
    const auto processes = wt::startedProcesses();
    ASSERT_EQ(processes.size(), 2u) << "the running player is not started again";
    EXPECT_NE(processes[0].commandLine.find("/videoplayer.dll\""), std::string::npos);
    EXPECT_NE(processes[1].commandLine.find("/minireelsvc.dll\""), std::string::npos);
    VideoPlayerServerProcess::videoPlayerInstance()->kill();
    VideoPlayerServerProcess::minireelsvcInstance()->kill();
}

}  // namespace
