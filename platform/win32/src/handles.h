// The handle table and the wait machinery shared by every kind of kernel object.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

namespace win32::detail {

// A waitable kernel object. State changes are announced with notifyStateChanged() so
// that waiters look again; objects whose state the stand-in cannot be told about
// (processes) are polled.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Whether a wait on this object would be satisfied now.
    virtual bool isSignaled() = 0;
    // Called once a wait was satisfied by this object (a mutex takes ownership here).
    // Returns WAIT_OBJECT_0 or WAIT_ABANDONED, or WAIT_TIMEOUT when another waiter took
    // the object in between (the wait goes on).
    virtual DWORD acquire() { return WAIT_OBJECT_0; }
    // True when the state can change without notifyStateChanged().
    virtual bool needsPolling() const { return false; }
};

HANDLE insertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);
// The objects behind `count` handles; false (with the last error set) when one is not a
// handle.
bool lookupHandles(DWORD count, const HANDLE* handles,
                   std::vector<std::shared_ptr<KernelObject>>& objects);
void notifyStateChanged();

// Extra condition a waiter may add (a thread's message queue): checked with the objects.
using WaitPredicate = bool (*)(void* context);

// Waits for one (or all) of the objects, up to `milliseconds`. Returns WAIT_OBJECT_0 + i,
// WAIT_ABANDONED + i, WAIT_OBJECT_0 + count when `extra` became true, or WAIT_TIMEOUT.
DWORD waitForObjects(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll,
                     DWORD milliseconds, WaitPredicate extra = nullptr,
                     void* extraContext = nullptr);

}  // namespace win32::detail
