/*
 * Turns Win32 monitor and cursor queries into Qt types and copies desktop pixels through GDI.
 * screenAreasAt and primaryScreenAreas both pick a monitor handle and pass it to areasOf, which
 * reads that monitor's full and work rectangles. grabDesktop checks the requested size and edges
 * first. It then blits the screen into a DIB section selected into a memory DC and deep-copies
 * those bits into a QImage. Every GDI object it made is released before it returns.
 */
#include "roomweb/core/screenareas.h"

#include <windows.h>

#include <QImage>
#include <climits>

namespace lumo {

namespace {

// RECT right and bottom are exclusive, but QRect's two-corner form is inclusive, so one is taken
// off. For example, {0,0,1920,1080} becomes (0,0)–(1919,1079), width 1920.
QRect toRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

ScreenAreas areasOf(HMONITOR monitor) {
    MONITORINFO info{};
    // GetMonitorInfoW needs cbSize set before the call to know which structure it fills.
    info.cbSize = sizeof info;
    // A null handle or a failed query gives default ScreenAreas, whose rectangles are empty.
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return {};
    return {toRect(info.rcMonitor), toRect(info.rcWork)};
}

}  // namespace

QPoint cursorPosition() {
    // Starting at the origin means a failed GetCursorPos answers (0,0).
    POINT point{0, 0};
    GetCursorPos(&point);
    return QPoint(point.x, point.y);
}

ScreenAreas screenAreasAt(const QPoint& point) {
    // With MONITOR_DEFAULTTONEAREST, a point off every screen still gets the closest monitor.
    return areasOf(MonitorFromPoint(POINT{point.x(), point.y()}, MONITOR_DEFAULTTONEAREST));
}

ScreenAreas primaryScreenAreas() {
    return areasOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

// Copies the screen into a top-down 32-bit section, whose rows are QImage's RGB32 rows.
QPixmap grabDesktop(int x, int y, int width, int height) {
    constexpr int kMaxSide = 32767;
    // The checks are done in qint64 so they cannot overflow. Two sides of 32767 each fit, but
    // together they make about 1.07e9 pixels, which is over kMaxPicturePixels (134,217,728), so
    // the grab is refused.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        qint64(width) * height > kMaxPicturePixels || qint64(x) + width - 1 > INT_MAX ||
        qint64(y) + height - 1 > INT_MAX)
        return QPixmap();
    const QRect area(x, y, width, height);
    HDC screen = GetDC(nullptr);
    if (!screen)
        return QPixmap();
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = area.width();
    // A negative height makes the section top-down, so row 0 is the screen's top row, as QImage
    // expects.
    info.bmiHeader.biHeight = -area.height();
    info.bmiHeader.biPlanes = 1;
    // At 32 bits per pixel, a row is width*4 bytes with no padding, which matches the stride
    // handed to QImage.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // Without a memory DC no section is made, so the image stays null.
    HBITMAP bitmap =
        memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    QImage image;
    if (bitmap && bits) {
        // The section must be selected into the memory DC for BitBlt to write into it. The
        // previous object is kept so it can be put back.
        HGDIOBJ before = SelectObject(memory, bitmap);
        // CAPTUREBLT makes the copy include layered windows.
        if (BitBlt(memory, 0, 0, area.width(), area.height(), screen, area.x(), area.y(),
                   SRCCOPY | CAPTUREBLT)) {
            // This QImage only wraps the section's memory, so copy() takes its own pixels before
            // the section is deleted.
            image = QImage(static_cast<const uchar*>(bits), area.width(), area.height(),
                           area.width() * 4, QImage::Format_RGB32)
                        .copy();
        }
        SelectObject(memory, before);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // If any step failed, the image is still null and the pixmap comes out null.
    return QPixmap::fromImage(image);
}

}  // namespace lumo
