// Window geometry, parents, visibility and focus; key state and system metrics as tests
// set them.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "handles.h"
#include "platform/recorder.h"
#include "resets.h"
#include "win32/testing.h"
#include "window_internal.h"

using namespace win32::detail;

namespace win32::detail {

// Milliseconds that tests have added through advanceTickCount. It is atomic so it can be read and
// advanced without the registry's lock.
std::atomic<uint64_t>& tickOffset() {
    static std::atomic<uint64_t> offset{0};
    return offset;
}

}  // namespace win32::detail

namespace {

// Major version in the low byte and minor in the next, packed as setWindowsVersion packs them:
// 0x000A is major 10, minor 0.
constexpr DWORD kDefaultVersion = 0x000A;  // 10.0

// One 1920x1080 monitor whose work area leaves out the bottom 40 rows.
std::vector<win32::testing::Monitor> defaultMonitors() {
    return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
}

// Guarded by the window registry's mutex, but for the recorder, which has its own.
struct GeometryState {
    // System metric values by index; any index never set reads as 0 in GetSystemMetrics.
    std::map<int, int> metrics;
    // Key down flags by virtual key; a missing key or false reads as up.
    std::map<int, bool> keys;
    platform::Recorder<win32::testing::WindowPosCall> posCalls;
    platform::Recorder<win32::testing::OwnerChange> ownerChanges;
    platform::Recorder<win32::testing::FlashCall> flashCalls;
    // Owners given by GWL_HWNDPARENT, by any handle.
    std::map<HWND, LONG> owners;
    HWND focus = nullptr;
    HWND foreground = nullptr;
    std::vector<HWND> stacking;  // top-level windows, the top-most first
    DWORD version = kDefaultVersion;
    POINT cursor{0, 0};
    std::vector<win32::testing::Monitor> monitors = defaultMonitors();
};

// Allocated once and never deleted, so the state outlives every caller.
GeometryState& geometry() {
    static auto* g = new GeometryState;
    return *g;
}

// The window that a member of the state names while it lives; a destroyed one is
// forgotten.
HWND liveWindowOf(HWND GeometryState::*member) {
    // Checks the stored handle under the registry's lock and clears it when that window no longer
    // exists, so a destroyed window is never returned, and later calls see null as well.
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    HWND& window = geometry().*member;
    if (window && !lockedWindow(r, window))
        window = nullptr;
    return window;
}

// Null and HWND_MESSAGE both count as no parent, so every walk up the parents stops at either one.
bool isRealParent(HWND parent) {
    return parent && parent != HWND_MESSAGE;
}

// What an observer of a window is told about: its rectangle, visibility and state.
struct WindowLook {
    LONG left, top, width, height;
    bool visible, iconic, zoomed;
    bool operator==(const WindowLook& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height &&
               visible == o.visible && iconic == o.iconic && zoomed == o.zoomed;
    }
};

// Snapshot compared before and after a change, so the observer is called only when something it
// can see actually moved.
WindowLook lookOf(const Window& w) {
    return {w.left, w.top, w.width, w.height, (w.style & WS_VISIBLE) != 0, w.iconic, w.zoomed};
}

// Called without the registry's lock: the observer asks about the window.
void tell(const std::shared_ptr<std::function<void()>>& observer) {
    // Skips both a missing pointer and an empty function.
    if (observer && *observer)
        (*observer)();
}

// The screen position of the window's origin, following its parents.
POINT lockedOrigin(WindowRegistry& r, const Window& w) {
    // Adds each ancestor's left and top to the window's own. Example: a child at (10, 5) inside a
    // top-level parent at (100, 200) has origin (110, 205). The walk stops after 64 ancestors, so
    // a parent cycle cannot loop forever, and a missing ancestor ends it with the offsets gathered
    // so far.
    POINT p{w.left, w.top};
    HWND parent = w.parent;
    for (int depth = 0; isRealParent(parent) && depth < 64; ++depth) {
        Window* pw = lockedWindow(r, parent);
        if (!pw)
            break;
        p.x += pw->left;
        p.y += pw->top;
        parent = pw->parent;
    }
    return p;
}

// A live window that is shown and not minimised and covers the point of the screen.
const Window* lockedHit(WindowRegistry& r, HWND handle, POINT point) {
    // Looks in the registry map directly and checks destroying itself. Only this window's own
    // visibility and minimised state count; its parents are not checked.
    auto it = r.windows.find(reinterpret_cast<uintptr_t>(handle));
    if (it == r.windows.end())
        return nullptr;
    const Window& w = *it->second;
    if (w.destroying || !(w.style & WS_VISIBLE) || w.iconic)
        return nullptr;
    const POINT origin = lockedOrigin(r, w);
    const bool inside = point.x >= origin.x && point.x < origin.x + w.width &&
                        point.y >= origin.y && point.y < origin.y + w.height;
    return inside ? &w : nullptr;
}

// The last-made child of `parent` at the point, and in it its own, down to the deepest.
HWND lockedDeepestAt(WindowRegistry& r, HWND parent, POINT point) {
    // Each level scans every window and keeps the last match in the registry's key order, then
    // descends into it. At most 64 levels are walked. When no child covers the point, `parent`
    // itself is returned.
    for (int depth = 0; depth < 64; ++depth) {
        HWND found = nullptr;
        for (const auto& entry : r.windows) {
            if (entry.second->parent == parent && lockedHit(r, entry.second->handle, point))
                found = entry.second->handle;
        }
        if (!found)
            break;
        parent = found;
    }
    return parent;
}

// Depth-first and recursive: each child is followed at once by its own descendants. A window that
// is being destroyed is skipped along with its whole subtree.
void lockedChildren(WindowRegistry& r, HWND parent, std::vector<HWND>& out) {
    for (auto& entry : r.windows) {
        const Window& w = *entry.second;
        if (!w.destroying && w.parent == parent) {
            out.push_back(w.handle);
            lockedChildren(r, w.handle, out);
        }
    }
}

}  // namespace

