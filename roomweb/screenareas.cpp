/*
 * Wraps the Win32 cursor and monitor queries in Qt points and rectangles.
 */
#include "roomweb/screenareas.h"

#include <windows.h>

namespace lumo {

namespace {

QRect toRect(const RECT& r) {
    // RECT's right and bottom are exclusive, QRect's corner points inclusive: RECT 0,0,1920,1080
    // becomes 1920×1080 at 0,0.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace

QPoint cursorPosition() {
    POINT point{0, 0};
    // A failed query leaves 0,0.
    GetCursorPos(&point);
    return QPoint(point.x, point.y);
}

ScreenAreas screenAreasAt(const QPoint& point) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromPoint(POINT{point.x(), point.y()}, MONITOR_DEFAULTTONEAREST);
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return {};
    return {toRect(info.rcMonitor), toRect(info.rcWork)};
}

}  // namespace lumo
