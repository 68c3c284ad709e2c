// Where the mouse pointer is and the screens around it, for windows placed at the
// pointer. Screen pixels, GUI thread.
#pragma once

#include <QPoint>
#include <QRect>

namespace lumo {

struct ScreenAreas {
    QRect screen;     // the whole screen
    QRect available;  // the screen less the task bar and docked bars
};

QPoint cursorPosition();
// The screen that holds `point`, or the nearest one; empty rectangles without a screen.
ScreenAreas screenAreasAt(const QPoint& point);

}  // namespace lumo
