// The process collector's scan over machines of the stand-in's /proc table: merging by
// name, the order, the usage against the previous sample of the same process, and what
// a scan does with entries that vanish or do not read.
#include <gtest/gtest.h>

#include <QSemaphore>
#include <QStringList>
#include <atomic>
#include <future>
#include <thread>

#include "roomweb/desktop/systeminfo/softwaredetect.h"
#include "roomweb/desktop/tests/sysfixture.h"

namespace wt = win32::testing;
using sysfixture::Machine;
using sysfixture::Process;

namespace {

// Each test owns a fresh Software collector whose refreshPerf runs on the test's own thread, so a
// scan has finished by the time the call returns; `list` holds the copy that find hands out
// pointers into.
class SoftwareTest : public ::testing::Test {
protected:
    // A first scan of the machine, then a second one a second of the clock later, after
    // `change` has changed the machine.
    void scanTwice(Machine machine, const std::function<void(Machine&)>& change) {
        // The first refresh gives every process its first sample. The second refresh is the one
        // whose usage the tests read, because usage is taken against the previous sample of the
        // same process.
        sysfixture::install(machine);
        detect.refreshPerf();
        change(machine);
        sysfixture::install(machine);
        // The clock moves only after the changed files are installed, so the second scan sees both
        // the new times and a whole second since the first.
        wt::advanceTickCount(1000);
        detect.refreshPerf();
    }

    // The copy is kept in the member `list` rather than a local so that the returned pointer
    // outlives the call. It stays valid only until the next call replaces the list, and it is null
    // when no entry has exactly this name.
    const ProcessInfo* find(const QString& name) {
        list = detect.processList();
        for (const ProcessInfo& p : list) {
            if (p.processName == name)
                return &p;
        }
        return nullptr;
    }

    // Names come in the list's own order, so comparing them checks the collector's sort as well as
    // which entries appear.
    QStringList names() {
        QStringList out;
        for (const ProcessInfo& p : detect.processList())
            out << p.processName;
        return out;
    }

    sysfixture::Software detect;
    QVector<ProcessInfo> list;
};

// Worked example: pids 30, 10 and 20 gain 3, 1 and 2 ticks, so the merged "worker" shows 1 + 2 + 3
// = 6 ticks of 100 on one processor, about 6 percent. Its id, path and description come from pid
// 10, even though pid 30 is listed first.
TEST_F(SoftwareTest, ProcessesOfOneNameMergeIntoTheFirstOfThem) {
    Machine m;
    m.processors = 1;
    m.processes = {{30, "worker", 0, 5, "/opt/w30"},
                   {10, "worker", 0, 9, "/opt/w10"},
                   {20, "worker", 0, 7, "/opt/w20"},
                   {40, "Worker", 0, 1, "/opt/other"}};
    wt::setFileDescription("/opt/w10", L"Worker ten");
    wt::setFileDescription("/opt/w30", L"Worker thirty");
    scanTwice(m, [](Machine& m) {
        // 1, 2 and 3 ticks of the second's 100 on the one processor.
        for (Process& p : m.processes)
            p.ticks += p.pid / 10;
    });
    const ProcessInfo* worker = find("worker");
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->processId, 10u) << "the smallest id";
    EXPECT_EQ(worker->path, "/opt/w10");
    EXPECT_EQ(worker->description, "Worker ten");
    EXPECT_EQ(worker->workingSet, 9 * sysfixture::pageSize()) << "the largest";
    EXPECT_NEAR(worker->CPUUsage, 6.0, 0.1) << "the sum";
    EXPECT_EQ(list.size(), 2) << "names compare case-sensitively";
}

// The order is ascending on all three keys. z's 4 ticks over 4 processors' 400 give 1 percent and
// put it last, while the rest tie at 0. c's 2 pages then come before the 9 of a and b, and the
// name puts a before b.
TEST_F(SoftwareTest, TheListRunsByUsageThenWorkingSetThenName) {
    Machine m;
    m.processes = {{10, "z", 0, 1}, {20, "b", 0, 9}, {30, "a", 0, 9}, {40, "c", 0, 2}};
    scanTwice(m, [](Machine& m) { m.processes[0].ticks += 4; });
    EXPECT_EQ(names(), (QStringList{"c", "a", "b", "z"}));
}

