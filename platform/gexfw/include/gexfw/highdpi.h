// The UI framework's high-DPI helpers: whether scaling is on and a widget's factor.
#pragma once

#include <QtGlobal>

class QWidget;

class GEXHighDpi {
public:
    static bool isActive();
    // The scaling factor of the screen the widget is on (1.0 when scaling is off).
    static qreal factor(QWidget* widget);
};
