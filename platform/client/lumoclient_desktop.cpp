// Desktop sharing as a page and its presenter use it: the page object by name as the
// JavaScript binding reaches it, the presenter's windows by their object names and
// classes, as the presenter's mouse reaches them. It links no code of roomweb.
#include "lumoclient_desktop.h"

#include <windows.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <cstdio>

#include "win32/testing.h"

namespace {

// Prints what the page hears, with the seconds since the share began.
class SharingPage : public QObject {
    Q_OBJECT
public:
    // Started right after setShareMode, so since() measures from the share request.
    QElapsedTimer clock;
    // The number of rectangles heard so far, which awaitGeometries waits on.
    int geometries = 0;
    bool started = false;
    bool stopped = false;

public slots:
    // "geomotry" is spelled as in the object's signal; connect resolves the name by that spelling.
    void onGeometry(QVariantList rect) {
        QStringList parts;
        for (const QVariant& v : rect)
            parts << v.toString();
        std::printf("  geomotryChanged([%s]) %s\n", qPrintable(parts.join(QStringLiteral(", "))),
                    qPrintable(since()));
        ++geometries;
    }
    void onStart() {
        std::printf("  start() %s\n", qPrintable(since()));
        started = true;
    }
    void onStop() {
        std::printf("  stop()\n");
        stopped = true;
    }
    void onWindowSelected() { std::printf("  sigWindowSelected()\n"); }

private:
    // qRound rounds half away from zero: 1499 ms prints 1 and 1500 ms prints 2.
    QString since() const {
        return QStringLiteral("about %1 s after the share began")
            .arg(qRound(clock.elapsed() / 1000.0));
    }
};

// Returns the first top-level widget with this object name, or null.
QWidget* topLevel(const char* objectName) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(objectName))
            return w;
    }
    return nullptr;
}

// The local position is the global point minus the widget's geometry top-left. On a widget at (0,
// 0), the global point (400, 300) stays (400, 300). sendEvent delivers it synchronously.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button) {
    QMouseEvent e(type, QPointF(global - w->geometry().topLeft()), QPointF(global), button, button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The presenter clicks the toolbar's window button and then the window at `point`.
bool pickWindowAt(const QPoint& point) {
    // Returns false without the toolbar or its button. After the click, the first visible
    // DsWindowSelector child gets a move and then a left press at the point. Returns false when
    // none is visible.
    QWidget* toolbar = topLevel("OuterToolbar");
    auto* button = toolbar ? toolbar->findChild<QPushButton*>("OuterSensorModeBtn") : nullptr;
    if (!button)
        return false;
    button->click();
    for (QWidget* picker : toolbar->findChildren<QWidget*>()) {
        if (qstrcmp(picker->metaObject()->className(), "DsWindowSelector") == 0 &&
            picker->isVisible()) {
            sendMouse(picker, QEvent::MouseMove, point, Qt::NoButton);
            sendMouse(picker, QEvent::MouseButtonPress, point, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// Serves the event loop until the page heard `count` rectangles in all.
void awaitGeometries(const SharingPage& page, int count) {
    // Gives up after 3000 ms, so the walk goes on even if fewer rectangles came.
    win32::testing::waitUntil([&] { return page.geometries >= count; }, 3000);
}

}  // namespace

void walkDesktop(QObject* lumoRoot) {
    QObject* edu = lumoRoot ? lumoRoot->property("Edu").value<QObject*>() : nullptr;
    QObject* desktop = edu ? edu->property("DsDesktop").value<QObject*>() : nullptr;
    if (!desktop)
        return;
    SharingPage page;
    QObject::connect(desktop, SIGNAL(geomotryChanged(QVariantList)), &page,
                     SLOT(onGeometry(QVariantList)));
    QObject::connect(desktop, SIGNAL(start()), &page, SLOT(onStart()));
    QObject::connect(desktop, SIGNAL(stop()), &page, SLOT(onStop()));
    QObject::connect(desktop, SIGNAL(sigWindowSelected()), &page, SLOT(onWindowSelected()));

    // One 1920 x 1080 screen whose task bar takes its bottom 40 pixels.
    win32::testing::setMonitors({{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}});
    bool shared = false;
    QMetaObject::invokeMethod(desktop, "setShareMode", Q_RETURN_ARG(bool, shared), Q_ARG(int, 0));
    page.clock.start();
    std::printf(
        "lumoclient: the page shares a fixed area of the 1920 x 1080 screen: "
        "setShareMode(0) = %s\n",
        shared ? "true" : "false");
    // The output is flushed so the lines appear before the wait serves the event loop.
    std::fflush(stdout);
    win32::testing::waitUntil([&] { return page.started; }, 5000);

    std::printf("lumoclient: the presenter picks a window (640 x 480 at 200, 150) to follow\n");
    // A visible STATIC window spanning x 200 to 840 and y 150 to 630, so the pick point (400, 300)
    // falls inside it.
    HWND lesson = CreateWindowExW(0, L"STATIC", L"lesson", WS_VISIBLE, 200, 150, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
    // The fake stacking order holds only this window, so it is what lies under the pick point.
    win32::testing::setStackingOrder({lesson});
    pickWindowAt(QPoint(400, 300));
    // Waits until a second rectangle in all has come, following the one the fixed area produced.
    awaitGeometries(page, 2);

    std::printf("lumoclient: the window moves to 400, 250\n");
    MoveWindow(lesson, 400, 250, 640, 480, TRUE);
    awaitGeometries(page, 3);

    std::printf("lumoclient: the window closes; the share goes on as a fixed area\n");
    DestroyWindow(lesson);
    // The stacking order is emptied so the closed window no longer appears in it.
    win32::testing::setStackingOrder({});
    // The condition is never true, so this only serves the event loop for 100 ms.
    win32::testing::waitUntil([] { return false; }, 100);
    QWidget* toolbar = topLevel("OuterToolbar");
    auto* fixed = toolbar ? toolbar->findChild<QPushButton*>("InnerFixedModeBtn") : nullptr;
    QWidget* frame = topLevel("PromptFrame");
    if (fixed && frame) {
        std::printf("  the fixed-area button is %s and %s; the area is %s\n",
                    fixed->isChecked() ? "checked" : "unchecked",
                    fixed->isEnabled() ? "enabled" : "disabled",
                    qPrintable(frame->property("promptGeometry").toString()));
    }

    std::printf("lumoclient: the page ends the share\n");
    QMetaObject::invokeMethod(desktop, "endShare");
    // Runs pending deleteLater deletions, so windows endShare scheduled for deletion are gone
    // before topLevel looks for them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("  the presenter's windows are %s\n",
                topLevel("OuterToolbar") || topLevel("PromptFrame") ? "still there" : "gone");
    std::fflush(stdout);
}

#include "lumoclient_desktop.moc"