// One case gives a processor count, one process's tick change and the expected percent, worked as
// ticks / (100 × processors): 100 / 400 gives 25. A processor count of 0 is read as 1.
struct UsageCase {
    const char* name;
    int processors;
    long long ticks;  // the process's change over the second
    float usage;
};

// clang-format off
const UsageCase kUsageCases[] = {
    {"OneBusyProcessorOfFour",     4, 100,  25},
    {"HalfOfOneProcessor",         1,  50,  50},
    {"NoProcessorsReadAsOne",      0,  50,  50},
    {"MoreThanTheMachineIsAll",    1, 250, 100},
    {"TimesGoneBackAreNothing",    1, -50,   0},
    {"UnchangedTimesAreNothing",   2,   0,   0},
};
// clang-format on

class ScanUsage : public SoftwareTest, public ::testing::WithParamInterface<UsageCase> {};

// The process starts at 1000 ticks, so the negative change of the "gone back" case leaves an
// unsigned count of 950 instead of wrapping below zero.
TEST_P(ScanUsage, IsTheShareOfTheWholeMachineSinceTheLastSample) {
    const UsageCase& c = GetParam();
    Machine m;
    m.processors = c.processors;
    m.processes = {{10, "busy", 1000}};
    scanTwice(m, [&](Machine& m) { m.processes[0].ticks += c.ticks; });
    ASSERT_NE(find("busy"), nullptr);
    // The second of the clock is a little longer by the time that really passed.
    EXPECT_NEAR(find("busy")->CPUUsage, c.usage, 0.5);
}

