/*
 * Tests for the browser window and its events. Each test builds a hidden LumoCefBrowser with the
 * geometry from options(). It then checks the native window, its hit testing and the browser's
 * signals, and reads back what was asked of the window and core through windowCalls, coreCalls and
 * mappedResources. The lt::report functions raise events as CEF would, so tests need no running
 * browser.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "lumocefcore/coreapp.h"
#include "lumocefcore/testing.h"
#include "win32/testing.h"

namespace lt = lumocefcore::testing;

namespace {

// Counts the messages it sees and handles only WM_USER.
struct CountingFilter : minilib::IWindowMessageFilter {
    // Counts every message passed to the filter, handled or not, so a test can tell when the
    // filter is no longer consulted.
    int seen = 0;
    bool filter(UINT message, WPARAM, LPARAM, LRESULT* result) override {
        ++seen;
        if (message != WM_USER)
            return false;
        *result = 42;
        return true;
    }
};

// A hidden window at (10,20) sized 200x100; with border 4 the hit-test test puts x=1 and x=197 on
// the left and right resize edges.
BrowserWindowOptions options(int border = 2) {
    BrowserWindowOptions o;
    o.visible = false;
    o.x = 10;
    o.y = 20;
    o.width = 200;
    o.height = 100;
    o.border = border;
    return o;
}

TEST(BrowserWindow, IsANativeWindowWhoseMessagesReachTheFilterFirst) {
    LumoCefBrowser browser(options());
    minilib::Window* w = browser.window();
    ASSERT_TRUE(IsWindow(w->hwnd()));
    RECT r{};
    GetWindowRect(w->hwnd(), &r);
    EXPECT_EQ(r.left, 10);
    // The bottom is y plus height, 20 + 100 = 120, so GetWindowRect reports exactly the requested
    // geometry.
    EXPECT_EQ(r.bottom, 120);
    EXPECT_FALSE(w->isVisible());

    CountingFilter filter;
    w->setWindowMessageFilter(&filter);
    EXPECT_EQ(SendMessageW(w->hwnd(), WM_USER, 0, 0), 42);
    // WM_USER+1 makes the filter return false, so the window answers 0, yet it still counts as
    // seen.
    EXPECT_EQ(SendMessageW(w->hwnd(), WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(filter.seen, 2);
    // Once the filter is cleared with nullptr it is never called: seen stays at 2 after another
    // WM_USER.
    w->setWindowMessageFilter(nullptr);
    SendMessageW(w->hwnd(), WM_USER, 0, 0);
    EXPECT_EQ(filter.seen, 2);
}

TEST(BrowserWindow, HitTestsOfBorderAndDraggableRegions) {
    LumoCefBrowser browser(options(4));
    minilib::Window* w = browser.window();
    // QRect(10, 4, 100, 20) covers x 10 to 109 and y 4 to 23, so (20,10) lies on it and (50,50)
    // does not.
    w->setDraggableRegions({QRect(10, 4, 100, 20)});
    // Each row gives one point and what both hit tests must answer there: which resize edge, and
    // whether the point drags the window.
    struct Row {
        const char* what;
        POINT p;
        int border;
        int caption;
    };
    // clang-format off
    const Row rows[] = {
        {"inside, off the regions", {50, 50}, HTCLIENT, HTCLIENT},
        {"on a draggable region", {20, 10}, HTCLIENT, HTCAPTION},
        {"left border", {1, 50}, HTLEFT, HTCLIENT},
        {"right border", {197, 50}, HTRIGHT, HTCLIENT},
        {"top border", {50, 2}, HTTOP, HTCLIENT},
        {"bottom border", {50, 97}, HTBOTTOM, HTCLIENT},
        {"outside", {300, 50}, HTNOWHERE, HTCLIENT},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Names the row in any failure message from the two checks below.
        SCOPED_TRACE(row.what);
        // The two tests are independent: (20,10) is HTCLIENT for the border yet HTCAPTION for the
        // caption, and (300,50), outside the 200-wide window, is HTNOWHERE only for the border.
        EXPECT_EQ(w->hitTestBorder(row.p), row.border);
        EXPECT_EQ(w->hitTestCaption(row.p), row.caption);
    }
}

TEST(BrowserWindow, ShowHideSignalOnlyChangesAndIdsFindTheBrowser) {
    LumoCefBrowser browser(options());
    QSignalSpy visible(&browser, &LumoCefBrowser::windowVisibleChanged);
    // The first paint is reported before show(); the spy must then see exactly one signal for show
    // and one for hide.
    lt::reportFirstPaint(&browser);
    browser.show();
    browser.hide();
    ASSERT_EQ(visible.size(), 2);
    EXPECT_TRUE(visible[0][0].toBool());
    EXPECT_FALSE(visible[1][0].toBool());

    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    EXPECT_EQ(core->getBrowserByWindowId(browser.windowId()), &browser);
    // An id no browser has, -5 here, finds nothing.
    EXPECT_EQ(core->getBrowserByWindowId(-5), nullptr);
    EXPECT_EQ(browser.mainFrameId(), 0) << "no main frame before CEF made the browser";
    // The main frame id turns nonzero only after creation is reported for the browser's CEF id.
    lt::reportBrowserCreated(browser.cefId());
    EXPECT_NE(browser.mainFrameId(), 0);
}

// The operations pages ask of their window: each is recorded, and those that the window
// functions can show take effect there.
TEST(BrowserWindow, OperationsAreRecordedAndTakeEffect) {
    LumoCefBrowser browser(options());
    minilib::Window* w = browser.window();
    const HWND h = w->hwnd();
    EXPECT_EQ(w->pos(), QPoint(10, 20));
    EXPECT_EQ(w->size(), QSize(200, 100));
    // rect().right is x plus width: 10 + 200 = 210.
    EXPECT_EQ(w->rect().right, 210);

    w->move(30, 40);
    w->resize(300, 150);
    EXPECT_EQ(w->pos(), QPoint(30, 40));
    EXPECT_EQ(w->size(), QSize(300, 150));
    w->maximize();
    EXPECT_TRUE(IsZoomed(h));
    // maximizeOrRestore toggles: from maximized it restores, and the next call maximizes again.
    w->maximizeOrRestore();
    EXPECT_FALSE(IsZoomed(h));
    w->maximizeOrRestore();
    EXPECT_TRUE(IsZoomed(h));
    w->minimize();
    EXPECT_TRUE(IsIconic(h));
    w->restore();
    EXPECT_FALSE(IsIconic(h));
    w->setResizable(false);
    EXPECT_FALSE(w->isResizable());
    w->setTopMost(true);
    EXPECT_TRUE(w->isTopMost());
    w->flashTaskbar();
    EXPECT_TRUE(w->isFlashing());
    w->stopFlashTaskbar();
    EXPECT_FALSE(w->isFlashing());
    // The RECT is {left, top, right, bottom}; right and bottom are exclusive, so (164,44) is the
    // last point inside.
    w->setCaptionArea({RECT{15, 0, 165, 45}});
    EXPECT_EQ(w->hitTestCaption(POINT{164, 44}), HTCAPTION);
    EXPECT_EQ(w->hitTestCaption(POINT{165, 10}), HTCLIENT) << "right and bottom edges are out";
    // An empty list clears the caption area.
    w->setCaptionArea({});
    EXPECT_EQ(w->hitTestCaption(POINT{20, 10}), HTCLIENT) << "cleared";
    // Only operations are recorded, in order with their arguments; queries such as pos,
    // isResizable and hitTestCaption leave no entry.
    EXPECT_EQ(lt::windowCalls(h),
              (QStringList{"move(30,40)", "resize(300,150)", "maximize", "maximizeOrRestore",
                           "maximizeOrRestore", "minimize", "restore", "setResizable(0)",
                           "setTopMost(1)", "flashTaskbar", "stopFlashTaskbar",
                           "setCaptionArea({15,0,165,45})", "setCaptionArea()"}));
}

// Each lt::report call emits one signal straight from the browser, so each spy counts one emission
// per report.
TEST(BrowserEvents, TheBrowsersOwnSignalsAreRaisedByTests) {
    LumoCefBrowser browser(options());
    QSignalSpy state(&browser, &LumoCefBrowser::windowStateChanged);
    QSignalSpy visible(&browser, &LumoCefBrowser::windowVisibleChanged);
    QSignalSpy destroyed(&browser, &LumoCefBrowser::windowDestroyed);
    QSignalSpy cursor(&browser, &LumoCefBrowser::osrWindowCursorChange);
    QSignalSpy frame(&browser, &LumoCefBrowser::osrWindowFrameUpdate);
    QSignalSpy errors(&browser, &LumoCefBrowser::pageErrored);
    lt::reportWindowStateChanged(&browser);
    // Emitting the signal by name through the meta-object reaches the spy too, giving it two
    // entries.
    QMetaObject::invokeMethod(&browser, "windowStateChanged");
    lt::reportWindowVisibleChanged(&browser, true);
    lt::reportWindowDestroyed(&browser);
    lt::reportOsrCursorChange(&browser, 3);
    lt::reportOsrFrameUpdate(&browser);
    lt::reportPageError(&browser, QStringLiteral("https://a/"), 404);
    EXPECT_EQ(state.size(), 2) << "also when raised by name";
    ASSERT_EQ(visible.size(), 1);
    ASSERT_EQ(destroyed.size(), 1);
    // windowDestroyed and pageErrored both carry the browser's window id as their first argument.
    EXPECT_EQ(destroyed[0][0].toInt(), browser.windowId());
    ASSERT_EQ(cursor.size(), 1);
    EXPECT_EQ(cursor[0][0].toInt(), 3);
    EXPECT_EQ(frame.size(), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toInt(), browser.windowId());

    // Reloads are recorded in coreCalls by the browser's CEF id, not its window id.
    browser.reload();
    browser.reloadIgnoreCache();
    EXPECT_TRUE(lt::coreCalls().contains(QStringLiteral("reload(%1)").arg(browser.cefId())));
    EXPECT_TRUE(
        lt::coreCalls().contains(QStringLiteral("reloadIgnoreCache(%1)").arg(browser.cefId())));
}

TEST(BrowserEvents, ReportsCarryTheBrowserAndItsMainFrame) {
    LumoCefBrowser browser(options());
    // Load and crash reports arrive on the core app's shared signal object, not on the browser.
    LumoCefSignalObject* events = LumoCefCoreApp::getInstance()->getSignalObject();
    QSignalSpy ends(events, &LumoCefSignalObject::onLoadEnd);
    QSignalSpy errors(events, &LumoCefSignalObject::onLoadError);
    QSignalSpy crashes(events, &LumoCefSignalObject::onRenderProcessTerminated);
    lt::reportLoadEnd(&browser, 404, QStringLiteral("https://a/"));
    lt::reportLoadError(&browser, lt::kErrAborted, QStringLiteral("https://b/"), 77);
    lt::reportRenderProcessTerminated(&browser, 2);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0][0].toInt(), browser.cefId());
    // A load end carries the CEF id, the main frame id and the status, 404 here.
    EXPECT_EQ(ends[0][1].toLongLong(), browser.mainFrameId());
    EXPECT_EQ(ends[0][2].toInt(), 404);
    ASSERT_EQ(errors.size(), 1);
    // The frame id 77 given to the report replaces the main frame id, and kErrAborted arrives as
    // -3.
    EXPECT_EQ(errors[0][1].toLongLong(), 77) << "a sub-frame's error";
    EXPECT_EQ(errors[0][2].toInt(), -3);
    ASSERT_EQ(crashes.size(), 1);
}

// unmap takes the URL first and the local path second, the reverse of map; afterwards no mapping
// remains.
TEST(LocalResources, UnmapTakesTheUrlFirstAndForgetsTheMapping) {
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    core->mapLocalResource(QStringLiteral(":/web/a/"), QStringLiteral("https://a/"));
    core->unmapLocalResource(QStringLiteral("https://a/"), QStringLiteral(":/web/a/"));
    EXPECT_TRUE(lt::mappedResources().isEmpty());
    EXPECT_TRUE(lt::coreCalls().contains("unmapLocalResource(https://a/,:/web/a/)"));
}

}  // namespace
