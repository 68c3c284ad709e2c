/*
 * Reads the screen areas, cursor and window rectangles in native pixels and turns them into
 * logical ones through the framework's high-DPI helpers, without a widget. The detail-log flag is
 * an atomic, so any thread may read or set it.
 */
#include "roomweb/desktop/edu/dsscreen.h"

#include <QWidget>
#include <atomic>

#include "gexfw/highdpi.h"
#include "roomweb/core/screenareas.h"

namespace {

std::atomic<bool> g_detailLog{false};

QRect logical(const QRect& native) {
    // A null rectangle is passed through unconverted, so a failed query stays recognisable as
    // null.
    return native.isNull() ? native : GEXHighDpi::fromNativePixels(native);
}

}  // namespace

int dsHwndMetaType() {
    static const int id = qRegisterMetaType<HWND>("HWND");
    return id;
}

QRect dsPrimaryScreen() {
    return logical(lumo::primaryScreenAreas().screen);
}

QRect dsPrimaryWorkArea() {
    return logical(lumo::primaryScreenAreas().available);
}

QRect dsScreenAt(const QPoint& point) {
    return logical(lumo::screenAreasAt(GEXHighDpi::toNativePixels(point)).screen);
}

QPoint dsCursorPos() {
    // The cursor point travels as a 1x1 rectangle because the conversion helper works on
    // rectangles; its top-left is the logical point.
    return logical(QRect(lumo::cursorPosition(), QSize(1, 1))).topLeft();
}

QRect dsWindowRect(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r))
        return QRect();
    // RECT's right and bottom are exclusive and QRect's inclusive: a RECT of 0,0,800,600 becomes a
    // QRect from (0,0) to (799,599), still 800x600.
    return logical(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

HWND dsWindowHandle(QWidget* window) {
    return reinterpret_cast<HWND>(window->winId());
}

bool dsDetailLog() {
    return g_detailLog.load();
}

void setDsDetailLog(bool on) {
    g_detailLog.store(on);
}
