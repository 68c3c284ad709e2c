/*
 * Collects the machine's static description into a private record and keeps two live figures
 * current. collectStaticInfo() fills a fresh HardwareRecord through the two collecting helpers,
 * which query WMI and the system. It then copies the groups into m_record under the mutex and
 * reports that it has finished. refreshPerf() updates the usage fields in place under the same
 * mutex. Every accessor goes through copied(), so a reader never sees a group half written.
 */
#include "roomweb/desktop/systeminfo/hardwaredetect.h"

#include <QMutexLocker>

#include "roomweb/core/logrecord.h"
#include "roomweb/desktop/systeminfo/wmimgr.h"

namespace {

using RtlGetNtVersionNumbersFn = void (*)(DWORD*, DWORD*, DWORD*);

// The version numbers of the running Windows; 0.0.0 when ntdll does not tell them.
void ntVersion(DWORD& major, DWORD& minor, DWORD& build) {
    major = minor = build = 0;
    // Loading ntdll by name raises its reference count, which FreeLibrary below balances. When the
    // library or function is missing, all three numbers stay 0, and osInfoFor turns that into
    // empty names.
    HMODULE ntdll = LoadLibraryW(L"ntdll.dll");
    if (!ntdll)
        return;
    auto get = reinterpret_cast<RtlGetNtVersionNumbersFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetNtVersionNumbers")));
    if (get) {
        get(&major, &minor, &build);
        build &= 0xFFFF;  // the high bits mark the kind of build
    }
    FreeLibrary(ntdll);
}

template <typename T>
T copied(QMutex& mutex, const T& group) {
    // The copy is the return value, and it is built before the locker's destructor releases the
    // mutex.
    QMutexLocker lock(&mutex);
    return group;
}

}  // namespace

HardWareDetect* HardWareDetect::instance() {
    // A function-local static is created on the first call with thread-safe setup and destroyed at
    // process exit, when its destructor runs _shutdown().
    static HardWareDetect detect;
    return &detect;
}

HardWareDetect::HardWareDetect() = default;

HardWareDetect::~HardWareDetect() {
    _shutdown();
}

ComputerInfo HardWareDetect::computer() const {
    return copied(m_record.mutex, m_record.computer);
}

OsInfo HardWareDetect::os() const {
    return copied(m_record.mutex, m_record.os);
}

BoardInfo HardWareDetect::board() const {
    return copied(m_record.mutex, m_record.board);
}

QVector<DiskInfo> HardWareDetect::disks() const {
    return copied(m_record.mutex, m_record.disks);
}

QVector<DisplayInfo> HardWareDetect::displays() const {
    return copied(m_record.mutex, m_record.displays);
}

QVector<StorageInfo> HardWareDetect::storages() const {
    return copied(m_record.mutex, m_record.storages);
}

QVector<GpuInfo> HardWareDetect::gpus() const {
    return copied(m_record.mutex, m_record.gpus);
}

ProcessorInfo HardWareDetect::processor() const {
    return copied(m_record.mutex, m_record.processor);
}

MemoryInfo HardWareDetect::memory() const {
    return copied(m_record.mutex, m_record.memory);
}

void HardWareDetect::collectStaticInfo() {
    // Gathering into a separate record keeps the slow queries from holding m_record's mutex, so
    // the accessors and refreshPerf() are not blocked meanwhile. fresh.cpuTimes is never copied
    // across, so the live sampler keeps its own last reading.
    HardwareRecord fresh;
    _collectingBasicSysHardwareInfo(fresh);
    _collectingDeviceInfo(fresh);
    {
        // The processor and memory groups come whole: their usage reads 0 until the
        // next refresh.
        QMutexLocker lock(&m_record.mutex);
        m_record.computer = fresh.computer;
        m_record.os = fresh.os;
        m_record.board = fresh.board;
        m_record.disks = fresh.disks;
        m_record.displays = fresh.displays;
        m_record.storages = fresh.storages;
        m_record.processor = fresh.processor;
        m_record.memory = fresh.memory;
        m_record.gpus = fresh.gpus;
    }
    // This runs only after the lock above has been released.
    _reportFinished();
}

void HardWareDetect::_collectingBasicSysHardwareInfo(HardwareRecord& record) {
    QMutexLocker lock(&record.mutex);
    CWmiMgr* wmi = CWmiMgr::instance();
    wmi->queryComputerSystem(record.computer);
    BOOL wow64 = FALSE;
    const bool is64Bit = IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
    DWORD major = 0, minor = 0, build = 0;
    ntVersion(major, minor, build);
    LUMO_LOG("HardWare", 1) << "dwMajor = " << major << ", dwMinor = " << minor
                            << ", dwBuild = " << build;
    record.os = osInfoFor(major, minor, build, is64Bit);
    wmi->queryDesktopMonitors(record.displays);
    wmi->queryPhysicalDisks(record.storages);
}

void HardWareDetect::_collectingDeviceInfo(HardwareRecord& record) {
    QMutexLocker lock(&record.mutex);
    CWmiMgr* wmi = CWmiMgr::instance();
    wmi->queryProcessor(record.processor);
    record.memory.name = QStringLiteral("Memory");
    wmi->queryPhysicalMemory(record.memory);
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    // The system total replaces whatever size the memory query set. Shifting bytes right by 20
    // gives MiB, so 17179869184 bytes read as 16384.
    if (GlobalMemoryStatusEx(&status))
        record.memory.size = quint32(status.ullTotalPhys >> 20);
    // The list is cleared first, so no earlier entries remain when the adapters are queried.
    record.gpus.clear();
    wmi->queryGpuInfos(record.gpus);
}

void HardWareDetect::refreshPerf() {
    QMutexLocker lock(&m_record.mutex);
    m_record.processor.usage = float(m_record.cpuTimes.sample());
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    // dwMemoryLoad is already a whole percent; when the call fails, the previous load stays.
    if (GlobalMemoryStatusEx(&status))
        m_record.memory.usage = float(status.dwMemoryLoad);
}
