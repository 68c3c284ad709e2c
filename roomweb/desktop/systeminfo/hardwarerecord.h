// What the hardware collector knows of the machine, group by group, and the rules that
// name what WMI and the system report. Every number starts at 0 and every text empty.
#pragma once

#include <windows.h>

#include <QMutex>
#include <QString>
#include <QVector>

struct ComputerInfo {
    QString name;
    QString vendor;
    QString model;
};

struct OsInfo {
    QString name;    // with " X64" on 64-bit Windows
    QString system;  // without it
};

// No source fills the board and the disks: both stay empty.
struct BoardInfo {
    QString name;
    QString vendor;
    QString product;
};

struct PartitionInfo {
    QString name;
    quint64 freeSpace = 0;
    quint64 size = 0;
};

struct DiskInfo {
    QString name;
    qint32 index = 0;
    quint64 size = 0;
    QVector<PartitionInfo> partitions;
};

struct DisplayInfo {
    QString name;
    QString vendor;
};

struct StorageInfo {
    QString name;
    QString deviceId;
    qint32 healthStatus = 0;
    qint32 spindleSpeed = 0;
    qint32 mediaType = 0;
};

struct GpuInfo {
    enum Brand : quint8 { None = 0, Nvidia = 1, Amd = 2, Intel = 3 };

    QString name;
    quint8 brand = None;
    quint32 memorySize = 0;  // MiB
    // No source: both stay 0.
    quint32 clockSpeed = 0;
    quint32 memorySpeed = 0;
};

struct ProcessorInfo {
    QString name;
    quint32 cores = 0;
    quint32 logicalProcessors = 0;
    quint32 maxClockSpeed = 0;  // MHz
    float usage = 0;            // percent of the whole machine
};

struct MemoryInfo {
    QString name;
    QString vendor;
    quint32 size = 0;  // MiB
    quint32 type = 0;  // SMBIOS memory-device type
    QString typeName;
    quint32 clockSpeed = 0;
    // The smallest interleave depth that a module reports; 0 when none reports one.
    qint32 interleaveMin = 0;
    float usage = 0;  // percent of the physical memory in use
};

// The busy share of the machine between two readings of the processors' times.
class CpuTimesSampler {
public:
    // Takes the first reading.
    CpuTimesSampler();

    // Whole percent of the time since the last reading that the processors were busy,
    // 0 to 100. Without time passed (or without a reading) it is 0 and the last reading
    // stays.
    int sample();

private:
    quint64 m_idle = 0;
    quint64 m_kernel = 0;  // idle time included
    quint64 m_user = 0;
};

// The whole record, guarded by its own mutex.
struct HardwareRecord {
    QMutex mutex;
    ComputerInfo computer;
    OsInfo os;
    BoardInfo board;
    QVector<DiskInfo> disks;
    QVector<DisplayInfo> displays;
    QVector<StorageInfo> storages;
    QVector<GpuInfo> gpus;
    CpuTimesSampler cpuTimes;
    ProcessorInfo processor;
    MemoryInfo memory;
};

// The name of an SMBIOS memory-device type; empty for a type without one.
QString memoryTypeName(quint32 type);
// The system's names for a version of Windows; both empty for a version not known.
OsInfo osInfoFor(DWORD major, DWORD minor, DWORD build, bool is64Bit);
// The brand that an adapter's name tells; None when it tells none.
GpuInfo::Brand gpuBrandByName(const QString& name);
// The brand that an adapter's maker ("AdapterCompatibility") tells; None when it tells
// none.
GpuInfo::Brand gpuBrandByMaker(const QString& maker);
