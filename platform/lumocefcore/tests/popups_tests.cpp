/*
 * Tests for window ids, pop-up browsers, OSR browser mode, browser announcements, and a browser
 * window's moves and page errors. Each test relies on the reset run after every test, so controls
 * such as setPopupCreationFails do not reach the next test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "lumocefcore/coreapp.h"
#include "lumocefcore/testing.h"
#include "win32/testing.h"

namespace lt = lumocefcore::testing;

namespace {

// Delivering posted events can post more of them, such as a close that later lets go of the
// browser, so three rounds are sent to let such chains finish.
void drain() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

TEST(WindowIds, TheOsrHostsRangeNeverMeetsTheClientProcesssAndStaysBelow2To31) {
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    LumoCefBrowser client((BrowserWindowOptions()));
    // Ids made in the OSR host's range lie above 2^30. Switching back gives the client range
    // again, which continues above the earlier client id.
    core->setWinIdGeneratorModeAndParam(true, true, 5);
    LumoCefBrowser host((BrowserWindowOptions()));
    core->setWinIdGeneratorModeAndParam(true, false, 5);
    LumoCefBrowser clientAgain((BrowserWindowOptions()));
    EXPECT_GT(client.windowId(), 0);
    EXPECT_LT(client.windowId(), 1 << 30);
    EXPECT_GT(host.windowId(), 1 << 30);
    EXPECT_GT(clientAgain.windowId(), client.windowId());
    EXPECT_LT(clientAgain.windowId(), 1 << 30);
}

TEST(Popups, LiveUntilClosedThoughNobodyHoldsThem) {
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    // The returned shared pointer is dropped at once, and the QPointer shows whether the core
    // still keeps the browser.
    QPointer<LumoCefBrowser> popup = core->createPopupBrowser(BrowserWindowOptions()).data();
    ASSERT_FALSE(popup.isNull()) << "the core keeps it";
    EXPECT_TRUE(core->getBrowsers().contains(popup.data()));
    popup->close();
    // close only asks. The core lets go from the event loop, so the object lives until drain.
    EXPECT_FALSE(popup.isNull()) << "not inside its own call";
    drain();
    EXPECT_TRUE(popup.isNull());

    lt::setPopupCreationFails(true);
    EXPECT_FALSE(core->createPopupBrowser(BrowserWindowOptions()));
    // Both calls are logged, including the one that failed.
    EXPECT_EQ(lt::coreCalls().count("createPopupBrowser()"), 2);
}

TEST(Popups, AreInOsrBrowserModeWhenAskedWithTheCoresValue) {
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    struct Case {
        const char* name;
        bool osr;
        int value;
        bool browserMode;
    };
    // The cases cross the osr flag with the value: only the flag together with exactly the core's
    // value gives browser mode.
    const int v = core->getOsrBrowserModeValue();
    // clang-format off
    const Case cases[] = {
        {"OSR flag and the core's value",   true,  v,     true},
        {"the value without the flag",      false, v,     false},
        {"the flag without a value",        true,  0,     false},
        {"another value",                   true,  v + 1, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserWindowOptions o;
        o.osr = c.osr;
        o.osrBrowserModeValue = c.value;
        LumoCefBrowser browser(o);
        EXPECT_EQ(browser.isOsrBrowserMode(), c.browserMode);
    }
}

TEST(Popups, AreAnnouncedMadeAndClosedWhenTestsAskLikeCefDoes) {
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    QSignalSpy created(core, &LumoCefCoreApp::browserCreated);
    QSignalSpy closed(core, &LumoCefCoreApp::browserClosed);
    lt::setAnnounceBrowsers(true);
    auto popup = core->createPopupBrowser(BrowserWindowOptions());
    // Announcements are posted, so none arrives before the event loop runs.
    EXPECT_TRUE(created.isEmpty()) << "from the event loop";
    drain();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0][0].toInt(), popup->cefId());
    EXPECT_NE(popup->mainFrameId(), 0);
    auto made = lt::createBrowser(BrowserWindowOptions());
    drain();
    // The browser from lt::createBrowser was already announced when it was made, so drain adds no
    // second signal for it.
    EXPECT_EQ(created.size(), 2) << "announced once";
    const int id = popup->cefId();
    popup->close();
    drain();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][0].toInt(), id);
}

TEST(BrowserWindow, MovesReloadsAndReportsPageErrors) {
    BrowserWindowOptions o;
    o.width = 100;
    o.height = 50;
    LumoCefBrowser browser(o);
    minilib::Window* w = browser.window();
    EXPECT_EQ(w->dpiScale(), 1.0f);
    w->move(30, 40);
    RECT r{};
    GetWindowRect(w->hwnd(), &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    // right is left plus the width of 100, so 130 shows that the move kept the size.
    EXPECT_EQ(r.right, 130) << "the size stays";
    w->setTopMost(true);
    EXPECT_TRUE(w->isTopMost());
    browser.reloadIgnoreCache();
    EXPECT_TRUE(
        lt::coreCalls().contains(QStringLiteral("reloadIgnoreCache(%1)").arg(browser.cefId())));
    QSignalSpy errors(&browser, &LumoCefBrowser::pageErrored);
    lt::reportPageError(&browser, QStringLiteral("https://x/"), 404);
    ASSERT_EQ(errors.size(), 1);
    // The first argument is the window id, not the cef id.
    EXPECT_EQ(errors[0][0].toInt(), browser.windowId());
    EXPECT_EQ(errors[0][1].toString(), "https://x/");
    EXPECT_EQ(errors[0][2].toInt(), 404);
}

TEST(CoreApp, GetBrowsersInTheOrderTheyWereMade) {
    LumoCefBrowser a((BrowserWindowOptions()));
    LumoCefBrowser b((BrowserWindowOptions()));
    EXPECT_EQ(LumoCefCoreApp::getInstance()->getBrowsers(), (QList<LumoCefBrowser*>{&a, &b}));
}

}  // namespace
