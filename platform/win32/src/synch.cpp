// Mutexes: owned by a thread, recursive, and abandoned when a test says their owner died.
#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "handles.h"
#include "win32/testing.h"
#include "wide.h"

namespace {

// Mutex kernel objects kept in the handle table. Each MutexObject keeps its owning thread and a
// recursion count under its own lock. It counts as signaled when it is free or already held by the
// calling thread, and acquire() takes it for that thread. Named mutexes sit in a map of weak
// pointers, so a name finds its object only while something else still holds it. Both release()
// and abandon() call notifyStateChanged() after the object's lock is dropped. abandonMutex lets a
// test free a named mutex so that its next acquirer gets WAIT_ABANDONED once.
class MutexObject : public win32::detail::KernelObject {
public:
    bool isSignaled() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count == 0 || m_owner == std::this_thread::get_id();
    }

    // Recursive: the owning thread may take it again, and each take adds one to the count. Taking
    // it twice gives a count of 2, so two releases are needed before another thread can have it.
    DWORD acquire() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count != 0 && m_owner != std::this_thread::get_id())
            return WAIT_TIMEOUT;  // another waiter took it first
        m_owner = std::this_thread::get_id();
        ++m_count;
        // The abandoned mark is reported to the first thread that takes the mutex after abandon(),
        // and then cleared.
        if (m_abandoned) {
            m_abandoned = false;
            return WAIT_ABANDONED;
        }
        return WAIT_OBJECT_0;
    }

    // Only the owning thread can release. When the count reaches zero, the owner is cleared, and
    // the mutex becomes signaled for every thread.
    bool release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_count == 0 || m_owner != std::this_thread::get_id())
                return false;
            if (--m_count == 0)
                m_owner = std::thread::id();
        }
        win32::detail::notifyStateChanged();
        return true;
    }

    // Any thread's hold is dropped, however many times it was taken.
    void abandon() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_count = 0;
            m_owner = std::thread::id();
            m_abandoned = true;
        }
        win32::detail::notifyStateChanged();
    }

private:
    std::mutex m_mutex;
    std::thread::id m_owner;
    int m_count = 0;
    bool m_abandoned = false;
};

struct Names {
    std::mutex mutex;
    // Entries are not removed when their object dies; lock() then yields null and the name counts
    // as unknown.
    std::map<std::string, std::weak_ptr<MutexObject>> mutexes;
};

Names& names() {
    static auto* n = new Names;
    return *n;
}

std::shared_ptr<MutexObject> findNamed(const std::string& name) {
    std::lock_guard<std::mutex> lock(names().mutex);
    auto it = names().mutexes.find(name);
    return it == names().mutexes.end() ? nullptr : it->second.lock();
}

HANDLE createMutex(BOOL initialOwner, const std::string* name) {
    std::shared_ptr<MutexObject> object;
    bool existed = false;
    if (name) {
        std::lock_guard<std::mutex> lock(names().mutex);
        // The lookup and the creation share the names lock, so two creators of one name get the
        // same object.
        auto& slot = names().mutexes[*name];
        object = slot.lock();
        existed = object != nullptr;
        if (!object) {
            object = std::make_shared<MutexObject>();
            slot = object;
        }
    } else {
        object = std::make_shared<MutexObject>();
    }
    // Initial ownership is taken only by the creator of a new object; opening an existing name
    // never takes it.
    if (initialOwner && !existed)
        object->acquire();
    HANDLE h = win32::detail::insertHandle(object);
    // The last error is set on success too, so callers can tell a new mutex from an existing one.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

}  // namespace

namespace win32::testing {

bool abandonMutex(const std::string& name) {
    auto object = findNamed(name);
    if (!object)
        return false;
    object->abandon();
    return true;
}

}  // namespace win32::testing

extern "C" {

HANDLE CreateMutexA(SECURITY_ATTRIBUTES*, BOOL initialOwner, LPCSTR name) {
    std::string n = name ? name : "";
    return createMutex(initialOwner, name ? &n : nullptr);
}

HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL initialOwner, LPCWSTR name) {
    std::string n = name ? win32::detail::toUtf8(name) : "";
    return createMutex(initialOwner, name ? &n : nullptr);
}

// Access and inherit flags are ignored. A null name or one with no living object gives
// ERROR_FILE_NOT_FOUND.
HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
    auto object = name ? findNamed(win32::detail::toUtf8(name)) : nullptr;
    if (!object) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return win32::detail::insertHandle(object);
}

BOOL ReleaseMutex(HANDLE mutex) {
    // A handle to any other kind of object fails the cast and is reported as an invalid handle.
    auto object = std::dynamic_pointer_cast<MutexObject>(win32::detail::lookupHandle(mutex));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
