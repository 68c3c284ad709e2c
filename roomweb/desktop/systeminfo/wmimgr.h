// The WMI connection of the hardware collector: COM set up on the calling thread, a
// locator, and the services of the namespace last connected. Each query connects to its
// namespace, walks the rows of its class and lets everything go again; a query answers
// false only when it could not connect. One query runs at a time (the connection is
// shared); the collection runs them on a pool thread.
#pragma once

#include <QMutex>
#include <QVector>
#include <functional>

#include "roomweb/desktop/systeminfo/hardwarerecord.h"

struct IWbemClassObject;
struct IWbemLocator;
struct IWbemServices;

class CWmiMgr {
public:
    static CWmiMgr* instance();

    // Connects to the namespace; false (logged) when a step fails, with everything let go.
    bool init(const wchar_t* wmiNamespace);
    void uninit();

    // Win32_ComputerSystem, first row: name, vendor and model.
    bool queryComputerSystem(ComputerInfo& computer);
    // Win32_Processor, first row: everything but the usage.
    bool queryProcessor(ProcessorInfo& processor);
    // Win32_DesktopMonitor: every monitor with a name.
    bool queryDesktopMonitors(QVector<DisplayInfo>& displays);
    // Win32_PhysicalMemory: the modules' sizes summed; type, speed and vendor of the last.
    bool queryPhysicalMemory(MemoryInfo& memory);
    // Win32_VideoController: every adapter, with its brand.
    bool queryGpuInfos(QVector<GpuInfo>& gpus);
    // MSFT_PhysicalDisk: every disk.
    bool queryPhysicalDisks(QVector<StorageInfo>& storages);

private:
    CWmiMgr() = default;
    // Runs the query "select * from <wmiClass>" in the namespace and hands each row to
    // `row` (the first only when `firstOnly`). False only when init failed.
    bool _query(const wchar_t* wmiNamespace, const wchar_t* wmiClass, bool firstOnly,
                const std::function<void(IWbemClassObject*)>& row);

    QMutex m_mutex;
    IWbemLocator* m_locator = nullptr;
    IWbemServices* m_services = nullptr;
    bool m_comInitialized = false;
};
