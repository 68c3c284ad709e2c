// The base of the system-information collectors. It gives a collector two activities:
//
// - a static collection, run once on Qt's global thread pool and observed by pages
//   through the object's own future (initInfo);
// - a worker thread of its own that refreshes the performance figures once a second and
//   emits perfRefreshed() after each refresh, for as long as pages keep sending
//   heartbeats. A worker that hears no heartbeat for more than 10 seconds asks the GUI
//   thread to stop it; the next heartbeat starts a new one.
//
// Threads: heartbeat, initInfo, stop and the stop slot run on the GUI thread; the
// worker runs threadLoop, refreshPerf and emits perfRefreshed; a pool thread runs
// collectStaticInfo. The worker never waits for the GUI thread (its stop request is
// queued), so the GUI thread's join cannot deadlock.
//
// Each worker has a generation: a stop request that a worker posted names its own, so
// that a request still queued when that worker is gone never stops a newer one.
#pragma once

#include <windows.h>

#include <QFuture>
#include <QFutureInterface>
#include <QObject>
#include <atomic>

class LumoHeartBeatFuture : public QObject, public QFutureInterface<void> {
    Q_OBJECT
public:
    // Seconds without a heartbeat after which the worker stops.
    static constexpr quint64 kHeartbeatTimeout = 10;
    // The worker's period in milliseconds.
    static constexpr DWORD kRefreshPeriod = 1000;

    explicit LumoHeartBeatFuture(QObject* parent = nullptr);
    ~LumoHeartBeatFuture() override;

    // Starts the static collection the first time; a future over this object's interface
    // while it runs, an already finished one of its own once it has finished.
    virtual QFuture<void> initInfo();
    // Starts the worker when none runs; records the time.
    virtual void heartbeat();
    // Ends and joins the worker; nothing without one.
    virtual void stop();

signals:
    void perfRefreshed();

private slots:
    // The stop that a worker asks for when its heartbeats stopped.
    virtual void _selfStopByHeartbeatMiss(qulonglong generation);

protected:
    // Body of the worker thread.
    virtual void threadLoop();
    // Run once on a pool thread; an override ends with _reportFinished().
    virtual void collectStaticInfo();
    // Run once a second on the worker thread.
    virtual void refreshPerf();
    virtual void _reportFinished();

    // Stops the worker and waits for a running static collection. A collector's
    // destructor calls it first, so that no thread runs an override of an object being
    // destroyed.
    void _shutdown();

private:
    static unsigned threadEntry(void* object);
    void _runStaticCollection();
    // The wait's time-out: a refresh unless the worker is to end.
    bool _refreshUnlessStopped();
    // Serves the worker's thread messages; a WM_QUIT is taken and not served.
    void _pumpMessages();

    std::atomic<bool> m_finished{false};
    QFuture<void> m_collection;
    HANDLE m_thread = nullptr;
    HANDLE m_wakeEvent = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<qint64> m_lastHeartbeat{0};
    // Written by the GUI thread only while no worker runs; the worker reads its own.
    quint64 m_generation = 0;
};
