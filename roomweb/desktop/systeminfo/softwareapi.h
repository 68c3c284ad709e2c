// Page object of process information ("LumoSoftware"), one per channel entry without a
// QObject parent. It forwards to the process's process collector, hands pages its
// busiest entries, re-emits the collector's perfRefreshed() (emitted on the worker
// thread) as softwarePerfRefreshed() on its own thread, and opens the system's task
// manager. GUI thread.
#pragma once

#include <QFuture>
#include <QObject>
#include <QVariantList>
#include <QVector>

class SoftwareDetect;
struct ProcessInfo;

class SoftwareApi : public QObject {
    Q_OBJECT
public:
    // The most entries that getStaticSoftwareInfo hands out.
    static constexpr int kListedProcesses = 10;

    explicit SoftwareApi(QObject* parent = nullptr);
    // On another collector than the process's (for tests).
    SoftwareApi(SoftwareDetect* detect, QObject* parent);

    Q_INVOKABLE QFuture<void> initSoftwareInfo();
    // The ten busiest entries of the collector's list, busiest first: "processName",
    // "description", "processId", "workingSet" (bytes), "CPUUsage" (percent).
    Q_INVOKABLE QVariantList getStaticSoftwareInfo();
    // Runs "Taskmgr.exe" of the system folder; the result is not looked at.
    Q_INVOKABLE void openTaskManager();
    Q_INVOKABLE void perfRefreshHeartbeat();

    // The maps of getStaticSoftwareInfo for a list in the collector's order.
    static QVariantList busiestOf(const QVector<ProcessInfo>& list);

signals:
    void softwarePerfRefreshed();

private:
    SoftwareDetect* m_detect;
};
