// Per-thread message queues: posting, sending across threads, retrieving, dispatching,
// and serving the queue from a Qt event loop on threads that run one.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <algorithm>

#include "handles.h"
#include "window_internal.h"

namespace win32::detail {

namespace {

using Clock = std::chrono::steady_clock;

// A thread that has not looked at its queue for this long counts as hung.
constexpr auto kHungAfter = std::chrono::milliseconds(5000);

// Declared early because QueuePump::event calls it.
void serveQueue(const std::shared_ptr<ThreadQueue>& queue);

// Serves its thread's queue whenever the Qt event loop delivers its event, so that
// windows of a Qt thread get their messages without a message loop of their own.
class QueuePump : public QObject {
public:
    // The pump holds only a weak reference, so it does not keep the queue alive; retireQueue
    // deletes the pump.
    explicit QueuePump(std::weak_ptr<ThreadQueue> queue) : m_queue(std::move(queue)) {}

    // pumpPending is cleared before the queue is served. A message that arrives during serving
    // therefore posts a fresh event instead of being left until some later wake.
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (auto queue = m_queue.lock()) {
            {
                std::lock_guard<std::mutex> lock(queue->mutex);
                queue->pumpPending = false;
            }
            serveQueue(queue);
        }
        return true;
    }

private:
    std::weak_ptr<ThreadQueue> m_queue;
};

// Called with the queue's mutex held.
void wake(ThreadQueue& q) {
    // The generation change wakes GetMessageW waiters. pumpPending keeps at most one User event
    // queued to the pump at a time.
    ++q.generation;
    q.changed.notify_all();
    if (q.pump && !q.pumpPending) {
        q.pumpPending = true;
        QCoreApplication::postEvent(q.pump, new QEvent(QEvent::User));
    }
}

bool pending(const ThreadQueue& q) {
    return !q.posted.empty() || !q.sent.empty();
}

// Called with the queue's mutex held, before an arrival: waiting starts now for a queue
// that had nothing to do.
void arriving(ThreadQueue& q) {
    // If the queue was idle, its hung clock restarts at the arrival. A queue that sat empty for
    // ten seconds is therefore not treated as hung by SMTO_ABORTIFHUNG when a message first
    // reaches it.
    if (!pending(q))
        q.lastLook = Clock::now();
}

void answer(const std::shared_ptr<SentMessage>& sm, SentMessage::State state, LRESULT result) {
    // The answer is written under the sender's mutex and announced on its condition variable,
    // which sendAcross waits on.
    std::lock_guard<std::mutex> lock(sm->sender->mutex);
    sm->state = state;
    sm->result = result;
    sm->sender->changed.notify_all();
}

void deliver(const std::shared_ptr<SentMessage>& sm) {
    // The target window may have been removed after the message was queued; the sender then gets
    // Failed.
    if (!findWindow(sm->window)) {
        answer(sm, SentMessage::State::Failed, 0);
        return;
    }
    // For WM_COPYDATA the procedure receives the message's own COPYDATASTRUCT, whose data points
    // at the bytes copied when the message was sent.
    LPARAM lParam =
        sm->message == WM_COPYDATA && sm->lParam ? reinterpret_cast<LPARAM>(&sm->copy) : sm->lParam;
    LRESULT result = callProcedure(sm->window, sm->message, sm->wParam, lParam);
    answer(sm, SentMessage::State::Done, result);
}

// Delivers every message sent to the calling thread; true when there was one.
bool serveSent(const std::shared_ptr<ThreadQueue>& queue) {
    // Messages are taken one at a time, and the lock is released for each delivery, so a procedure
    // may send or post in turn.
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> sm;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            // lastLook is updated even when nothing is waiting, so polling the queue keeps the
            // thread from counting as hung.
            queue->lastLook = Clock::now();
            if (queue->sent.empty())
                return any;
            sm = queue->sent.front();
            queue->sent.pop_front();
        }
        deliver(sm);
        any = true;
    }
}

