// Page object of hardware information ("LumoHardware"), one per channel entry without a
// QObject parent. It holds nothing of its own: it forwards to the process's hardware
// collector, turns its groups into maps for pages, and re-emits the collector's
// perfRefreshed() (emitted on the worker thread) as hardwarePerfRefreshed() on its own
// thread. GUI thread.
#pragma once

#include <QFuture>
#include <QObject>
#include <QVariantMap>

class HardWareDetect;

class HardwareApi : public QObject {
    Q_OBJECT
public:
    explicit HardwareApi(QObject* parent = nullptr);
    // On another collector than the process's (for tests).
    HardwareApi(HardWareDetect* detect, QObject* parent);

    // Starts the static collection (once per process); see LumoHeartBeatFuture::initInfo.
    Q_INVOKABLE QFuture<void> initHardwareInfo();
    // The collector's groups: "cpu", "memory", "gpus", "computer", "system", "board",
    // "disks", "displays", "storages"; empty texts, zeros and empty lists before the
    // static collection has finished.
    Q_INVOKABLE QVariantMap getStaticHardwareInfo();
    // Keeps the live figures coming; a page calls it at least every 10 seconds.
    Q_INVOKABLE void perfRefreshHeartbeat();

signals:
    void hardwarePerfRefreshed();

private:
    HardWareDetect* m_detect;
};
