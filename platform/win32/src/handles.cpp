/*
 * Keeps a process-wide table that maps integer handle values to shared kernel objects, and runs
 * the single wait loop behind every wait. A lookup copies the object's shared_ptr under the table
 * mutex, so a waiter keeps the object alive even if CloseHandle erases it meanwhile. Waiters sleep
 * on one global condition variable. They use a generation counter that notifyStateChanged bumps,
 * so a change made between a waiter's check and its sleep is not lost. Objects that need polling,
 * or an extra predicate, cap each sleep at kPollInterval. Time-outs are measured on
 * GetTickCount64, which includes tickOffset, and timedWaiters reports how many finite waits are in
 * progress.
 */
#include "handles.h"

#include "window_internal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace win32::detail {

namespace {

// Handle values start at 0x100 and only grow; the map holds the table's reference to each object
// until CloseHandle erases it.
struct HandleTable {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x100;
};

HandleTable& table() {
    // Allocated once and never deleted, so the table is not destroyed at program exit and late
    // calls still find it.
    static auto* t = new HandleTable;
    return *t;
}

struct WaitState {
    std::mutex mutex;
    std::condition_variable changed;
    // Incremented by each notifyStateChanged. A waiter records it before checking its objects and
    // sleeps only while it is unchanged.
    uint64_t generation = 0;
};

WaitState& waitState() {
    static auto* w = new WaitState;
    return *w;
}

// How often polled objects are looked at while waiting.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

}  // namespace

HANDLE insertHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    uintptr_t value = t.next;
    // Values are never reused. After 0x100 come 0x104, 0x108 and so on.
    t.next += 4;  // handle values are multiples of four, as on Windows
    t.objects[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
    HandleTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    // An unknown handle yields an empty pointer; a found one is returned as a copy that shares
    // ownership.
    return it == t.objects.end() ? nullptr : it->second;
}

bool lookupHandles(DWORD count, const HANDLE* handles,
                   std::vector<std::shared_ptr<KernelObject>>& objects) {
    // On failure, entries for earlier handles stay in `objects`; callers that get false discard
    // the vector.
    for (DWORD i = 0; i < count; ++i) {
        auto o = lookupHandle(handles[i]);
        if (!o) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        objects.push_back(std::move(o));
    }
    return true;
}

void notifyStateChanged() {
    WaitState& w = waitState();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        // The generation is raised under the lock so that a waiter's read of it and its sleep
        // cannot miss this change; the notify follows after the lock is released.
        ++w.generation;
    }
    w.changed.notify_all();
}

namespace {

std::atomic<int> g_timedWaiters{0};

// Counts the caller among the timed waiters while it waits.
struct TimedWait {
    explicit TimedWait(bool timed) : m_timed(timed) {
        if (m_timed)
            ++g_timedWaiters;
    }
    ~TimedWait() {
        if (m_timed)
            --g_timedWaiters;
    }
    TimedWait(const TimedWait&) = delete;
    TimedWait& operator=(const TimedWait&) = delete;

private:
    const bool m_timed;
};

}  // namespace

// Time-outs run on the tick count, so that a test's advance of it (which wakes every
// waiter) ends a wait as the passing of that time would.
DWORD waitForObjects(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll,
                     DWORD milliseconds, WaitPredicate extra, void* extraContext) {
    using Clock = std::chrono::steady_clock;
    const bool forever = milliseconds == INFINITE;
    const ULONGLONG deadline = GetTickCount64() + (forever ? 0 : milliseconds);
    bool polling = false;
    for (const auto& o : objects)
        polling = polling || o->needsPolling();

    // Zero time-outs are only checks, so they are not counted; neither are INFINITE waits.
    const TimedWait counted(!forever && milliseconds > 0);
    WaitState& w = waitState();
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        // The objects are checked with the wait mutex released. A notify during the check moves
        // the generation, and the loop then looks again instead of sleeping.
        const uint64_t seen = w.generation;
        lock.unlock();
        if (waitAll) {
            // An empty set never satisfies a wait-all, so such a wait ends only through `extra` or
            // the time-out.
            bool all = !objects.empty();
            for (const auto& o : objects)
                all = all && o->isSignaled();
            if (all) {
                DWORD result = WAIT_OBJECT_0;
                for (const auto& o : objects) {
                    if (o->acquire() == WAIT_ABANDONED)
                        result = WAIT_ABANDONED;
                }
                return result;
            }
        } else {
            // The first signaled object in order wins. If objects[2] gives WAIT_OBJECT_0, the
            // result is WAIT_OBJECT_0 + 2. WAIT_TIMEOUT means another waiter took the object, so
            // the next one is tried.
            for (size_t i = 0; i < objects.size(); ++i) {
                if (!objects[i]->isSignaled())
                    continue;
                const DWORD taken = objects[i]->acquire();
                if (taken != WAIT_TIMEOUT)
                    return taken + static_cast<DWORD>(i);
            }
        }
        // The predicate is checked after the objects, so a signaled object takes precedence; its
        // result is one past the last object index.
        if (extra && extra(extraContext))
            return WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
        lock.lock();
        // The deadline is checked only after the objects, so a zero time-out still reports an
        // object that is already signaled. For example, with the tick at 1000 and a 200 ms wait,
        // the wait gives up once the tick reaches 1200.
        const ULONGLONG now = GetTickCount64();
        if (!forever && now >= deadline)
            return WAIT_TIMEOUT;
        // The state changed while the objects were being checked, so they are checked again
        // without sleeping.
        if (w.generation != seen)
            continue;
        // An INFINITE wait sleeps in one-hour steps; a finite wait sleeps until the remaining tick
        // time has passed on the steady clock.
        auto until = forever ? Clock::now() + std::chrono::hours(1)
                             : Clock::now() + std::chrono::milliseconds(deadline - now);
        if (polling || extra)
            until = std::min(until, Clock::now() + kPollInterval);
        w.changed.wait_until(lock, until);
    }
}

}  // namespace win32::detail

using namespace win32::detail;

extern "C" {

BOOL CloseHandle(HANDLE handle) {
    HandleTable& t = table();
    std::shared_ptr<KernelObject> released;  // destroyed outside the lock
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Waiters that looked up the handle earlier still hold their own copy, so the object lives
        // until they finish.
        released = std::move(it->second);
        t.objects.erase(it);
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // The result of a single-object wait is that of a one-element wait-any, so success is
    // WAIT_OBJECT_0 + 0.
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    if (!lookupHandles(count, handles, objects))
        return WAIT_FAILED;
    return waitForObjects(objects, waitAll != FALSE, milliseconds);
}

void Sleep(DWORD milliseconds) {
    // This sleep runs on real time, not the tick count, so advancing tickOffset does not shorten
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ULONGLONG GetTickCount64() {
    using namespace std::chrono;
    return static_cast<ULONGLONG>(
               duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) +
           win32::detail::tickOffset().load();
}

DWORD GetTickCount() {
    // The low 32 bits of the 64-bit count, so this value wraps where GetTickCount64 does not.
    return static_cast<DWORD>(GetTickCount64());
}

}  // extern "C"

namespace win32::testing {

int timedWaiters() {
    // The number of callers currently inside waitForObjects with a finite, non-zero time-out.
    return win32::detail::g_timedWaiters;
}

}  // namespace win32::testing