bool matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax) {
    // A null window matches every message, including thread messages whose hwnd is null.
    if (window && m.hwnd != window)
        return false;
    // A 0,0 range disables filtering; otherwise both bounds are inclusive.
    if (filterMin == 0 && filterMax == 0)
        return true;
    return m.message >= filterMin && m.message <= filterMax;
}

bool peek(const std::shared_ptr<ThreadQueue>& queue, MSG* msg, HWND window, UINT filterMin,
          UINT filterMax, bool remove) {
    // Sent messages are delivered before any posted message is looked at.
    serveSent(queue);
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->lastLook = Clock::now();
    for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
        if (matches(*it, window, filterMin, filterMax)) {
            *msg = *it;
            if (remove)
                queue->posted.erase(it);
            return true;
        }
    }
    // WM_QUIT is reported only after no posted message matches; without removal the quit flag
    // stays set.
    if (queue->quit) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, 0, {0, 0}};
        if (remove)
            queue->quit = false;
        return true;
    }
    return false;
}

// The Qt loop's share of the work. WM_QUIT is left for a message loop; posted messages
// are taken only as many as were there at the start, so that a window that posts to
// itself cannot keep the event loop here for ever.
void serveQueue(const std::shared_ptr<ThreadQueue>& queue) {
    serveSent(queue);
    size_t count;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        // This snapshot of the count bounds the loop, so messages posted during dispatch wait for
        // the next event.
        count = queue->posted.size();
    }
    for (size_t i = 0; i < count; ++i) {
        MSG msg;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            // The queue can shrink meanwhile (for example, when retireQueue clears it), so the
            // loop stops early.
            if (queue->posted.empty())
                break;
            msg = queue->posted.front();
            queue->posted.pop_front();
        }
        DispatchMessageW(&msg);
        serveSent(queue);
    }
}

// Used as the WaitPredicate of MsgWaitForMultipleObjectsEx; the context is the waiting thread's
// ThreadQueue.
bool hasInput(void* context) {
    auto* q = static_cast<ThreadQueue*>(context);
    std::lock_guard<std::mutex> lock(q->mutex);
    return pending(*q) || q->quit;
}

// Called with no queue lock held, because answer takes each sender's mutex.
void failSent(std::deque<std::shared_ptr<SentMessage>> sent) {
    for (const auto& sm : sent)
        answer(sm, SentMessage::State::Failed, 0);
}

// Sends to a window of another thread and waits for its answer; false (with the last
// error set) when there was none.
bool sendAcross(const std::shared_ptr<Window>& target, UINT message, WPARAM wParam, LPARAM lParam,
                UINT flags, DWORD timeout, LRESULT* result) {
    // The sender needs a queue of its own: the answer is signalled on it, and messages sent to
    // this thread are served from it while waiting.
    auto me = currentQueue();
    if (!me) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    auto sm = std::make_shared<SentMessage>();
    sm->window = target->handle;
    sm->message = message;
    sm->wParam = wParam;
    sm->lParam = lParam;
    sm->sender = me;
    // The data is copied before queueing, so it stays valid even if this sender times out and its
    // buffer goes away before delivery.
    if (message == WM_COPYDATA && lParam) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (cds->lpData && cds->cbData) {
            const auto* bytes = static_cast<const BYTE*>(cds->lpData);
            sm->data.assign(bytes, bytes + cds->cbData);
        }
        sm->copy.dwData = cds->dwData;
        // The size comes from the copy, so it is zero when lpData is null or cbData is zero.
        sm->copy.cbData = static_cast<DWORD>(sm->data.size());
        sm->copy.lpData = sm->data.empty() ? nullptr : sm->data.data();
    }
    {
        ThreadQueue& q = *target->queue;
        std::lock_guard<std::mutex> lock(q.mutex);
        // Looked up again under the queue's lock: a window removed before this point is
        // gone, and one removed after it has its pending messages failed by the remover.
        if (!q.alive || !findWindow(target->handle)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        // A queue counts as hung only if it has work pending and has not looked at it for
        // kHungAfter (5 s).
        if ((flags & SMTO_ABORTIFHUNG) && pending(q) && Clock::now() - q.lastLook > kHungAfter) {
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        arriving(q);
        q.sent.push_back(sm);
        wake(q);
    }
    // Wakes waiters in waitForObjects, so a target thread in MsgWaitForMultipleObjectsEx sees the
    // new input.
    notifyStateChanged();

    const bool noDeadline = timeout == INFINITE;
    // The time-out runs on the steady clock, not the tick count, so advancing the tick does not
    // end it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(noDeadline ? 0 : timeout);
    std::unique_lock<std::mutex> lock(me->mutex);
    for (;;) {
        if (sm->state == SentMessage::State::Done) {
            *result = sm->result;
            return true;
        }
        if (sm->state == SentMessage::State::Failed) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        // Without SMTO_BLOCK, messages sent to this thread are delivered while it waits, so two
        // threads sending to each other can both finish.
        if (!(flags & SMTO_BLOCK) && !me->sent.empty()) {
            lock.unlock();
            serveSent(me);
            lock.lock();
            continue;
        }
        // On time-out the message stays queued and may still be delivered; the shared_ptr keeps it
        // valid for the late answer.
        if (!noDeadline && Clock::now() >= deadline) {
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        if (noDeadline)
            me->changed.wait(lock);
        else
            me->changed.wait_until(lock, deadline);
    }
}

bool send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout,
          LRESULT* result) {
    auto target = findWindow(window);
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // A window on the calling thread is called directly; the flags and time-out then play no part.
    if (target->threadId == GetCurrentThreadId()) {
        *result = callProcedure(window, message, wParam, lParam);
        return true;
    }
    return sendAcross(target, message, wParam, lParam, flags, timeout, result);
}

}  // namespace

