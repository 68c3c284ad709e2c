#include <gtest/gtest.h>

#include <QSignalSpy>

#include "lumocefcore/coreapp.h"
#include "lumocefcore/testing.h"
#include "win32/testing.h"

namespace lt = lumocefcore::testing;

namespace {

// Counts the messages it sees and handles only WM_USER.
struct CountingFilter : minilib::IWindowMessageFilter {
    int seen = 0;
    bool filter(UINT message, WPARAM, LPARAM, LRESULT* result) override {
        ++seen;
        if (message != WM_USER)
            return false;
        *result = 42;
        return true;
    }
};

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
    EXPECT_EQ(r.bottom, 120);
    EXPECT_FALSE(w->isVisible());

    CountingFilter filter;
    w->setWindowMessageFilter(&filter);
    EXPECT_EQ(SendMessageW(w->hwnd(), WM_USER, 0, 0), 42);
    EXPECT_EQ(SendMessageW(w->hwnd(), WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(filter.seen, 2);
    w->setWindowMessageFilter(nullptr);
    SendMessageW(w->hwnd(), WM_USER, 0, 0);
    EXPECT_EQ(filter.seen, 2);
}

TEST(BrowserWindow, HitTestsOfBorderAndDraggableRegions) {
    LumoCefBrowser browser(options(4));
    minilib::Window* w = browser.window();
    w->setDraggableRegions({QRect(10, 4, 100, 20)});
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
        SCOPED_TRACE(row.what);
        EXPECT_EQ(w->hitTestBorder(row.p), row.border);
        EXPECT_EQ(w->hitTestCaption(row.p), row.caption);
    }
}

TEST(BrowserWindow, ShowHideSignalOnlyChangesAndIdsFindTheBrowser) {
    LumoCefBrowser browser(options());
    QSignalSpy visible(&browser, &LumoCefBrowser::windowVisibleChanged);
    lt::reportFirstPaint(&browser);
    browser.show();
    browser.hide();
    ASSERT_EQ(visible.size(), 2);
    EXPECT_TRUE(visible[0][0].toBool());
    EXPECT_FALSE(visible[1][0].toBool());

    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    EXPECT_EQ(core->getBrowserByWindowId(browser.windowId()), &browser);
    EXPECT_EQ(core->getBrowserByWindowId(-5), nullptr);
    EXPECT_EQ(browser.mainFrameId(), 0) << "no main frame before CEF made the browser";
    lt::reportBrowserCreated(browser.cefId());
    EXPECT_NE(browser.mainFrameId(), 0);
}

TEST(BrowserEvents, ReportsCarryTheBrowserAndItsMainFrame) {
    LumoCefBrowser browser(options());
    LumoCefSignalObject* events = LumoCefCoreApp::getInstance()->getSignalObject();
    QSignalSpy ends(events, &LumoCefSignalObject::onLoadEnd);
    QSignalSpy errors(events, &LumoCefSignalObject::onLoadError);
    QSignalSpy crashes(events, &LumoCefSignalObject::onRenderProcessTerminated);
    lt::reportLoadEnd(&browser, 404, QStringLiteral("https://a/"));
    lt::reportLoadError(&browser, lt::kErrAborted, QStringLiteral("https://b/"), 77);
    lt::reportRenderProcessTerminated(&browser, 2);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0][0].toInt(), browser.cefId());
    EXPECT_EQ(ends[0][1].toLongLong(), browser.mainFrameId());
    EXPECT_EQ(ends[0][2].toInt(), 404);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][1].toLongLong(), 77) << "a sub-frame's error";
    EXPECT_EQ(errors[0][2].toInt(), -3);
    ASSERT_EQ(crashes.size(), 1);
}

TEST(LocalResources, UnmapTakesTheUrlFirstAndForgetsTheMapping) {
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    core->mapLocalResource(QStringLiteral(":/web/a/"), QStringLiteral("https://a/"));
    core->unmapLocalResource(QStringLiteral("https://a/"), QStringLiteral(":/web/a/"));
    EXPECT_TRUE(lt::mappedResources().isEmpty());
    EXPECT_TRUE(lt::coreCalls().contains("unmapLocalResource(https://a/,:/web/a/)"));
}

}  // namespace
