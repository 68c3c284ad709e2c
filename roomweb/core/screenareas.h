// Where the mouse pointer is and the screens around it, for windows placed at the
// pointer, and pictures of what the screens show. Screen pixels, GUI thread.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>

namespace lumo {

struct ScreenAreas {
    QRect screen;     // the whole screen
    QRect available;  // the screen less the task bar and docked bars
};

// The most pixels a picture of the desktop has (beyond any desktop); larger pictures are
// not made or read.
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 27;

QPoint cursorPosition();
// The screen that holds `point`, or the nearest one; empty rectangles without a screen.
ScreenAreas screenAreasAt(const QPoint& point);
// The primary screen's, whose top-left corner is the origin of the screen coordinates;
// empty rectangles without a screen.
ScreenAreas primaryScreenAreas();
// What the desktop shows over the area at (x, y) of width x height (parts beyond every
// screen come out black). A null picture for an empty area, an area wider or taller than
// 32767 pixels or of more than kMaxPicturePixels (pages name these numbers),
// an area whose edges do not fit in an int, or when the screen cannot be read.
QPixmap grabDesktop(int x, int y, int width, int height);

}  // namespace lumo
