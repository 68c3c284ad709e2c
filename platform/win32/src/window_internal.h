// Windows, classes and per-thread message queues, shared by the window, message and
// testing sources.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/recorder.h"
#include "win32/testing.h"

class QObject;

namespace win32::detail {

struct ThreadQueue;

// A message sent to a window of another thread, waiting in that thread's queue. The
// sender's queue mutex guards `state` and `result`, so that the sender can wait for the
// answer on its own queue and still be woken by messages sent to it meanwhile.
struct SentMessage {
    enum class State { Pending, Done, Failed };

    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // WM_COPYDATA: the sender's data, copied; lParam points at `copy` once delivered.
    std::vector<BYTE> data;
    COPYDATASTRUCT copy{};
    std::shared_ptr<ThreadQueue> sender;
    State state = State::Pending;
    LRESULT result = 0;
};

// One thread's message queue. Shared by the thread and its windows; it outlives the
// thread only as a dead queue that refuses new messages.
struct ThreadQueue {
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t generation = 0;  // counts arrivals, so that filtered waits can wait for news
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    // Last time the thread looked at its queue: a thread that has not for a while is hung.
    std::chrono::steady_clock::time_point lastLook = std::chrono::steady_clock::now();
    // On a thread that runs a Qt event loop: the object whose events serve the queue.
    QObject* pump = nullptr;
    bool pumpPending = false;
};

struct Window {
    HWND handle = nullptr;
    std::wstring className;
    std::wstring text;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    // Relative to the parent's origin (the screen for a top-level window).
    LONG left = 0, top = 0, width = 0, height = 0;
    bool iconic = false;
    bool zoomed = false;
    DWORD threadId = 0;
    DWORD processId = 0;
    bool destroying = false;
    // Told of changes to the rectangle, visibility or state (testing::setWindowObserver).
    std::shared_ptr<std::function<void()>> observer;
    std::shared_ptr<ThreadQueue> queue;
};

struct WindowClass {
    std::wstring name;
    WNDPROC proc = nullptr;
    ATOM atom = 0;
};

// Every window and class of every emulated process, under one mutex. Window procedures
// are never called with it held.
struct WindowRegistry {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<Window>> windows;  // handle order is creation order
    uintptr_t nextHandle = 0x10010;
    std::map<std::pair<DWORD, std::wstring>, WindowClass> classes;  // by process, folded name
    ATOM nextAtom = 0xC000;
    std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;
    platform::Recorder<win32::testing::MessageFilterCall> filterCalls;  // its own lock
};

WindowRegistry& windowRegistry();
// Added to the tick count: tests move time forward.
std::atomic<uint64_t>& tickOffset();
std::shared_ptr<Window> findWindow(HWND handle);
// With the registry's mutex held; sets the last error for a handle that is no window.
Window* lockedWindow(WindowRegistry& r, HWND handle);
// Runs `fn(registry, window)` with the registry's mutex held; `missing` for a handle that
// is no window.
template <typename Result, typename Fn>
Result withWindow(HWND handle, Result missing, Fn fn) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Window* w = lockedWindow(r, handle);
    return w ? fn(r, *w) : missing;
}
// The calling thread's queue, made on first use; served by the Qt event loop once the
// thread has one. Null once the thread's end has retired it.
std::shared_ptr<ThreadQueue> currentQueue();
void ensurePump(const std::shared_ptr<ThreadQueue>& queue);
// The process the calling thread belongs to (a test may mark it as another one's).
DWORD currentProcessId();
// Zero unless a test marked the calling thread.
DWORD threadProcessMark();
void setThreadProcessMark(DWORD pid);
std::wstring foldCase(const std::wstring& text);
// The monitors as a test set them, the primary first.
std::vector<win32::testing::Monitor> currentMonitors();
// The display device name of the index-th monitor ("\\.\DISPLAY1" for the first), with its
// terminator.
std::wstring monitorDeviceName(size_t index);

// Queues a posted message and wakes whoever serves the queue; false on a dead queue.
bool postTo(const std::shared_ptr<ThreadQueue>& queue, const MSG& msg);
// Calls the window's procedure on the calling thread (its owner).
LRESULT callProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Drops what waits in the queue for these windows; pending senders are answered with a
// failure.
void dropMessagesFor(const std::shared_ptr<ThreadQueue>& queue, const std::vector<HWND>& windows);
// Ends a queue whose thread is gone: windows removed, senders answered with a failure.
void retireQueue(const std::shared_ptr<ThreadQueue>& queue);

}  // namespace win32::detail
