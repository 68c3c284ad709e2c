// The UI framework's high-DPI helpers: whether scaling is on and a widget's factor.
#pragma once

#include <windows.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

class QWidget;

class GEXHighDpi {
public:
    static bool isActive();
    // The scaling factor of the screen the widget is on (1.0 when scaling is off).
    static qreal factor(QWidget* widget);
    // A rectangle of device-independent pixels in the pixels of the screen (the same
    // rectangle when scaling is off).
    static QRect toNativePixels(const QRect& rect, QWidget* widget = nullptr);
    // A point of device-independent pixels in the pixels of the screen.
    static QPoint toNativePixels(const QPoint& point, QWidget* widget = nullptr);
    // A rectangle of the screen's pixels in device-independent pixels (the same rectangle
    // when scaling is off).
    static QRect fromNativePixels(const QRect& rect, QWidget* widget = nullptr);
    // A size of device-independent pixels in the pixels of the screen that `window` is
    // on (the same size when scaling is off).
    static QSize toNativePixels2(const QSize& size, HWND window);
};
