// The hardware collector over WMI rows and version numbers that tests set: the system's
// name, the adapters' brands, the memory modules, the processors' usage, and what a
// failing WMI connection leaves.
#include <gtest/gtest.h>

#include "roomweb/desktop/systeminfo/hardwaredetect.h"
#include "roomweb/desktop/tests/sysfixture.h"
#include "tests/support/logcapture.h"

namespace wt = win32::testing;
using wt::wmiNumber;
using wt::WmiRow;
using wt::wmiText;

namespace {

// The machine's summary line of /proc/stat: user, system and idle clock ticks.
void setProcessorTimes(unsigned long long user, unsigned long long system,
                       unsigned long long idle) {
    // Each call installs a complete machine reading, replacing whatever times an earlier call set.
    sysfixture::Machine m;
    m.user = user;
    m.system = system;
    m.idle = idle;
    sysfixture::install(m);
}

// The version numbers and WOW64 flag the test sets, with the name and system the collector should
// derive from them.
struct OsCase {
    const char* name;
    DWORD major, minor, build;
    bool wow64;
    const char* osName;
    const char* system;
};

// clang-format off
const OsCase kOsCases[] = {
    {"Windows10On64Bit",       10, 0, 0xF0004A65, true,  "Windows 10 X64",  "Windows 10"},
    {"Windows11On64Bit",       10, 0, 22621,      true,  "Windows 11 X64",  "Windows 11"},
    {"Windows11FirstBuild",    10, 0, 22000,      false, "Windows 11",      "Windows 11"},
    {"Windows81",               6, 3, 9600,       false, "Windows 8.1",     "Windows 8.1"},
    {"Windows8On64Bit",         6, 2, 9200,       true,  "Windows 8 X64",   "Windows 8"},
    {"Windows7",                6, 1, 7601,       false, "Windows 7",       "Windows 7"},
    {"UnknownVersion",          5, 1, 2600,       true,  "",                ""},
};
// clang-format on

class SystemName : public ::testing::TestWithParam<OsCase> {};

// Builds of 22000 and above are named Windows 11, and " X64" is added when WOW64 is set. The first
// case's build has its top bits set and is still named Windows 10, so those bits are not counted
// in the comparison. An unknown version stays unnamed even under WOW64.
TEST_P(SystemName, ComesFromNtdllsNumbersAndWow64) {
    const OsCase& c = GetParam();
    wt::setNtVersion(c.major, c.minor, c.build);
    wt::setWow64(c.wow64);
    LogCapture log;
    sysfixture::Hardware detect;
    detect.collectStaticInfo();
    EXPECT_EQ(detect.os().name, c.osName);
    EXPECT_EQ(detect.os().system, c.system);
    // Only the low 16 bits of the build appear in the log.
    EXPECT_TRUE(log.contains("dwMajor = " + std::to_string(c.major) +
                             ", dwMinor = " + std::to_string(c.minor) +
                             ", dwBuild = " + std::to_string(c.build & 0xFFFF)));
}

// Each instance is named after its case, so a failure shows which version broke.
INSTANTIATE_TEST_SUITE_P(Versions, SystemName, ::testing::ValuesIn(kOsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without RtlGetNtVersionNumbers the numbers stay zero and the system is left unnamed.
TEST(HardwareCollector, WithoutTheVersionExportTheSystemIsUnnamed) {
    wt::setNtVersion(10, 0, 19045);
    wt::hideExport("RtlGetNtVersionNumbers", true);
    LogCapture log;
    sysfixture::Hardware detect;
    detect.collectStaticInfo();
    EXPECT_EQ(detect.os().name, "");
    EXPECT_TRUE(log.contains("dwMajor = 0, dwMinor = 0, dwBuild = 0"));
}

// Brands: 1 for NVIDIA, 2 for AMD, 3 for Intel, 0 for none. The name is checked first, and
// AdapterCompatibility only when the name gives no brand. A row with no name gets brand 0 even
// with a known maker. Memory is counted in MiB and read only from a number: 1 << 30 bytes is 1024,
// and 0xFFF00000 read as unsigned is 4096 MiB minus 1 MiB = 4095. AdapterRAM given as text counts
// as 0.
TEST(HardwareCollector, AdaptersGetTheirBrandByNameThenByMaker) {
    struct Adapter {
        WmiRow row;
        quint8 brand;
        quint32 memory;
    };
    const std::vector<Adapter> adapters = {
        {{{"Name", wmiText(L"NVIDIA GeForce GTX 1060")}, {"AdapterRAM", wmiNumber(1 << 30)}},
         1,
         1024},
        {{{"Name", wmiText(L"AMD Radeon RX 580")}}, 2, 0},
        {{{"Name", wmiText(L"Intel(R) UHD Graphics 630")}}, 3, 0},
        {{{"Name", wmiText(L"Microsoft Basic Display Adapter")},
          {"AdapterCompatibility", wmiText(L"(Standard display types)")}},
         0,
         0},
        {{{"Name", wmiText(L"Radeon Pro")},
          {"AdapterCompatibility", wmiText(L"Advanced Micro Devices, Inc.")},
          // 4095 MiB: a value with the top bit set reads unsigned
          {"AdapterRAM", wmiNumber(int32_t(0xFFF00000))}},
         2,
         4095},
        {{{"Name", wmiText(L"UHD")}, {"AdapterCompatibility", wmiText(L"Intel Corporation")}},
         3,
         0},
        {{{"Name", wmiText(L"Quadro")}, {"AdapterCompatibility", wmiText(L"NVIDIA")}}, 1, 0},
        {{{"Name", wmiText(L"Other")}, {"AdapterCompatibility", wmiNumber(7)}}, 0, 0},
        {{{"AdapterCompatibility", wmiText(L"NVIDIA")}, {"AdapterRAM", wmiText(L"1024")}}, 0, 0},
    };
    std::vector<WmiRow> rows;
    for (const Adapter& a : adapters)
        rows.push_back(a.row);
    wt::setWmiRows("Win32_VideoController", rows);
    LogCapture log;
    sysfixture::Hardware detect;
    detect.collectStaticInfo();
    const QVector<GpuInfo> gpus = detect.gpus();
    ASSERT_EQ(gpus.size(), int(adapters.size())) << "an adapter without a name is listed too";
    for (size_t i = 0; i < adapters.size(); ++i) {
        EXPECT_EQ(gpus[int(i)].brand, adapters[i].brand) << gpus[int(i)].name.toStdString();
        EXPECT_EQ(gpus[int(i)].memorySize, adapters[i].memory) << gpus[int(i)].name.toStdString();
    }
    EXPECT_TRUE(log.contains("Name : Microsoft Basic Display Adapter"));
    EXPECT_TRUE(log.contains("AdapterCompatibility : (Standard display types)"));
    // Four rows have a name that gives no brand and a maker given as text. The numeric maker and
    // the row without a name add no line.
    EXPECT_EQ(log.find("AdapterCompatibility : ").size(), 4u)
        << "read only without a brand by name";
}

// size is in MiB. statusFails makes the system memory status fail, so the modules' own sum is
// used.
struct MemoryCase {
    const char* name;
    std::vector<WmiRow> modules;
    bool statusFails;
    quint32 size;
    quint32 type;
    const char* typeName;
    quint32 clockSpeed;
    const char* vendor;
    qint32 interleaveMin;
};

// One Win32_PhysicalMemory row with Capacity in bytes as text, as WMI gives it.
WmiRow module(const wchar_t* capacity, int type, int speed, const wchar_t* vendor) {
    return {{"Capacity", wmiText(capacity)},
            {"MemoryType", wmiNumber(type)},
            {"Speed", wmiNumber(speed)},
            {"Manufacturer", wmiText(vendor)}};
}

// Adds InterleaveDataDepth. Modules without it do not count toward the minimum.
WmiRow interleaved(WmiRow row, int depth) {
    row["InterleaveDataDepth"] = wmiNumber(depth);
    return row;
}

// Two 8589934592-byte modules give 2 x 8192 = 16384 MiB. When the status succeeds, the total of
// (16384 - 300) MiB = 16084 replaces the sum. Type 24 is named DDR3 and 26 DDR4, while 22 has no
// name. The type number comes from the last module, but the name from the last module whose type
// has a name. Depths 2 and 1, with one module reporting none, give 1. A text that is not a number,
// or a numeric Capacity, adds nothing, so only 1048576 bytes = 1 MiB remains.
const MemoryCase kMemoryCases[] = {
    {"TwoModulesSummedWithoutTheSystemTotal",
     {module(L"8589934592", 24, 1600, L"Acme"), module(L"8589934592", 24, 1866, L"Bolt")},
     true,
     16384,
     24,
     "DDR3",
     1866,
     "Bolt",
     0},
    {"TheSystemTotalReplacesTheSum",
     {module(L"8589934592", 24, 1600, L"Acme"), module(L"8589934592", 24, 1600, L"Acme")},
     false,
     16084,
     24,
     "DDR3",
     1600,
     "Acme",
     0},
    {"AnUnnamedTypeLeavesTheName",
     {module(L"1073741824", 22, 2400, L"Acme")},
     true,
     1024,
     22,
     "",
     2400,
     "Acme",
     0},
    {"TheLastModulesTypeWithTheLastName",
     {module(L"1073741824", 26, 2400, L"Acme"), module(L"1073741824", 22, 2666, L"Bolt")},
     true,
     2048,
     22,
     "DDR4",
     2666,
     "Bolt",
     0},
    {"TheSmallestInterleaveOfTheReportingModules",
     {interleaved(module(L"1073741824", 24, 0, L"A"), 2), module(L"1073741824", 24, 0, L"A"),
      interleaved(module(L"1073741824", 24, 0, L"A"), 1)},
     true,
     3072,
     24,
     "DDR3",
     0,
     "A",
     1},
    {"ACapacityThatIsNoNumberAddsNothing",
     {module(L"many", 24, 0, L"A"),
      {{"Capacity", wmiNumber(1 << 30)}},
      module(L"1048576", 24, 0, L"A")},
     true,
     1,
     24,
     "DDR3",
     0,
     "A",
     0},
};

class MemoryModules : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryModules, MakeTheMemoryGroup) {
    const MemoryCase& c = GetParam();
    wt::setWmiRows("Win32_PhysicalMemory", c.modules);
    // The total physical memory set here is used only in cases where the status call succeeds.
    wt::setTotalPhysicalMemory((16384ull - 300) << 20);
    wt::setMemoryStatusFails(c.statusFails);
    sysfixture::Hardware detect;
    detect.collectStaticInfo();
    const MemoryInfo memory = detect.memory();
    EXPECT_EQ(memory.name, "Memory");
    EXPECT_EQ(memory.size, c.size);
    EXPECT_EQ(memory.type, c.type);
    EXPECT_EQ(memory.typeName, c.typeName);
    EXPECT_EQ(memory.clockSpeed, c.clockSpeed);
    EXPECT_EQ(memory.vendor, c.vendor);
    EXPECT_EQ(memory.interleaveMin, c.interleaveMin);
}

INSTANTIATE_TEST_SUITE_P(Modules, MemoryModules, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Computer and processor take their first row only. A field with the wrong kind of value, such as
// a numeric Manufacturer or the text "8" for NumberOfCores, leaves its default. Monitors without a
// name are skipped, every disk is kept, and the board and disk groups stay empty.
TEST(HardwareCollector, RowsOfTheRightKindFillTheGroupsAndOthersLeaveDefaults) {
    wt::setWmiRows("Win32_ComputerSystem", {{{"Name", wmiText(L"DESK-7")},
                                             {"Manufacturer", wmiNumber(3)},
                                             {"Model", wmiText(L"Tower")}},
                                            {{"Name", wmiText(L"SECOND")}}});
    wt::setWmiRows("Win32_Processor", {{{"Name", wmiText(L"Test CPU @ 3.00GHz")},
                                        {"NumberOfCores", wmiText(L"8")},
                                        {"NumberOfLogicalProcessors", wmiNumber(16)},
                                        {"MaxClockSpeed", wmiNumber(3000)}},
                                       {{"Name", wmiText(L"Second package")}}});
    wt::setWmiRows("Win32_DesktopMonitor", {{{"Name", wmiText(L"Generic PnP Monitor")},
                                             {"MonitorManufacturer", wmiText(L"Acme")}},
                                            {{"MonitorManufacturer", wmiText(L"Nameless")}},
                                            {{"Name", wmiText(L"Plain")}}});
    wt::setWmiRows("MSFT_PhysicalDisk",
                   {{{"FriendlyName", wmiText(L"Fast Disk")},
                     {"DeviceId", wmiText(L"0")},
                     {"HealthStatus", wmiNumber(0)},
                     {"SpindleSpeed", wmiNumber(0)},
                     {"MediaType", wmiNumber(4)}},
                    {{"FriendlyName", wmiNumber(1)}, {"MediaType", wmiText(L"3")}}});
    sysfixture::Hardware detect;
    detect.collectStaticInfo();
    EXPECT_EQ(detect.computer().name, "DESK-7") << "the first row only";
    EXPECT_EQ(detect.computer().vendor, "") << "not a text";
    EXPECT_EQ(detect.computer().model, "Tower");
    const ProcessorInfo cpu = detect.processor();
    EXPECT_EQ(cpu.name, "Test CPU @ 3.00GHz");
    EXPECT_EQ(cpu.cores, 0u) << "not a number";
    EXPECT_EQ(cpu.logicalProcessors, 16u);
    EXPECT_EQ(cpu.maxClockSpeed, 3000u);
    // Usage comes only from refreshPerf, which collectStaticInfo does not call.
    EXPECT_EQ(cpu.usage, 0.0f) << "until a refresh";
    const QVector<DisplayInfo> displays = detect.displays();
    ASSERT_EQ(displays.size(), 2) << "a monitor without a name is left out";
    EXPECT_EQ(displays[0].vendor, "Acme");
    EXPECT_EQ(displays[1].name, "Plain");
    EXPECT_EQ(displays[1].vendor, "");
    const QVector<StorageInfo> storages = detect.storages();
    ASSERT_EQ(storages.size(), 2) << "every disk";
    EXPECT_EQ(storages[0].name, "Fast Disk");
    EXPECT_EQ(storages[0].mediaType, 4);
    EXPECT_EQ(storages[1].name, "");
    EXPECT_EQ(storages[1].mediaType, 0);
    EXPECT_TRUE(detect.board().name.isEmpty());
    EXPECT_TRUE(detect.disks().isEmpty());
}

// connects is true for the steps whose failure does not log "init wmi failed".
struct WmiFailure {
    const char* name;
    wt::WmiStep step;
    bool connects;  // the step does not end the connection
};

// clang-format off
const WmiFailure kWmiFailures[] = {
    {"ComSetUpOtherwise",  wt::WmiStep::Initialize,    true},
    {"Security",           wt::WmiStep::Security,      false},
    {"Locator",            wt::WmiStep::CreateLocator, false},
    {"Connection",         wt::WmiStep::Connect,       false},
    {"ProxyBlanket",       wt::WmiStep::ProxyBlanket,  false},
    {"Query",              wt::WmiStep::Query,         true},
    {"FirstRow",           wt::WmiStep::Next,          true},
};
// clang-format on

class WmiStepFailing : public ::testing::TestWithParam<WmiFailure> {};

// Only a failing COM set-up still reads rows. Every other failing step empties the groups. In
// every case all WMI objects are released and the COM set-ups are balanced. CoUninitialize is
// called once for each of the six queries, except when COM could not be set up by this code.
TEST_P(WmiStepFailing, LeavesItsGroupsEmptyAndReleasesEverything) {
    const WmiFailure& c = GetParam();
    wt::setWmiRows("Win32_ComputerSystem", {{{"Name", wmiText(L"DESK-7")}}});
    wt::setWmiRows("Win32_VideoController", {{{"Name", wmiText(L"Intel(R) UHD Graphics 630")}}});
    wt::failWmiStep(c.step);
    LogCapture log;
    sysfixture::Hardware detect;
    detect.collectStaticInfo();
    const bool rows = c.step == wt::WmiStep::Initialize;
    EXPECT_EQ(detect.computer().name, rows ? "DESK-7" : "");
    EXPECT_EQ(detect.gpus().size(), rows ? 1 : 0);
    EXPECT_EQ(log.contains("init wmi failed hr:"), !c.connects);
    EXPECT_EQ(wt::liveWmiObjects(), 0);
    EXPECT_EQ(wt::comInitializations(), 0);
    // COM is let go only where this code set it up.
    EXPECT_EQ(sysfixture::callsStartingWith("CoUninitialize"),
              c.step == wt::WmiStep::Initialize ? 0 : 6);
}

INSTANTIATE_TEST_SUITE_P(Steps, WmiStepFailing, ::testing::ValuesIn(kWmiFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Each of the six queries connects to its own namespace in a fixed order; the disks live in the
// storage namespace. Security is set up on every connection: the first call succeeds, and the
// other five get the too-late result, which does not stop the query.
TEST(HardwareCollector, EveryQueryConnectsToItsNamespace) {
    sysfixture::Hardware detect;
    detect.collectStaticInfo();
    std::vector<std::string> steps;
    for (const std::string& call : wt::apiCalls()) {
        // rfind with position 0 is a starts-with test.
        if (call.rfind("ConnectServer ", 0) == 0 || call.rfind("ExecQuery ", 0) == 0)
            steps.push_back(call);
    }
    EXPECT_EQ(steps,
              (std::vector<std::string>{
                  "ConnectServer ROOT\\CIMV2", "ExecQuery select * from Win32_ComputerSystem",
                  "ConnectServer ROOT\\CIMV2", "ExecQuery select * from Win32_DesktopMonitor",
                  "ConnectServer ROOT\\microsoft\\windows\\storage",
                  "ExecQuery select * from MSFT_PhysicalDisk", "ConnectServer ROOT\\CIMV2",
                  "ExecQuery select * from Win32_Processor", "ConnectServer ROOT\\CIMV2",
                  "ExecQuery select * from Win32_PhysicalMemory", "ConnectServer ROOT\\CIMV2",
                  "ExecQuery select * from Win32_VideoController"}));
    EXPECT_EQ(sysfixture::callsStartingWith("CoInitializeSecurity 0x00000000"), 1);
    EXPECT_EQ(sysfixture::callsStartingWith("CoInitializeSecurity 0x80010119"), 5)
        << "later calls are too late, and go on";
}

// Usage is (kernel + user - idle) / (kernel + user) over the change between two readings, in whole
// percent. In the first case the kernel time grows by 100 and user and idle by 50 each, so (150 -
// 50) / 150 = 66.67 becomes 66. When no time has passed, or the times have gone back, the usage is
// 0.
struct CpuCase {
    const char* name;
    unsigned long long user0, system0, idle0;
    unsigned long long user1, system1, idle1;
    float usage;
};

// Kernel time is system plus idle: (idle 100, kernel 300, user 100) to (150, 400, 150).
// clang-format off
const CpuCase kCpuCases[] = {
    {"BusyShareSinceTheLastReading", 100, 200, 100,  150, 250, 150,  66},
    {"AllBusy",                      100, 200, 100,  200, 300, 100, 100},
    {"AllIdle",                      100, 200, 100,  100, 200, 200,   0},
    {"UnchangedTimes",               100, 200, 100,  100, 200, 100,   0},
    {"TimesGoneBack",                100, 200, 100,   50, 100,  50,   0},
};
// clang-format on

class ProcessorUsage : public ::testing::TestWithParam<CpuCase> {};

TEST_P(ProcessorUsage, ComesFromTwoReadingsOfTheSystemTimes) {
    const CpuCase& c = GetParam();
    setProcessorTimes(c.user0, c.system0, c.idle0);
    // The collector takes the first reading when it is constructed, so the times set before it are
    // the baseline and the times set after it are the second reading.
    sysfixture::Hardware detect;
    setProcessorTimes(c.user1, c.system1, c.idle1);
    // The memory usage is taken straight from the system's memory load.
    wt::setMemoryLoad(37);
    detect.refreshPerf();
    EXPECT_EQ(detect.processor().usage, c.usage);
    EXPECT_EQ(detect.memory().usage, 37.0f);
}

INSTANTIATE_TEST_SUITE_P(Readings, ProcessorUsage, ::testing::ValuesIn(kCpuCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A refresh that finds no change keeps the earlier reading as the baseline, so the next refresh
// still measures from the first times.
TEST(HardwareCollector, UnchangedTimesKeepTheLastReading) {
    setProcessorTimes(100, 200, 100);
    sysfixture::Hardware detect;
    detect.refreshPerf();  // nothing passed: the first reading stays
    setProcessorTimes(150, 250, 150);
    detect.refreshPerf();
    EXPECT_EQ(detect.processor().usage, 66.0f);
}

// If the memory status fails, the load read last time stays in place.
TEST(HardwareCollector, AFailingMemoryStatusKeepsTheLastLoad) {
    sysfixture::Hardware detect;
    wt::setMemoryLoad(42);
    detect.refreshPerf();
    wt::setMemoryStatusFails(true);
    wt::setMemoryLoad(90);
    detect.refreshPerf();
    EXPECT_EQ(detect.memory().usage, 42.0f);
}

}  // namespace
