// "LumoHardware" and "LumoSoftware" as pages see them: the keys and kinds of their maps,
// the ten busiest processes, the refreshes relayed to the GUI thread, the task manager.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>

#include "roomweb/desktop/systeminfo/hardwareapi.h"
#include "roomweb/desktop/systeminfo/hardwaredetect.h"
#include "roomweb/desktop/systeminfo/softwareapi.h"
#include "roomweb/desktop/systeminfo/softwaredetect.h"
#include "roomweb/desktop/tests/sysfixture.h"

namespace wt = win32::testing;

namespace {

// A value's form: its kind, and its keys with their forms for a map, its items for a
// list ("map{a: uint, b: list[]}").
QString formOf(const QVariant& value) {
    // QVariantMap keys iterate in sorted order, so the form text is stable and can be compared
    // whole.
    if (value.type() == QVariant::Map) {
        QStringList items;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            items << it.key() + QStringLiteral(": ") + formOf(it.value());
        return QStringLiteral("map{%1}").arg(items.join(QStringLiteral(", ")));
    }
    if (value.type() == QVariant::List) {
        QStringList items;
        for (const QVariant& item : value.toList())
            items << formOf(item);
        return QStringLiteral("list[%1]").arg(items.join(QStringLiteral(", ")));
    }
    // A leaf gives its Qt type name, for example QString, uint or float.
    return QString::fromLatin1(value.typeName());
}

// Map members must all be empty, and an empty map counts as empty. Lists must have no items,
// strings must be empty and bools false, and anything else must convert to 0 as a double.
bool isEmptyValue(const QVariant& value) {
    switch (int(value.type())) {
        case QVariant::Map: {
            const QVariantMap map = value.toMap();
            return std::all_of(map.begin(), map.end(), isEmptyValue);
        }
        case QVariant::List:
            return value.toList().isEmpty();
        case QVariant::String:
            return value.toString().isEmpty();
        case QVariant::Bool:
            return !value.toBool();
        default:
            return value.toDouble() == 0;
    }
}

TEST(HardwarePageObject, BeforeTheCollectionHandsOutEveryKeyEmpty) {
    HardWareDetect detect;
    HardwareApi api(&detect, nullptr);
    EXPECT_EQ(api.objectName(), "LumoHardware");
    // Before any collection, the map already holds every key with its final type and every value
    // empty.
    const QVariantMap info = api.getStaticHardwareInfo();
    EXPECT_EQ(formOf(info).toStdString(),
              "map{board: map{name: QString, product: QString, vendor: QString}, "
              "computer: map{model: QString, name: QString, vendor: QString}, "
              "cpu: map{cores: uint, max_clock_speed: uint, name: QString, usage: float}, "
              "disks: list[], displays: list[], gpus: list[], "
              "memory: map{clock_speed: uint, memory_size: uint, multiMem: bool, name: QString, "
              "type: uint, type_name: QString, usage: float, vendor: QString}, "
              "storages: list[], system: map{name: QString, system: QString}}");
    EXPECT_TRUE(isEmptyValue(info));
}

TEST(HardwarePageObject, ListsKeepTheirKindsOnceCollected) {
    // Fake WMI rows stand in for the queries: one adapter, one monitor, one physical disk and one
    // memory module.
    wt::setWmiRows("Win32_VideoController", {{{"Name", wt::wmiText(L"NVIDIA T1000")}}});
    wt::setWmiRows("Win32_DesktopMonitor", {{{"Name", wt::wmiText(L"Panel")}}});
    wt::setWmiRows("MSFT_PhysicalDisk", {{{"FriendlyName", wt::wmiText(L"Disk")}}});
    // This is the only memory row, and with its InterleaveDataDepth of 2 multiMem is expected true
    // below.
    wt::setWmiRows("Win32_PhysicalMemory", {{{"InterleaveDataDepth", wt::wmiNumber(2)}}});
    HardWareDetect detect;
    HardwareApi api(&detect, nullptr);
    // initHardwareInfo returns a future, and waiting on it makes sure the collection has finished
    // before the map is read.
    api.initHardwareInfo().waitForFinished();
    const QVariantMap info = api.getStaticHardwareInfo();
    EXPECT_EQ(formOf(info.value("gpus")).toStdString(),
              "list[map{brand: uint, clock_speed: uint, memory_size: uint, memory_speed: uint, "
              "name: QString}]");
    EXPECT_EQ(formOf(info.value("displays")).toStdString(),
              "list[map{name: QString, vendor: QString}]");
    EXPECT_EQ(formOf(info.value("storages")).toStdString(),
              "list[map{deviceId: QString, healthStatus: int, mediaType: int, name: QString, "
              "spindleSpeed: int}]");
    // Brand 1 is the value expected for the adapter name given above.
    EXPECT_EQ(info.value("gpus").toList().value(0).toMap().value("brand").toUInt(), 1u);
    EXPECT_TRUE(info.value("memory").toMap().value("multiMem").toBool());
    // A later call, once collection is done, returns a future that is already finished.
    EXPECT_TRUE(api.initHardwareInfo().isFinished()) << "an already finished future";
}

TEST(SoftwarePageObject, HandsOutTheTenBusiestBusiestFirst) {
    sysfixture::Machine m;
    m.processors = 1;
    // Process i gets pid 10·i and the name "p" followed by i, and p12's working set is later
    // expected to be 12 pages.
    for (DWORD i = 1; i <= 12; ++i)
        m.processes.push_back({i * 10, "p" + std::to_string(i), 0, i});
    sysfixture::install(m);
    sysfixture::Software detect;
    SoftwareApi api(&detect, nullptr);
    EXPECT_EQ(api.objectName(), "LumoSoftware");
    // The first scan is the baseline. Before the second scan, process i gains i ticks over 1000 ms
    // of tick count, so p12 ranks busiest and p1 least busy.
    detect.refreshPerf();
    for (sysfixture::Process& p : m.processes)
        p.ticks += p.pid / 10;  // p12 busiest
    sysfixture::install(m);
    wt::advanceTickCount(1000);
    detect.refreshPerf();

    const QVariantList list = api.getStaticSoftwareInfo();
    // Only ten are handed out, so p1 and p2 drop off.
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(formOf(list[0]).toStdString(),
              "map{CPUUsage: float, description: QString, processId: uint, processName: QString, "
              "workingSet: qulonglong}");
    QStringList names;
    for (const QVariant& entry : list)
        names << entry.toMap().value("processName").toString();
    EXPECT_EQ(names, (QStringList{"p12", "p11", "p10", "p9", "p8", "p7", "p6", "p5", "p4", "p3"}));
    EXPECT_EQ(list[0].toMap().value("processId").toUInt(), 120u);
    EXPECT_EQ(list[0].toMap().value("workingSet").toULongLong(), 12 * sysfixture::pageSize());
}

TEST(SoftwarePageObject, FewerProcessesThanTenAreAllHandedOut) {
    sysfixture::Machine m;
    m.processes = {{10, "only"}};
    sysfixture::install(m);
    sysfixture::Software detect;
    SoftwareApi api(&detect, nullptr);
    // Before any scan the list is empty, and after one scan a single process gives a list of one.
    EXPECT_TRUE(api.getStaticSoftwareInfo().isEmpty()) << "before any scan";
    detect.refreshPerf();
    EXPECT_EQ(api.getStaticSoftwareInfo().size(), 1);
}

struct TaskManagerCase {
    const char* name;
    std::wstring systemFolder;
    const char* call;
};

// An empty systemFolder keeps the fake's default system directory, which the expectation shows as
// C:\Windows\System32.
const TaskManagerCase kTaskManagerCases[] = {
    {"DefaultSystemFolder", L"", "ShellExecuteW open C:\\Windows\\System32\\Taskmgr.exe 1"},
    {"SystemElsewhere", L"D:\\Win\\System32",
     "ShellExecuteW open D:\\Win\\System32\\Taskmgr.exe 1"},
};

class TaskManager : public ::testing::TestWithParam<TaskManagerCase> {};

TEST_P(TaskManager, RunsFromTheSystemFolder) {
    const TaskManagerCase& c = GetParam();
    if (!c.systemFolder.empty())
        wt::setSystemDirectory(c.systemFolder);
    sysfixture::Software detect;
    SoftwareApi api(&detect, nullptr);
    // openTaskManager is called by name through the meta-object system, and the recorded
    // ShellExecuteW call must appear exactly once.
    QMetaObject::invokeMethod(&api, "openTaskManager");
    EXPECT_EQ(sysfixture::callsStartingWith(c.call), 1);
}

INSTANTIATE_TEST_SUITE_P(Folders, TaskManager, ::testing::ValuesIn(kTaskManagerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageObjects, RelayTheRefreshesOnTheGuiThreadWhileHeartbeatsCome) {
    sysfixture::install({1, 0, 0, 0, {{10, "a"}}});
    HardWareDetect hardware;
    sysfixture::Software software;
    HardwareApi hardwareApi(&hardware, nullptr);
    SoftwareApi softwareApi(&software, nullptr);
    bool onGui = true;
    // Every emission is checked against the application's thread, and one emission from another
    // thread leaves onGui false.
    QObject::connect(&hardwareApi, &HardwareApi::hardwarePerfRefreshed,
                     [&] { onGui = onGui && QThread::currentThread() == qApp->thread(); });
    QSignalSpy hardwareSpy(&hardwareApi, &HardwareApi::hardwarePerfRefreshed);
    QSignalSpy softwareSpy(&softwareApi, &SoftwareApi::softwarePerfRefreshed);
    QMetaObject::invokeMethod(&hardwareApi, "perfRefreshHeartbeat");
    QMetaObject::invokeMethod(&softwareApi, "perfRefreshHeartbeat");
    // Both heartbeats must be blocked in their timed waits before the tick count moves, so that
    // one advance releases them both.
    ASSERT_TRUE(wt::waitUntil([] { return wt::timedWaiters() == 2; }));
    // Advancing the fake tick count by 1000 ms ends the waits, and each page object then relays
    // its refresh signal.
    wt::advanceTickCount(1000);
    EXPECT_TRUE(
        wt::waitUntil([&] { return hardwareSpy.count() >= 1 && softwareSpy.count() >= 1; }));
    EXPECT_TRUE(onGui);
    EXPECT_FALSE(software.processList().isEmpty()) << "the refresh scanned";
}

}  // namespace
