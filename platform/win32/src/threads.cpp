// Events and the C runtime's threads, as kernel objects of the handle table.
#include <process.h>
#include <windows.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "apicalls.h"
#include "handles.h"
#include "win32/testing.h"

using win32::detail::KernelObject;

namespace {

// An event whose signalled flag is guarded by m_mutex. A manual-reset event stays signalled for
// every waiter; an auto-reset one is cleared by the first successful acquire.
class EventObject : public KernelObject {
public:
    EventObject(bool manualReset, bool signaled)
        : m_manualReset(manualReset), m_signaled(signaled) {}

    bool isSignaled() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_signaled;
    }

    // The flag is checked again under the lock, because waiters may have seen isSignaled true at
    // the same moment. With auto-reset, exactly one of them gets WAIT_OBJECT_0 for each set.
    DWORD acquire() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_signaled)
            return WAIT_TIMEOUT;  // another waiter took it first
        if (!m_manualReset)
            m_signaled = false;
        return WAIT_OBJECT_0;
    }

    void set() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_signaled = true;
        }
        // Waiters are notified after the lock is released, so they can re-read the state without
        // blocking on m_mutex.
        win32::detail::notifyStateChanged();
    }

private:
    std::mutex m_mutex;
    const bool m_manualReset;
    bool m_signaled;
};

// Signalled once the thread's function has returned.
class ThreadObject : public KernelObject {
public:
    bool isSignaled() override { return m_done; }
    void finish() {
        m_done = true;
        win32::detail::notifyStateChanged();
    }

private:
    std::atomic<bool> m_done{false};
};

std::atomic<int> g_runningThreads{0};

}  // namespace

extern "C" {

// Named events are refused with ERROR_INVALID_PARAMETER, and the security attributes are ignored.
// The new event goes into the handle table.
HANDLE CreateEventW(SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    win32::detail::recordApiCall("CreateEventW");
    if (name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return win32::detail::insertHandle(
        std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
    win32::detail::recordApiCall("SetEvent");
    auto object = std::dynamic_pointer_cast<EventObject>(win32::detail::lookupHandle(event));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->set();
    return TRUE;
}

// Starts a detached std::thread and waits for it to report its id before returning. The stack size
// and flag arguments are unused. The result is the thread's handle, which is signalled once start
// returns.
uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* argument, unsigned,
                         unsigned* threadId) {
    if (!start)
        return 0;
    auto object = std::make_shared<ThreadObject>();
    // Shared: the thread may still be inside set_value when the caller has its id.
    auto started = std::make_shared<std::promise<DWORD>>();
    std::future<DWORD> id = started->get_future();
    // Counted before the thread starts, so runningThreads already includes it when this function
    // returns.
    ++g_runningThreads;
    try {
        std::thread([object, start, argument, started] {
            started->set_value(GetCurrentThreadId());
            start(argument);
            // Decremented before finish, so a waiter woken by the handle already sees the lower
            // count.
            --g_runningThreads;
            object->finish();
        }).detach();
    } catch (const std::system_error&) {
        // The std::thread constructor could not start a thread, so the count is undone and 0 is
        // returned.
        --g_runningThreads;
        return 0;
    }
    const DWORD tid = id.get();
    if (threadId)
        *threadId = tid;
    win32::detail::recordApiCall("_beginthreadex " + std::to_string(tid));
    return reinterpret_cast<uintptr_t>(win32::detail::insertHandle(object));
}

}  // extern "C"

namespace win32::testing {

int runningThreads() {
    return g_runningThreads;
}

}  // namespace win32::testing
