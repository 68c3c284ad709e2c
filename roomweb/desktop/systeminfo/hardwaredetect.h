// The hardware collector: a description of the machine for pages (computer, operating
// system, processor, memory, graphics adapters, monitors, physical disks), gathered once
// on Qt's global thread pool, and two live figures (the machine's processor usage and
// its memory load) refreshed once a second on the heartbeat worker while pages send
// heartbeats.
//
// One process-wide object (instance()), living to the end of the process; every
// accessor answers a copy taken under the record's mutex, which the pool thread's copy
// and the worker's refresh take too.
#pragma once

#include "roomweb/desktop/systeminfo/hardwarerecord.h"
#include "roomweb/desktop/systeminfo/lumoheartbeatfuture.h"

class HardWareDetect : public LumoHeartBeatFuture {
    Q_OBJECT
public:
    static HardWareDetect* instance();

    // Takes the first reading of the processors' times. The process's collector is
    // instance(); tests make their own.
    HardWareDetect();
    ~HardWareDetect() override;

    ComputerInfo computer() const;
    OsInfo os() const;
    BoardInfo board() const;
    QVector<DiskInfo> disks() const;
    QVector<DisplayInfo> displays() const;
    QVector<StorageInfo> storages() const;
    QVector<GpuInfo> gpus() const;
    ProcessorInfo processor() const;
    MemoryInfo memory() const;

protected:
    // Gathers into a record of its own, then copies it group by group.
    void collectStaticInfo() override;
    // The processor usage and the memory load, under the mutex; no heap request.
    void refreshPerf() override;

private:
    // The computer, the operating system, the monitors and the physical disks.
    void _collectingBasicSysHardwareInfo(HardwareRecord& record);
    // The processor, the memory and the graphics adapters.
    void _collectingDeviceInfo(HardwareRecord& record);

    mutable HardwareRecord m_record;
};