void ensurePump(const std::shared_ptr<ThreadQueue>& q) {
    // A pump is created only once per queue, and only when a Qt application and an event
    // dispatcher for this thread exist.
    if (q->pump || !QCoreApplication::instance() || !QAbstractEventDispatcher::instance())
        return;
    // The QueuePump belongs to the thread that creates it, so its events are handled by that
    // thread's event loop.
    auto* pump = new QueuePump(q);
    std::lock_guard<std::mutex> lock(q->mutex);
    q->pump = pump;
    // Messages that arrived before the pump existed get their event now.
    if (pending(*q))
        wake(*q);
}

bool postTo(const std::shared_ptr<ThreadQueue>& queue, const MSG& msg) {
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        // A retired queue refuses the message; the caller turns false into an error.
        if (!queue->alive)
            return false;
        arriving(*queue);
        queue->posted.push_back(msg);
        wake(*queue);
    }
    // Called after the queue lock is released, so waiters in waitForObjects recheck hasInput.
    notifyStateChanged();
    return true;
}

LRESULT callProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.windows.find(reinterpret_cast<uintptr_t>(window));
        if (it == r.windows.end())
            return 0;
        // The procedure is read under the registry lock but called after the lock is released, so
        // it may create or destroy windows.
        proc = it->second->proc;
    }
    return proc(window, message, wParam, lParam);
}

void dropMessagesFor(const std::shared_ptr<ThreadQueue>& queue, const std::vector<HWND>& windows) {
    auto listed = [&](HWND h) {
        return std::find(windows.begin(), windows.end(), h) != windows.end();
    };
    std::deque<std::shared_ptr<SentMessage>> failed;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        for (auto it = queue->posted.begin(); it != queue->posted.end();)
            it = listed(it->hwnd) ? queue->posted.erase(it) : it + 1;
        for (auto it = queue->sent.begin(); it != queue->sent.end();) {
            if (listed((*it)->window)) {
                failed.push_back(*it);
                it = queue->sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    failSent(std::move(failed));
}

void retireQueue(const std::shared_ptr<ThreadQueue>& queue) {
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (auto it = r.windows.begin(); it != r.windows.end();)
            it = it->second->queue == queue ? r.windows.erase(it) : std::next(it);
        r.queues.erase(queue->threadId);
    }
    std::deque<std::shared_ptr<SentMessage>> failed;
    QObject* pump;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->alive = false;
        failed.swap(queue->sent);
        queue->posted.clear();
        pump = queue->pump;
        queue->pump = nullptr;
    }
    failSent(std::move(failed));
    // The pump is deleted after the lock is released.
    delete pump;
}

}  // namespace win32::detail

