// The desktop window, a window's root, the monitors' enumeration and their display modes,
// over the monitors a test set (geometry.cpp) and the window table.
#include <algorithm>
#include <cstring>
#include <vector>

#include "window_internal.h"

using namespace win32::detail;

namespace {

// No window of the table has it: their handles start higher.
HWND const kDesktopWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000));

HMONITOR monitorHandle(size_t index) {
    // Index plus one, so that the first monitor's handle is not null: index 0 gives 1.
    return reinterpret_cast<HMONITOR>(index + 1);
}

int64_t overlap(const RECT& a, const RECT& b) {
    // The area where the two rectangles meet, in 64 bits. (0,0,100,100) and (50,50,200,200) give
    // 2500; rectangles that only touch, or do not meet at all, give 0.
    const int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

extern "C" {

HWND GetDesktopWindow() {
    return kDesktopWindow;
}

HWND GetAncestor(HWND window, UINT flags) {
    // Only GA_ROOT is answered; every other flag gives null.
    if (flags != GA_ROOT)
        return nullptr;
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Window* w = lockedWindow(r, window);
    // Climbs parents until a window has no parent or a message-only one. The bound of 64 ends the
    // walk on a cycle; a deeper chain or a missing window gives null.
    for (int depth = 0; w && depth < 64; ++depth) {
        if (!w->parent || w->parent == HWND_MESSAGE)
            return w->handle;
        w = lockedWindow(r, w->parent);
    }
    return nullptr;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    const std::vector<win32::testing::Monitor> monitors = currentMonitors();
    // The desktop window gets the first monitor whatever the flags are, and null when no monitor
    // is set.
    if (window == kDesktopWindow)
        return monitors.empty() ? nullptr : monitorHandle(0);
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return nullptr;
    size_t best = 0;
    int64_t bestOverlap = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t o = overlap(rect, monitors[i].area);
        // The strict comparison keeps the earliest monitor when two overlap equally.
        if (o > bestOverlap) {
            best = i;
            bestOverlap = o;
        }
    }
    if (bestOverlap > 0)
        return monitorHandle(best);
    // With no overlap the rectangle's centre decides, using the caller's flags: (10,10,30,50) asks
    // about (20,30).
    const POINT centre{rect.left + (rect.right - rect.left) / 2,
                       rect.top + (rect.bottom - rect.top) / 2};
    return MonitorFromPoint(centre, flags);
}

BOOL EnumDisplayMonitors(HDC, LPCRECT, MONITORENUMPROC callback, LPARAM data) {
    if (!callback)
        return FALSE;
    // The callback runs without the lock: it may ask about the monitors.
    std::vector<win32::testing::Monitor> monitors = currentMonitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        // The callback receives the area from the local copy. Returning FALSE from it ends the
        // walk, and the whole call then answers FALSE.
        if (!callback(monitorHandle(i), nullptr, &monitors[i].area, data))
            return FALSE;
    }
    return TRUE;
}

BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNum, DEVMODEW* devMode) {
    // Only the current mode is known; any other mode number answers FALSE.
    if (!devMode || modeNum != ENUM_CURRENT_SETTINGS)
        return FALSE;
    const std::vector<win32::testing::Monitor> monitors = currentMonitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const std::wstring name = monitorDeviceName(i);
        // A null device name matches the first monitor.
        if (deviceName && std::wcscmp(deviceName, name.c_str()) != 0)
            continue;
        const win32::testing::Monitor& m = monitors[i];
        name.copy(devMode->dmDeviceName, CCHDEVICENAME);
        // A mode size of zero falls back to the area: with modeWidth 0 and an area from 0 to 1920,
        // the width is 1920.
        devMode->dmPelsWidth =
            static_cast<DWORD>(m.modeWidth ? m.modeWidth : m.area.right - m.area.left);
        devMode->dmPelsHeight =
            static_cast<DWORD>(m.modeHeight ? m.modeHeight : m.area.bottom - m.area.top);
        return TRUE;
    }
    return FALSE;
}

}  // extern "C"
