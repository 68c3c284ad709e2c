/*
 * Runs a one-time static collection on Qt's global thread pool and reports its end through the
 * object's own future interface. It also keeps a worker thread for periodic refreshes. heartbeat
 * creates the worker, together with a wake event and a new generation number. The worker waits on
 * that event with a timeout: it refreshes on each timeout, pumps its thread's messages, and posts
 * a queued stop request while heartbeats stay silent. stop clears the running flag, sets the
 * event, joins the thread and closes both handles; _shutdown also waits for the pool task.
 */
#include "roomweb/desktop/systeminfo/lumoheartbeatfuture.h"

#include <process.h>

#include <QThreadPool>
#include <QtConcurrent>
#include <utility>

#include "roomweb/core/boundary.h"

LumoHeartBeatFuture::LumoHeartBeatFuture(QObject* parent) : QObject(parent) {}

LumoHeartBeatFuture::~LumoHeartBeatFuture() {
    _shutdown();
}

QFuture<void> LumoHeartBeatFuture::initInfo() {
    if (m_finished) {
        QFutureInterface<void> done;
        done.reportStarted();
        done.reportFinished();
        return done.future();
    }
    // A second call while the collection runs returns the same future and starts no second task.
    if (!isStarted()) {
        // Started before the task runs, so that the task's finish always comes after.
        reportStarted();
        m_collection =
            QtConcurrent::run(QThreadPool::globalInstance(), [this] { _runStaticCollection(); });
    }
    return future();
}

void LumoHeartBeatFuture::_runStaticCollection() {
    // The base collectStaticInfo is empty, so a collector that does not override it is finished by
    // the check below.
    lumo::guarded("LumoHeartBeatFuture::collectStaticInfo", [this] { collectStaticInfo(); });
    // A collection that stopped early still ends the pages' wait.
    if (!m_finished)
        _reportFinished();
}

void LumoHeartBeatFuture::_reportFinished() {
    // The flag lets _runStaticCollection skip a second finish report, and it makes later initInfo
    // calls return a finished future of their own.
    m_finished = true;
    reportFinished();
}

void LumoHeartBeatFuture::collectStaticInfo() {}

void LumoHeartBeatFuture::refreshPerf() {}

void LumoHeartBeatFuture::heartbeat() {
    if (!m_thread) {
        // The time is recorded before the thread exists. Without it, a first worker would read
        // m_lastHeartbeat as 0, measure a silence of the whole clock value, and ask to be stopped
        // at once.
        m_lastHeartbeat = _time64(nullptr);
        // This is set before the thread starts, so the loop's test does not end a new worker
        // immediately.
        m_running = true;
        // Auto-reset and unsignaled: one SetEvent wakes one wait and then resets.
        m_wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ++m_generation;
        unsigned id = 0;
        // No thread is started without an event, because the worker waits on it.
        if (m_wakeEvent)
            m_thread =
                reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &threadEntry, this, 0, &id));
        if (!m_thread) {
            // The next heartbeat tries again.
            if (m_wakeEvent)
                CloseHandle(std::exchange(m_wakeEvent, nullptr));
            m_running = false;
            return;
        }
    }
    if (m_running)
        m_lastHeartbeat = _time64(nullptr);
}

void LumoHeartBeatFuture::stop() {
    // Running is cleared before the event is set. A worker woken by a timeout instead of the event
    // then still leaves at _refreshUnlessStopped or at the loop test.
    m_running = false;
    if (!m_thread)
        return;
    SetEvent(m_wakeEvent);
    WaitForSingleObject(m_thread, INFINITE);
    // The handles are closed only after the join, so the worker never waits on a closed event.
    CloseHandle(std::exchange(m_thread, nullptr));
    CloseHandle(std::exchange(m_wakeEvent, nullptr));
}

void LumoHeartBeatFuture::_selfStopByHeartbeatMiss(qulonglong generation) {
    if (generation == m_generation)
        stop();
}

void LumoHeartBeatFuture::_shutdown() {
    stop();
    m_collection.waitForFinished();
}

unsigned LumoHeartBeatFuture::threadEntry(void* object) {
    auto* self = static_cast<LumoHeartBeatFuture*>(object);
    lumo::guarded("LumoHeartBeatFuture::threadLoop", [self] { self->threadLoop(); });
    return 0;
}

void LumoHeartBeatFuture::threadLoop() {
    // heartbeat changes the generation only while no worker runs, so this copy identifies this
    // worker for its whole life.
    const quint64 generation = m_generation;
    while (m_running) {
        // Returns WAIT_OBJECT_0 for the event, WAIT_OBJECT_0 + 1 for thread input (including input
        // already seen but not removed), and WAIT_TIMEOUT after kRefreshPeriod.
        const DWORD woken = MsgWaitForMultipleObjectsEx(1, &m_wakeEvent, kRefreshPeriod,
                                                        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // Unsigned: a clock set back reads as a long silence.
        const quint64 silence = quint64(_time64(nullptr)) - quint64(m_lastHeartbeat.load());
        // Example: a last heartbeat at 100 s gives a silence of 11 at 111 s, which posts a
        // request; at 110 s the silence of 10 does not. A request is posted on each pass until the
        // join. Later requests are dropped by the generation check or by stop's null check.
        if (silence > kHeartbeatTimeout)
            QMetaObject::invokeMethod(this, "_selfStopByHeartbeatMiss", Qt::QueuedConnection,
                                      Q_ARG(qulonglong, generation));
        if (woken == WAIT_OBJECT_0)
            break;
        if (woken == WAIT_OBJECT_0 + 1)
            _pumpMessages();
        else if (woken == WAIT_TIMEOUT && !_refreshUnlessStopped())
            break;
    }
}

bool LumoHeartBeatFuture::_refreshUnlessStopped() {
    if (!m_running)
        return false;
    // A refresh that fails is lost; the next one comes a second later.
    lumo::guarded("LumoHeartBeatFuture::refreshPerf", [this] { refreshPerf(); });
    // Emitted on the worker thread; Qt's default connection queues it to receivers that live on
    // other threads.
    emit perfRefreshed();
    return true;
}

void LumoHeartBeatFuture::_pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Pumping stops at the quit message; messages behind it stay queued for the next pump.
        if (msg.message == WM_QUIT)
            return;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