extern "C" {

HWND GetParent(HWND window) {
    // A message-only parent is reported as no parent.
    return withWindow(window, HWND(nullptr), [](WindowRegistry&, Window& w) {
        return isRealParent(w.parent) ? w.parent : nullptr;
    });
}

HWND SetParent(HWND child, HWND newParent) {
    // Walks up from the new parent. Meeting `child` on the way means the move would create a
    // cycle, so it is refused. An unknown window in the chain also fails, but without setting an
    // error. A null or HWND_MESSAGE new parent skips the walk entirely.
    return withWindow(child, HWND(nullptr), [&](WindowRegistry& r, Window& w) -> HWND {
        // A window cannot become a child of itself or of one of its descendants.
        for (HWND p = newParent; isRealParent(p);) {
            Window* pw = lockedWindow(r, p);
            if (!pw)
                return nullptr;
            if (p == child) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            p = pw->parent;
        }
        const HWND previous = w.parent;
        w.parent = newParent;
        // Returns the previous real parent; null if it had none or was message-only.
        return isRealParent(previous) ? previous : nullptr;
    });
}

// Partly emulated: GWL_STYLE and GWL_EXSTYLE only.
LONG GetWindowLongW(HWND window, int index) {
    // Any other index fails with ERROR_INVALID_INDEX and returns 0.
    return withWindow(window, LONG(0), [&](WindowRegistry&, Window& w) -> LONG {
        if (index == GWL_STYLE)
            return static_cast<LONG>(w.style);
        if (index == GWL_EXSTYLE)
            return static_cast<LONG>(w.exStyle);
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    });
}

// Partly emulated: GWL_STYLE, GWL_EXSTYLE and GWL_HWNDPARENT (kept and recorded; no
// window is moved into another's z-order).
LONG SetWindowLongW(HWND window, int index, LONG value) {
    // Handled before withWindow, so the owner is recorded and stored even for a handle that names
    // no window. The previous owner is returned, 0 on the first call for that handle because the
    // map value starts at 0. The recorder is written before the registry lock is taken because it
    // has its own mutex.
    if (index == GWL_HWNDPARENT) {
        geometry().ownerChanges.record({window, value});
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        LONG& owner = geometry().owners[window];
        return std::exchange(owner, value);
    }
    return withWindow(window, LONG(0), [&](WindowRegistry&, Window& w) -> LONG {
        DWORD* field = index == GWL_STYLE ? &w.style : index == GWL_EXSTYLE ? &w.exStyle : nullptr;
        if (!field) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        const LONG previous = static_cast<LONG>(*field);
        *field = static_cast<DWORD>(value);
        return previous;
    });
}

// Partly emulated: the insert-after window and the z-order are ignored.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // Every call is recorded with the current tick count, including calls for unknown windows and
    // calls that change nothing.
    geometry().posCalls.record({window, insertAfter, x, y, cx, cy, flags, GetTickCount()});
    std::shared_ptr<std::function<void()>> observer;
    // The observer is only captured inside the lock and is called afterwards through tell, because
    // it may call back into these functions.
    const BOOL done = withWindow(window, BOOL(FALSE), [&](WindowRegistry&, Window& w) {
        const WindowLook before = lookOf(w);
        if (!(flags & SWP_NOMOVE)) {
            w.left = x;
            w.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            // Negative sizes are clamped to 0.
            w.width = cx < 0 ? 0 : cx;
            w.height = cy < 0 ? 0 : cy;
        }
        if (flags & SWP_SHOWWINDOW)
            w.style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW)
            w.style &= ~WS_VISIBLE;
        if (!(lookOf(w) == before))
            observer = w.observer;
        return BOOL(TRUE);
    });
    tell(observer);
    return done;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    // The repaint flag is ignored; the move goes through SetWindowPos, so it is also recorded
    // there.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect)
        return FALSE;
    return withWindow(window, BOOL(FALSE), [&](WindowRegistry& r, Window& w) {
        // Screen coordinates: the origin comes from walking the parents, and the far corner is
        // that origin plus the width and height.
        const POINT origin = lockedOrigin(r, w);
        *rect = {origin.x, origin.y, origin.x + w.width, origin.y + w.height};
        return BOOL(TRUE);
    });
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!rect)
        return FALSE;
    return withWindow(window, BOOL(FALSE), [&](WindowRegistry&, Window& w) {
        *rect = {0, 0, w.width, w.height};
        return BOOL(TRUE);
    });
}

