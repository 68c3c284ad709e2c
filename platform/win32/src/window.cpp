// Window classes and windows: creation, destruction, texts, the per-window longs and the
// searches by class and name.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cwctype>

#include "window_internal.h"

namespace win32::detail {

namespace {

// Zero means the thread belongs to the real process; a test sets it so that classes and windows
// made on this thread count as another process's.
thread_local DWORD t_processMark = 0;

// The thread's queue lives as long as the thread; its end retires the queue, which
// removes the thread's windows as Windows does when a thread ends. Calls made after that
// (from a later thread-local or a static destructor at exit) find the flag, which has no
// destructor and so outlives the holder, and are answered as a thread without a queue.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder();
};
thread_local QueueHolder t_queue;
thread_local bool t_queueRetired = false;

QueueHolder::~QueueHolder() {
    // Set before retiring, so that any currentQueue call from here on answers null instead of
    // building a fresh queue for a thread that is ending.
    t_queueRetired = true;
    if (queue)
        retireQueue(queue);
}

// Takes a folded name; "static" is the only built-in class, which RegisterClassExW refuses and
// CreateWindowExW serves with DefWindowProcW.
bool isSystemClass(const std::wstring& folded) {
    return folded == L"static";
}

// Classes are keyed by process and folded name, so two processes may register the same name.
WindowClass* lookupClass(WindowRegistry& r, DWORD pid, const std::wstring& folded) {
    auto it = r.classes.find({pid, folded});
    return it == r.classes.end() ? nullptr : &it->second;
}

bool parentMatches(const Window& w, HWND parent) {
    // A null parent matches only top-level windows; any other value, HWND_MESSAGE included, must
    // equal the stored parent.
    if (!parent)
        return w.parent == nullptr;
    return w.parent == parent;
}

}  // namespace

// The caller must hold the registry's mutex; the pointer is good only while it does.
Window* lockedWindow(WindowRegistry& r, HWND handle) {
    auto it = r.windows.find(reinterpret_cast<uintptr_t>(handle));
    if (it == r.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

WindowRegistry& windowRegistry() {
    static auto* r = new WindowRegistry;  // windows may be looked at during exit
    return *r;
}

// The shared pointer keeps the Window alive after its removal from the registry, which
// DestroyWindow relies on once it has erased the entry.
std::shared_ptr<Window> findWindow(HWND handle) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == r.windows.end() ? nullptr : it->second;
}

std::shared_ptr<ThreadQueue> currentQueue() {
    if (t_queueRetired)
        return nullptr;
    // The registry holds only a weak reference, so the thread's holder is the one owner that keeps
    // the queue alive.
    if (!t_queue.queue) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = GetCurrentThreadId();
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.queues[q->threadId] = q;
        t_queue.queue = q;
    }
    // Called on every use, not only on creation, so a queue made before the thread had an event
    // loop gets served once it has one.
    ensurePump(t_queue.queue);
    return t_queue.queue;
}

DWORD threadProcessMark() {
    return t_processMark;
}

void setThreadProcessMark(DWORD pid) {
    t_processMark = pid;
}

DWORD currentProcessId() {
    return t_processMark ? t_processMark : static_cast<DWORD>(getpid());
}

// Folds only ASCII A to Z: "Static" becomes "static", other characters stay as they are.
std::wstring foldCase(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

}  // namespace win32::detail

using namespace win32::detail;

