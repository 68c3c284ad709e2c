// Desktop sharing's tests: the usual stand-in client with one 1920 x 1080 primary monitor
// whose work area ends 40 pixels above its bottom (the stand-in's own), the library's
// pictures, and helpers that drive widgets as the system would and render them.
#pragma once

#include <windows.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "client/testing.h"
#include "gexfw/framewindow.h"
#include "roomweb/host/comservice.h"
#include "tests/support/clientfixture.h"
#include "tests/support/standinapp.h"
#include "win32/testing.h"

namespace wt = win32::testing;

// An app that answers the client's channel frame window as the app does.
class ChannelFrameApp final : public StandInApp {
public:
    GexFrameWindow* channelFrameWindow() const override {
        auto window =
            getServiceInterface<ILumoChannelWindow>(::getComRoot(), lumo::service::kChannelService);
        return window ? window->getChannelFrameWindow() : nullptr;
    }
};

class EduTest : public ClientTest {
protected:
    EduTest() { Q_INIT_RESOURCE(roomweb); }
    ~EduTest() override {
        // Ended shares leave their controllers to the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (HWND h : windows)
            DestroyWindow(h);
    }

    // A shown top-level window of the stand-in at (x, y), w x h pixels.
    HWND makeWindow(int x, int y, int w, int h) {
        HWND hwnd = CreateWindowExW(0, L"STATIC", L"lesson", WS_VISIBLE, x, y, w, h, nullptr,
                                    nullptr, nullptr, nullptr);
        windows.push_back(hwnd);
        return hwnd;
    }
    // The monitors from now on, the first the primary one, and the work areas' notice.
    static void setMonitors(const std::vector<wt::Monitor>& monitors) {
        wt::setMonitors(monitors);
        QMetaObject::invokeMethod(QApplication::desktop(), "workAreaResized", Q_ARG(int, 0));
    }
    static void setScreen(LONG width, LONG height) {
        setMonitors({{{0, 0, width, height}, {0, 0, width, height}}});
    }

    // A mouse event at the global point (the widget's position taken from its geometry).
    static void mouse(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(global - w->geometry().topLeft()), QPointF(global), button,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void press(QWidget* w, const QPoint& global, Qt::MouseButton button = Qt::LeftButton) {
        mouse(w, QEvent::MouseButtonPress, global, button, button);
    }
    static void drag(QWidget* w, const QPoint& global) {
        mouse(w, QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton);
    }
    static void hover(QWidget* w, const QPoint& global) {
        mouse(w, QEvent::MouseMove, global, Qt::NoButton, Qt::NoButton);
    }
    static void release(QWidget* w, const QPoint& global) {
        mouse(w, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
    }

    // What the widget paints over a transparent picture of its size.
    static QImage render(QWidget* w) {
        QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    std::vector<HWND> windows;
};

// Runs the timer's connections as its time-out does.
inline void fire(QTimer* timer) {
    QMetaObject::invokeMethod(timer, "timeout");
}

// The colour's components, unpremultiplied, for comparisons.
inline QColor colourAt(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).toRgb();
}
