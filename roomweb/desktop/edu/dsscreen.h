// What the desktop-sharing widgets share: the screens in logical pixels, the cursor, the
// rectangle of a window, the native handle of a widget and the module's detail-log flag.
// Logical pixels are the framework's device-independent ones; the screens and windows
// are asked for in the screen's pixels and converted without a widget. GUI thread, but
// for the flag.
#pragma once

#include <windows.h>

#include <QMetaType>
#include <QPoint>
#include <QRect>

class QWidget;

Q_DECLARE_OPAQUE_POINTER(HWND)
Q_DECLARE_METATYPE(HWND)

// The id of HWND as a meta-type, registered on the first call (signals carry it).
int dsHwndMetaType();

// The primary screen's rectangle and its work area (the screen less the task bar).
QRect dsPrimaryScreen();
QRect dsPrimaryWorkArea();
// The screen that holds the point, or the nearest one.
QRect dsScreenAt(const QPoint& point);
QPoint dsCursorPos();

// The window's rectangle in logical pixels with Qt's inclusive right and bottom; the null
// rectangle (0, 0, -1, -1 as left, top, right, bottom) when it is no window.
QRect dsWindowRect(HWND window);
// The native window of a widget that is a window.
HWND dsWindowHandle(QWidget* window);

// The process-wide switch of the extra log lines of desktop sharing; off at start.
bool dsDetailLog();
void setDsDetailLog(bool on);