extern "C" {

DWORD GetCurrentThreadId() {
    // Fetched once per thread and then served from the thread-local copy.
    thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // The structure size must match exactly, and the class needs a procedure and a non-empty name.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpfnWndProc || !wc->lpszClassName ||
        !*wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring folded = foldCase(wc->lpszClassName);
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (isSystemClass(folded) || lookupClass(r, currentProcessId(), folded)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass c;
    c.name = wc->lpszClassName;
    c.proc = wc->lpfnWndProc;
    // Atoms are handed out upward from 0xC000 and are not reused after UnregisterClassW.
    c.atom = r.nextAtom++;
    r.classes[{currentProcessId(), folded}] = c;
    return c.atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring folded = foldCase(className);
    const DWORD pid = currentProcessId();
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.classes.find({pid, folded});
    if (it == r.classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Any window of the class in this process blocks removal, including one in the middle of
    // DestroyWindow.
    for (const auto& entry : r.windows) {
        const Window& w = *entry.second;
        if (w.processId == pid && foldCase(w.className) == folded) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    r.classes.erase(it);
    return TRUE;
}

// Partly emulated: no creation messages; extended style, menu and parameter are dropped.
HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE, LPVOID) {
    if (!className) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // A thread whose queue has been retired cannot create windows.
    auto queue = currentQueue();
    if (!queue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::wstring folded = foldCase(className);
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto w = std::make_shared<Window>();
    if (isSystemClass(folded)) {
        w->className = L"Static";
        w->proc = DefWindowProcW;
    } else if (WindowClass* c = lookupClass(r, currentProcessId(), folded)) {
        w->className = c->name;
        w->proc = c->proc;
    } else {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // HWND_MESSAGE is accepted as a parent without being a window; any other parent must still
    // exist.
    if (parent && parent != HWND_MESSAGE && !r.windows.count(reinterpret_cast<uintptr_t>(parent))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    w->handle = reinterpret_cast<HWND>(r.nextHandle);
    // Handles step by 2 from 0x10010 and only grow, so the handle-ordered map lists windows in
    // creation order.
    r.nextHandle += 2;
    w->text = windowName ? windowName : L"";
    w->parent = parent;
    w->style = style;
    // CW_USEDEFAULT places and sizes the window at 0 rather than choosing a default.
    w->left = x == CW_USEDEFAULT ? 0 : x;
    w->top = y == CW_USEDEFAULT ? 0 : y;
    w->width = width == CW_USEDEFAULT ? 0 : width;
    w->height = height == CW_USEDEFAULT ? 0 : height;
    w->threadId = queue->threadId;
    w->processId = currentProcessId();
    w->queue = queue;
    r.windows[reinterpret_cast<uintptr_t>(w->handle)] = w;
    return w->handle;
}

BOOL DestroyWindow(HWND window) {
    auto w = findWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the owning thread may destroy a window.
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        // A second DestroyWindow during the first, for example from the WM_DESTROY handler,
        // returns TRUE without sending WM_DESTROY again.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
    }
    // Sent without the lock, since the procedure may call back into these functions; the window is
    // still found by its handle meanwhile.
    callProcedure(window, WM_DESTROY, 0, 0);
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.windows.erase(reinterpret_cast<uintptr_t>(window));
    }
    // Messages still queued for the handle are dropped after the window has left the registry.
    dropMessagesFor(w->queue, {window});
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return findWindow(window) ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    // WM_CLOSE destroys the window; every message answers 0.
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Window* w = lockedWindow(r, window);
    if (!w)
        return 0;
    // Only user data and the procedure can be read; any other index sets ERROR_INVALID_INDEX and
    // gives 0, as does a missing window.
    switch (index) {
        case GWLP_USERDATA:
            return w->userData;
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Window* found = lockedWindow(r, window);
    if (!found)
        return 0;
    Window& w = *found;
    LONG_PTR previous = 0;
    switch (index) {
        case GWLP_USERDATA:
            previous = w.userData;
            w.userData = value;
            return previous;
        case GWLP_WNDPROC:
            // Another process's procedure cannot be replaced: it would run in that process.
            if (w.processId != currentProcessId() || !value) {
                SetLastError(ERROR_ACCESS_DENIED);
                return 0;
            }
            previous = reinterpret_cast<LONG_PTR>(w.proc);
            w.proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
    auto w = findWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The handle is checked first, so a bad handle sets the error even when the buffer is missing.
    if (!text || maxCount <= 0)
        return 0;
    WindowRegistry& r = windowRegistry();
    // The text is read under the registry's mutex, which SetWindowTextW also takes to write it.
    std::lock_guard<std::mutex> lock(r.mutex);
    // Truncates to leave room for the terminator: "Hello" with maxCount 3 copies "He" and returns
    // 2.
    size_t n = std::min(w->text.size(), static_cast<size_t>(maxCount - 1));
    w->text.copy(text, n);
    text[n] = L'\0';
    return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND window) {
    auto w = findWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<int>(w->text.size());
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    auto w = findWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    w->text = text ? text : L"";
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
    // Both are folded once here; a null class or name matches any window, while an empty name
    // matches only windows with empty text.
    const std::wstring cls = className ? foldCase(className) : std::wstring();
    const std::wstring name = windowName ? foldCase(windowName) : std::wstring();
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // upper_bound resumes just after childAfter in handle order, so repeated calls walk the
    // matches in creation order.
    auto it = childAfter ? r.windows.upper_bound(reinterpret_cast<uintptr_t>(childAfter))
                         : r.windows.begin();
    for (; it != r.windows.end(); ++it) {
        const Window& w = *it->second;
        // Windows being destroyed are skipped, so they are no longer found.
        if (w.destroying || !parentMatches(w, parent))
            continue;
        if (className && foldCase(w.className) != cls)
            continue;
        if (windowName && foldCase(w.text) != name)
            continue;
        return w.handle;
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    auto w = findWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId)
        *processId = w->processId;
    return w->threadId;
}

// Partly emulated: no integrity levels; the call is recorded and allowed.
BOOL ChangeWindowMessageFilter(UINT message, DWORD flag) {
    windowRegistry().filterCalls.record({nullptr, message, flag});
    return TRUE;
}

// Partly emulated: no integrity levels; the call is recorded and allowed.
BOOL ChangeWindowMessageFilterEx(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A bad handle is refused and not recorded.
    if (!lockedWindow(r, window))
        return FALSE;
    r.filterCalls.record({window, message, action});
    return TRUE;
}

}  // extern "C"