// The last argument names each instance after its case's `name`, as in
// Processes/ScanUsage.HalfOfOneProcessor.
INSTANTIATE_TEST_SUITE_P(Processes, ScanUsage, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The second scan finds pid 10 with start 900 instead of 100 and 20 ticks instead of 5000. The
// different start marks a different process, so its usage comes from a fresh sample of its own and
// reads 0, not from the old process's times.
TEST_F(SoftwareTest, AnIdReusedByAYoungerProcessStartsANewSample) {
    Machine m;
    m.processors = 1;
    m.processes = {{10, "old", 5000}};
    scanTwice(m, [](Machine& m) { m.processes[0] = {10, "young", 20, 0, "", 900}; });
    ASSERT_NE(find("young"), nullptr);
    EXPECT_EQ(find("young")->CPUUsage, 0.0f) << "measured over its own first tick";
}

// The hook records each per-process stat read of one refresh. The size check keeps compare in
// range, the suffix leaves out statm, and /proc/stat is excluded by name. Both new processes are
// read once and then both again, so the two passes share a single wait rather than one wait per
// process.
TEST_F(SoftwareTest, NewProcessesOfOneScanShareOneWaitForTheClock) {
    Machine m;
    m.processes = {{10, "a"}, {20, "b"}};
    sysfixture::install(m);
    std::vector<std::string> stats;
    wt::setSystemFileHook([&](const std::string& path) {
        if (path.size() > 5 && path.compare(path.size() - 5, 5, "/stat") == 0 &&
            path != "/proc/stat")
            stats.push_back(path);
    });
    detect.refreshPerf();
    wt::setSystemFileHook(nullptr);
    EXPECT_EQ(stats, (std::vector<std::string>{"/proc/10/stat", "/proc/20/stat", "/proc/10/stat",
                                               "/proc/20/stat"}))
        << "every first sample, one wait, every second sample";
}

// The scan is parked inside its read of pid 20's statm: inScan tells the test it got there and
// goOn lets it continue. A reader on another thread must get the list within 5 seconds and see the
// single entry of the first scan. goOn is released before join whether or not the reader was
// prompt, so the scan thread always finishes.
TEST_F(SoftwareTest, ReadersDoNotWaitForARunningScan) {
    Machine m;
    m.processes = {{10, "a"}};
    sysfixture::install(m);
    detect.refreshPerf();
    m.processes.push_back({20, "b"});
    sysfixture::install(m);

    QSemaphore inScan, goOn;
    wt::setSystemFileHook([&](const std::string& path) {
        if (path == "/proc/20/statm") {
            inScan.release();
            goOn.acquire();
        }
    });
    std::thread scan([&] { detect.refreshPerf(); });
    inScan.acquire();
    auto reader = std::async(std::launch::async, [&] { return detect.processList().size(); });
    const bool prompt = reader.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    goOn.release();
    scan.join();
    wt::setSystemFileHook(nullptr);
    EXPECT_TRUE(prompt) << "the list is read while the scan runs";
    EXPECT_EQ(reader.get(), 1) << "the last scan's list";
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
}

// The files are edited after filesOf and set directly, without install. Pid 20 lacks stat and pid
// 40's stat is cut short, yet both stay listed. Pid 30's status has no Name line, so it is left
// out. Pid 40's statm is not a number, giving a working set of 0. With every usage at 0, garbled's
// 0 pages sort first, and the name orders nostat and whole with their 3 pages each.
TEST_F(SoftwareTest, EntriesThatVanishOrDoNotReadAreLeftOutOrZero) {
    Machine m;
    m.processes = {{10, "whole", 7, 3, "/opt/whole"},
                   {20, "nostat", 7, 3},
                   {30, "gone"},
                   {40, "garbled", 7, 3}};
    std::map<std::string, std::string> files = sysfixture::filesOf(m);
    files.erase("/proc/20/stat");
    files["/proc/30/status"] = "State:\tS\n";  // no name
    files["/proc/40/stat"] = "40 garbled";
    files["/proc/40/statm"] = "many";
    wt::setSystemFiles(files);
    detect.refreshPerf();
    EXPECT_EQ(names(), (QStringList{"garbled", "nostat", "whole"}));
    const ProcessInfo* nostat = find("nostat");
    ASSERT_NE(nostat, nullptr);
    EXPECT_EQ(nostat->workingSet, 3 * sysfixture::pageSize());
    EXPECT_EQ(nostat->CPUUsage, 0.0f);
    EXPECT_EQ(find("garbled")->workingSet, 0u);
    EXPECT_EQ(find("whole")->path, "/opt/whole");
}

// A uid one above the test's own marks the process as another user's.
TEST_F(SoftwareTest, ProcessesOfOtherUsersAreListed) {
    Machine m;
    m.processes = {{10, "mine"},
                   {20, "theirs", 0, 0, "", 100, static_cast<long long>(getuid()) + 1}};
    sysfixture::install(m);
    detect.refreshPerf();
    EXPECT_EQ(names(), (QStringList{"mine", "theirs"}));
}

// Two refreshes over three processes still make one version-info size query per image path, so
// descriptions are kept by path across processes and across scans. /opt/tool has no description
// set and comes out empty.
TEST_F(SoftwareTest, DescriptionsAreReadOncePerImage) {
    Machine m;
    m.processes = {{10, "tab", 0, 0, "/opt/browser"},
                   {20, "tab", 0, 0, "/opt/browser"},
                   {30, "tool", 0, 0, "/opt/tool"}};
    wt::setFileDescription("/opt/browser", L"A browser");
    sysfixture::install(m);
    detect.refreshPerf();
    detect.refreshPerf();
    EXPECT_EQ(sysfixture::callsStartingWith("GetFileVersionInfoSizeW /opt/browser"), 1);
    EXPECT_EQ(sysfixture::callsStartingWith("GetFileVersionInfoSizeW /opt/tool"), 1);
    EXPECT_EQ(find("tab")->description, "A browser");
    EXPECT_EQ(find("tool")->description, "") << "no version resource";
}

// The second snapshot has /proc/stat but no process folders, so that scan finds nothing and the
// first scan's list stays.
TEST_F(SoftwareTest, AFailedSnapshotKeepsTheLastList) {
    Machine m;
    m.processes = {{10, "a"}};
    sysfixture::install(m);
    detect.refreshPerf();
    wt::setSystemFiles({{"/proc/stat", "cpu  0 0 0 0\n"}});  // no process at all
    detect.refreshPerf();
    EXPECT_EQ(names(), QStringList{"a"});
}

// The result of initInfo is waited on before the list is read, so the list holds the one scan it
// ran.
TEST_F(SoftwareTest, TheStaticCollectionScansOnce) {
    Machine m;
    m.processes = {{10, "a"}, {20, "b"}};
    sysfixture::install(m);
    detect.initInfo().waitForFinished();
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
}

}  // namespace