// Moves the point by the window's screen origin, `sign` times.
static BOOL offsetPoint(HWND window, LPPOINT point, int sign) {
    if (!point)
        return FALSE;
    return withWindow(window, BOOL(FALSE), [&](WindowRegistry& r, Window& w) {
        const POINT origin = lockedOrigin(r, w);
        point->x += sign * origin.x;
        point->y += sign * origin.y;
        return BOOL(TRUE);
    });
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    return offsetPoint(window, point, -1);
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    return offsetPoint(window, point, 1);
}

BOOL IsWindowVisible(HWND window) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Visible only when the window and all its parents are.
    for (HWND h = window; isRealParent(h);) {
        Window* w = lockedWindow(r, h);
        if (!w || !(w->style & WS_VISIBLE))
            return FALSE;
        h = w->parent;
    }
    return window ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    return withWindow(window, BOOL(FALSE),
                      [](WindowRegistry&, Window& w) { return BOOL(w.iconic); });
}

BOOL IsZoomed(HWND window) {
    return withWindow(window, BOOL(FALSE),
                      [](WindowRegistry&, Window& w) { return BOOL(w.zoomed); });
}

BOOL ShowWindow(HWND window, int command) {
    std::shared_ptr<std::function<void()>> observer;
    // Returns whether the window was visible before the command, not after it.
    const BOOL wasVisible = withWindow(window, BOOL(FALSE), [&](WindowRegistry&, Window& w) {
        const WindowLook before = lookOf(w);
        const BOOL was = (w.style & WS_VISIBLE) ? TRUE : FALSE;
        switch (command) {
            case SW_HIDE:
                w.style &= ~WS_VISIBLE;
                break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
                w.iconic = true;
                w.zoomed = false;
                break;
            case SW_MAXIMIZE:
                w.iconic = false;
                w.zoomed = true;
                break;
            case SW_RESTORE:
            case SW_SHOWNORMAL:
                w.iconic = false;
                w.zoomed = false;
                break;
            default:
                break;
        }
        // Every command except SW_HIDE shows the window, including commands the switch ignores.
        if (command != SW_HIDE)
            w.style |= WS_VISIBLE;
        if (!(lookOf(w) == before))
            observer = w.observer;
        return was;
    });
    tell(observer);
    return wasVisible;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
    if (!callback)
        return FALSE;
    std::vector<HWND> children;
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        // The parent must exist; its descendants are gathered in depth-first order while the lock
        // is held.
        if (!lockedWindow(r, parent))
            return FALSE;
        lockedChildren(r, parent, children);
    }
    // The callback runs without the lock: it may ask about the windows it is given.
    for (HWND child : children) {
        // IsWindow checks each child again, so one destroyed by an earlier callback is skipped. A
        // callback returning FALSE stops the walk, yet the function still returns TRUE.
        if (IsWindow(child) && !callback(child, param))
            break;
    }
    return TRUE;
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount) {
    if (!className || maxCount <= 0)
        return 0;
    return withWindow(window, 0, [&](WindowRegistry&, Window& w) {
        // Leaves room for the terminator: maxCount 4 with class "Button" copies "But" and returns
        // 3.
        const size_t n = std::min(w.className.size(), static_cast<size_t>(maxCount - 1));
        w.className.copy(className, n);
        className[n] = L'\0';
        return static_cast<int>(n);
    });
}