using namespace win32::detail;

extern "C" {

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // A failed send returns 0, the same as a procedure that answers 0; only the last error tells
    // them apart.
    return send(window, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result) ? result : 0;
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeout, PDWORD_PTR result) {
    LRESULT answer = 0;
    if (!send(window, message, wParam, lParam, flags, timeout, &answer))
        return 0;
    if (result)
        *result = static_cast<DWORD_PTR>(answer);
    return 1;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_COPYDATA can only be sent, because only the send path copies its data.
    if (message == WM_COPYDATA) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    std::shared_ptr<ThreadQueue> queue;
    // A null window posts a thread message to the caller's own queue.
    if (!window) {
        queue = currentQueue();
        if (!queue) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else if (auto w = findWindow(window)) {
        queue = w->queue;
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MSG msg{window, message, wParam, lParam, GetTickCount(), {0, 0}};
    if (!postTo(queue, msg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> queue;
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.queues.find(threadId);
        if (it != r.queues.end())
            queue = it->second.lock();
    }
    MSG msg{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}};
    // For WM_COPYDATA, ERROR_MESSAGE_SYNC_ONLY takes precedence; a missing or retired queue gives
    // ERROR_INVALID_PARAMETER.
    if (message == WM_COPYDATA || !queue || !postTo(queue, msg)) {
        SetLastError(message == WM_COPYDATA ? ERROR_MESSAGE_SYNC_ONLY : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    auto q = currentQueue();
    if (!q)
        return;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        // The quit request is a flag, not a queued message; a second call overwrites the exit
        // code.
        q->quit = true;
        q->quitCode = exitCode;
        wake(*q);
    }
    notifyStateChanged();
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    auto q = currentQueue();
    if (!msg || !q)
        return FALSE;
    return peek(q, msg, window, filterMin, filterMax, removeMessage & PM_REMOVE) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // GetMessageW signals an error with -1, and FALSE with WM_QUIT, so callers must tell the
        // two apart.
        return -1;
    }
    auto q = currentQueue();
    if (!q) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> lock(q->mutex);
            // The generation is read before peeking, so a message that arrives between the peek
            // and the wait is not slept through.
            seen = q->generation;
        }
        if (peek(q, msg, window, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        std::unique_lock<std::mutex> lock(q->mutex);
        // Waits until the generation changes or a sent message is waiting.
        q->changed.wait(lock, [&] { return q->generation != seen || !q->sent.empty(); });
    }
}

BOOL TranslateMessage(const MSG*) {
    // No translation takes place, so no character messages are generated.
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    // Thread messages (null hwnd) are not dispatched and yield 0.
    if (!msg || !msg->hwnd)
        return 0;
    auto w = findWindow(msg->hwnd);
    // A window of another thread is not called from here.
    if (!w || w->threadId != GetCurrentThreadId())
        return 0;
    return callProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Partly emulated: any input wakes (the wake mask is not looked at), queued input counts.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD,
                                  DWORD flags) {
    // One slot is kept for input, which is reported as WAIT_OBJECT_0 + count; so at most
    // MAXIMUM_WAIT_OBJECTS - 1 handles are allowed.
    if (count > MAXIMUM_WAIT_OBJECTS - 1 || (count && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    if (!lookupHandles(count, handles, objects))
        return WAIT_FAILED;
    auto q = currentQueue();
    if (!q)  // no queue, so no input: the objects alone
        return waitForObjects(objects, (flags & MWMO_WAITALL) != 0, milliseconds);
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        // Waiting for input counts as looking at the queue, for the hung check.
        q->lastLook = Clock::now();
    }
    return waitForObjects(objects, (flags & MWMO_WAITALL) != 0, milliseconds, hasInput, q.get());
}

}  // extern "C"
