/*
 * Exposes the hardware collector to pages. The helpers in the anonymous namespace turn each of the
 * collector's groups into QVariantMap or QVariantList values under the keys pages read. All three
 * members only forward to the collector. Construction ties the collector's refresh signal to this
 * object's own signal. getStaticHardwareInfo() builds its map from copies the accessors hand out,
 * one per call.
 */
#include "roomweb/desktop/systeminfo/hardwareapi.h"

#include <QVariantList>

#include "roomweb/desktop/systeminfo/hardwaredetect.h"

namespace {

QVariantMap cpuMap(const ProcessorInfo& cpu) {
    // The keys follow the page names, not the field names; max_clock_speed is in MHz and cores is
    // passed as an unsigned number.
    return {{QStringLiteral("name"), cpu.name},
            {QStringLiteral("cores"), cpu.cores},
            {QStringLiteral("max_clock_speed"), cpu.maxClockSpeed},
            {QStringLiteral("usage"), cpu.usage}};
}

QVariantMap memoryMap(const MemoryInfo& memory) {
    // memory_size is in MiB, and "multiMem" is true as soon as any module reported an interleave
    // depth, that is, whenever interleaveMin is not 0.
    return {{QStringLiteral("name"), memory.name},
            {QStringLiteral("vendor"), memory.vendor},
            {QStringLiteral("memory_size"), memory.size},
            {QStringLiteral("type"), memory.type},
            {QStringLiteral("type_name"), memory.typeName},
            {QStringLiteral("clock_speed"), memory.clockSpeed},
            {QStringLiteral("usage"), memory.usage},
            {QStringLiteral("multiMem"), memory.interleaveMin != 0}};
}

QVariantList gpuList(const QVector<GpuInfo>& gpus) {
    QVariantList list;
    for (const GpuInfo& gpu : gpus) {
        // The brand is widened to quint32 so the variant carries a plain unsigned integer instead
        // of an 8-bit value.
        list.append(QVariantMap{{QStringLiteral("name"), gpu.name},
                                {QStringLiteral("brand"), quint32(gpu.brand)},
                                {QStringLiteral("memory_size"), gpu.memorySize},
                                {QStringLiteral("clock_speed"), gpu.clockSpeed},
                                {QStringLiteral("memory_speed"), gpu.memorySpeed}});
    }
    return list;
}

QVariantList diskList(const QVector<DiskInfo>& disks) {
    QVariantList list;
    for (const DiskInfo& disk : disks) {
        QVariantList partitions;
        // Each disk carries its partitions as a nested list of maps, which is empty when the disk
        // has none.
        for (const PartitionInfo& p : disk.partitions) {
            partitions.append(QVariantMap{{QStringLiteral("name"), p.name},
                                          {QStringLiteral("size"), p.size},
                                          {QStringLiteral("free_space"), p.freeSpace}});
        }
        list.append(QVariantMap{{QStringLiteral("name"), disk.name},
                                {QStringLiteral("size"), disk.size},
                                {QStringLiteral("index"), disk.index},
                                {QStringLiteral("partitions"), partitions}});
    }
    return list;
}

QVariantList displayList(const QVector<DisplayInfo>& displays) {
    QVariantList list;
    for (const DisplayInfo& d : displays)
        list.append(
            QVariantMap{{QStringLiteral("name"), d.name}, {QStringLiteral("vendor"), d.vendor}});
    return list;
}

QVariantList storageList(const QVector<StorageInfo>& storages) {
    QVariantList list;
    for (const StorageInfo& s : storages) {
        list.append(QVariantMap{{QStringLiteral("name"), s.name},
                                {QStringLiteral("deviceId"), s.deviceId},
                                {QStringLiteral("healthStatus"), s.healthStatus},
                                {QStringLiteral("spindleSpeed"), s.spindleSpeed},
                                {QStringLiteral("mediaType"), s.mediaType}});
    }
    return list;
}

}  // namespace

// Uses the process-wide collector; the other constructor does all the wiring.
HardwareApi::HardwareApi(QObject* parent) : HardwareApi(HardWareDetect::instance(), parent) {}

HardwareApi::HardwareApi(HardWareDetect* detect, QObject* parent)
    : QObject(parent), m_detect(detect) {
    setObjectName(QStringLiteral("LumoHardware"));
    // The string-based connect forwards one signal straight to another. Since the collector emits
    // on its worker thread, the automatic connection queues the re-emission onto this object's
    // thread.
    connect(m_detect, SIGNAL(perfRefreshed()), this, SIGNAL(hardwarePerfRefreshed()));
}

QFuture<void> HardwareApi::initHardwareInfo() {
    return m_detect->initInfo();
}

// Each group is its own copy: a refresh in between can make the two usages come from
// different refreshes.
QVariantMap HardwareApi::getStaticHardwareInfo() {
    // Groups whose fields are read one by one are copied once into locals, because each accessor
    // call takes the collector's mutex and copies the whole group.
    const ComputerInfo computer = m_detect->computer();
    const OsInfo os = m_detect->os();
    const BoardInfo board = m_detect->board();
    return {{QStringLiteral("cpu"), cpuMap(m_detect->processor())},
            {QStringLiteral("memory"), memoryMap(m_detect->memory())},
            {QStringLiteral("gpus"), gpuList(m_detect->gpus())},
            {QStringLiteral("computer"), QVariantMap{{QStringLiteral("name"), computer.name},
                                                     {QStringLiteral("vendor"), computer.vendor},
                                                     {QStringLiteral("model"), computer.model}}},
            {QStringLiteral("system"),
             QVariantMap{{QStringLiteral("name"), os.name}, {QStringLiteral("system"), os.system}}},
            {QStringLiteral("board"), QVariantMap{{QStringLiteral("name"), board.name},
                                                  {QStringLiteral("vendor"), board.vendor},
                                                  {QStringLiteral("product"), board.product}}},
            {QStringLiteral("disks"), diskList(m_detect->disks())},
            {QStringLiteral("displays"), displayList(m_detect->displays())},
            {QStringLiteral("storages"), storageList(m_detect->storages())}};
}

void HardwareApi::perfRefreshHeartbeat() {
    m_detect->heartbeat();
}