HWND GetFocus() {
    return liveWindowOf(&GeometryState::focus);
}

HWND SetFocus(HWND window) {
    WindowRegistry& r = windowRegistry();
    GeometryState& g = geometry();
    HWND previous = nullptr;
    {
        // First phase under the lock: reject an unknown target, forget a destroyed focus window,
        // and do nothing when the focus is already on the target.
        std::lock_guard<std::mutex> lock(r.mutex);
        if (window && !lockedWindow(r, window))
            return nullptr;
        if (g.focus && !lockedWindow(r, g.focus))
            g.focus = nullptr;
        previous = g.focus;
        if (previous == window)
            return previous;
    }
    // The messages go out without the lock: their handlers may move the focus again.
    if (previous)
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // If a WM_KILLFOCUS handler moved the focus elsewhere, that change wins and this call
        // returns without setting the focus.
        if (g.focus != previous)
            return previous;
        // The target may have been destroyed during the kill-focus handler; then the focus becomes
        // null and WM_SETFOCUS is not sent.
        g.focus = window && lockedWindow(r, window) ? window : nullptr;
        if (!g.focus)
            return previous;
    }
    SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetForegroundWindow() {
    return liveWindowOf(&GeometryState::foreground);
}

BOOL SetForegroundWindow(HWND window) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Only stores the window; no activation messages are sent.
    if (!lockedWindow(r, window))
        return FALSE;
    geometry().foreground = window;
    return TRUE;
}

BOOL FlashWindowEx(PFLASHWINFO info) {
    if (!info)
        return FALSE;
    // Records the request and returns FALSE every time.
    geometry().flashCalls.record({info->hwnd, info->dwFlags, info->uCount, info->dwTimeout});
    return FALSE;
}

BOOL BringWindowToTop(HWND window) {
    // Goes through SetWindowPos, so the call is recorded with HWND_TOP, though the stacking order
    // itself does not change.
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HWND WindowFromPoint(POINT point) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Windows set by the test come first, then any top-level window not in that list, in reverse
    // registry key order. Listed windows that are children, hidden or gone are skipped by the
    // checks below.
    std::vector<HWND> order = geometry().stacking;
    for (auto it = r.windows.rbegin(); it != r.windows.rend(); ++it) {
        const Window& w = *it->second;
        if (!w.parent && std::find(order.begin(), order.end(), w.handle) == order.end())
            order.push_back(w.handle);
    }
    for (HWND top : order) {
        const Window* w = lockedHit(r, top, point);
        if (w && !w->parent)
            return lockedDeepestAt(r, top, point);
    }
    return nullptr;
}

int GetSystemMetrics(int index) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = geometry().metrics.find(index);
    return it == geometry().metrics.end() ? 0 : it->second;
}

SHORT GetAsyncKeyState(int key) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = geometry().keys.find(key);
    // Only the top bit is reported for a pressed key; the low bit is never set.
    return it != geometry().keys.end() && it->second ? static_cast<SHORT>(0x8000) : 0;
}

DWORD GetVersion() {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return geometry().version;
}

// Partly emulated: SPI_GETWORKAREA only.
BOOL SystemParametersInfoW(UINT action, UINT, PVOID param, UINT) {
    // Reports the first monitor's work area; with no monitors set, the call fails.
    if (action != SPI_GETWORKAREA || !param)
        return FALSE;
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::vector<win32::testing::Monitor>& monitors = geometry().monitors;
    if (monitors.empty())
        return FALSE;
    *static_cast<RECT*>(param) = monitors.front().work;
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point)
        return FALSE;
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    *point = geometry().cursor;
    return TRUE;
}

// A monitor's handle is its place in the list plus one.
HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::vector<win32::testing::Monitor>& monitors = geometry().monitors;
    size_t nearest = 0;
    // In 64 bits and squared in double: points and edges may lie anywhere in int.
    double nearestDistance = -1;
    // Distance from the point to each rectangle, with the right and bottom edges exclusive.
    // Example: area {0,0,1920,1080} and point (2000, 50) give dx = 2000 - 1920 + 1 = 81 and dy =
    // 0, so distance 6561. A point inside gives 0. The strict < keeps the earlier monitor on a
    // tie.
    for (size_t i = 0; i < monitors.size(); ++i) {
        const RECT& a = monitors[i].area;
        const int64_t dx = point.x < a.left     ? int64_t(a.left) - point.x
                           : point.x >= a.right ? int64_t(point.x) - a.right + 1
                                                : 0;
        const int64_t dy = point.y < a.top       ? int64_t(a.top) - point.y
                           : point.y >= a.bottom ? int64_t(point.y) - a.bottom + 1
                                                 : 0;
        const double distance = double(dx) * double(dx) + double(dy) * double(dy);
        if (nearestDistance < 0 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    // With no monitors every flag gives null. A point outside every monitor gives null for
    // MONITOR_DEFAULTTONULL, the first monitor for MONITOR_DEFAULTTOPRIMARY, and the nearest one
    // otherwise.
    if (nearestDistance < 0 || (nearestDistance > 0 && flags == MONITOR_DEFAULTTONULL))
        return nullptr;
    if (nearestDistance > 0 && flags == MONITOR_DEFAULTTOPRIMARY)
        nearest = 0;
    return reinterpret_cast<HMONITOR>(nearest + 1);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    if (!info || info->cbSize < sizeof(MONITORINFO))
        return FALSE;
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::vector<win32::testing::Monitor>& monitors = geometry().monitors;
    // Handles are place plus one, so 0 and anything past the list size are refused.
    const uintptr_t index = reinterpret_cast<uintptr_t>(monitor);
    if (index == 0 || index > monitors.size())
        return FALSE;
    info->rcMonitor = monitors[index - 1].area;
    info->rcWork = monitors[index - 1].work;
    // The first monitor in the list is the primary one.
    info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    // The device name is written only when the caller's structure is large enough for the extended
    // form; index 0 gives "\\.\DISPLAY1".
    if (info->cbSize >= sizeof(MONITORINFOEXW))
        monitorDeviceName(index - 1).copy(static_cast<MONITORINFOEXW*>(info)->szDevice,
                                          CCHDEVICENAME);
    return TRUE;
}

}  // extern "C"

namespace win32::testing {

void setWindowsVersion(int major, int minor) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Each part is masked to 8 bits: (10, 0) gives 0x000A and (6, 1) gives 0x0106.
    geometry().version = static_cast<DWORD>((major & 0xFF) | ((minor & 0xFF) << 8));
}

void advanceTickCount(DWORD milliseconds) {
    tickOffset() += milliseconds;
    notifyStateChanged();  // timed waits look at the clock again
}

void setKeyDown(int key, bool down) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    geometry().keys[key] = down;
}

void setSystemMetric(int index, int value) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    geometry().metrics[index] = value;
}

std::vector<WindowPosCall> windowPosCalls() {
    return geometry().posCalls.calls();
}

void clearWindowPosCalls() {
    geometry().posCalls.clear();
}

std::vector<OwnerChange> ownerChanges() {
    return geometry().ownerChanges.calls();
}

std::vector<FlashCall> flashCalls() {
    return geometry().flashCalls.calls();
}

void setCursorPos(int x, int y) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    geometry().cursor = POINT{x, y};
}

void setStackingOrder(const std::vector<HWND>& topFirst) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    geometry().stacking = topFirst;
}

void setWindowObserver(HWND window, std::function<void()> observer) {
    // An empty function is stored as a null pointer, which tell skips. The shared pointer lets
    // SetWindowPos and ShowWindow keep a copy to call outside the lock even if it is replaced
    // meanwhile.
    auto shared = observer ? std::make_shared<std::function<void()>>(std::move(observer))
                           : std::shared_ptr<std::function<void()>>();
    withWindow(window, false, [&](WindowRegistry&, Window& w) {
        w.observer = std::move(shared);
        return true;
    });
}

void setMonitors(const std::vector<Monitor>& monitors) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    geometry().monitors = monitors;
}

}  // namespace win32::testing

namespace win32::detail {

std::vector<win32::testing::Monitor> currentMonitors() {
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return geometry().monitors;
}

std::wstring monitorDeviceName(size_t index) {
    // The explicit trailing L'\0' becomes part of the string, so copying it into szDevice also
    // copies the terminator.
    return L"\\\\.\\DISPLAY" + std::to_wstring(index + 1) + L'\0';
}

void resetGeometry() {
    GeometryState& g = geometry();
    // The recorders are reset before the registry lock is taken because each has its own mutex.
    // Windows themselves are untouched; only focus, foreground and the test-set state go back to
    // their defaults.
    g.posCalls.reset();
    g.ownerChanges.reset();
    g.flashCalls.reset();
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    g.owners.clear();
    g.keys.clear();
    g.metrics.clear();
    g.version = kDefaultVersion;
    g.focus = nullptr;
    g.stacking.clear();
    g.cursor = POINT{0, 0};
    g.monitors = defaultMonitors();
    g.foreground = nullptr;
}

}  // namespace win32::detail
