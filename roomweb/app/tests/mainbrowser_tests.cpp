/*
 * Drives the app's main browser through the BrowserTest fixture: entering the channel, CEF events
 * faked through the core's testing hooks, and Win32 windows and calls recorded by the fake
 * platform. It covers the script injected into the page, and how the browser window covers the
 * frame while loading and docks into it once shown. It covers what load ends, errors and render
 * crashes do to the browser once drain() runs the work they queue. It also covers resource-package
 * origins, crash-report properties, the client's left switch, focus and clicks, and the frame's
 * event filter for activation, focus and geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QResource>
#include <QSignalSpy>

#include "crashreport/testing.h"
#include "roomweb/app/lumochannelwindowwineventfilter.h"
#include "roomweb/app/mainwindowmessagefilter.h"
#include "tests/support/browserfixture.h"

namespace lt = lumocefcore::testing;
namespace wt = win32::testing;
namespace gt = gexfw::testing;

namespace {

// The page the main browser falls back to and is recreated with; kWebLinkPage is the stored web
// link's page.
const QString kChannelPage = "https://channel.lumo.example/";
const QString kWebLinkPage = "https://a.test/x";

using MainBrowser = BrowserTest;

TEST_F(MainBrowser, InjectedScriptCarriesTheJoinStateUidAndTestConfig) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    // Injection waits for a created report that carries this browser's CEF id.
    lt::reportBrowserCreated(browser()->cefId());
    ASSERT_FALSE(browser()->scriptsRun().isEmpty());
    EXPECT_EQ(browser()->scriptsRun().last(),
              "var __roomwebinner__ = {}\n"
              "__roomwebinner__['isJoinedChannel'] = false\n"
              "__roomwebinner__['uid'] = 50001\n"
              "__roomwebinner__['testini'] = undefined\n"
              "window.__roomwebinner__ = __roomwebinner__ ");

    client::testing::fireChannelJoined(*client.debus, 5001, 0);
    EXPECT_TRUE(browser()->scriptsRun().last().contains("['isJoinedChannel'] = true\n"))
        << "the join tells the page at once";

    lt::reportBrowserCreated(-1);
    EXPECT_TRUE(log.contains("jsCode:")) << "an unknown browser is skipped without harm";
}

TEST_F(MainBrowser, JoinBeforeTheBrowserIsMadeInjectsNothing) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    // A main frame id of 0 means no frame exists yet, so the join has nothing to run the script
    // in.
    ASSERT_EQ(browser()->mainFrameId(), 0);
    client::testing::fireChannelJoined(*client.debus, 5001, 0);
    EXPECT_TRUE(browser()->scriptsRun().isEmpty());
    auto* main = frame->findChild<QGraphicsWidget*>("channelMainWidget");
    EXPECT_FALSE(main->isVisible()) << "the native channel page hides behind the browser";
}

TEST_F(MainBrowser, CoversTheFrameWhileLoadingThenDocksFillingIt) {
    frame->show();
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    const HWND hwnd = browserHwnd();
    EXPECT_EQ(browser()->options().width, 799) << "sized from the frame before docking";
    EXPECT_EQ(browser()->options().height, 599);

    lt::reportLoadStart(browser(), kChannelPage);
    // A load start places the still separate window over the frame, from (10, 20) to (810, 620),
    // which is 800 by 600.
    RECT r = rectOf(hwnd);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 810);
    EXPECT_EQ(r.bottom, 620);

    // First paint hides the loading view. The show request then makes the frame the window's
    // parent and gives it the visible child style.
    lt::reportFirstPaint(browser());
    EXPECT_FALSE(frame->findChild<QGraphicsView*>("loadingWidget")->isVisible());
    app()->setCefMainWindowShow(true);
    EXPECT_EQ(GetParent(hwnd), frame->nativeHandle());
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE), 0x56030000);
    r = rectOf(hwnd);
    EXPECT_EQ(r.left, 10) << "at (0, 0) of the frame";
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);
    // Docking installs exactly one event filter on the frame, the one the ChannelWindowFilter
    // tests use.
    ASSERT_EQ(frame->winEvenFilters().size(), 1);

    lt::reportLoadStart(browser(), kChannelPage);
    EXPECT_EQ(rectOf(hwnd).left, 10) << "a docked browser is not moved to cover";
    // Counting SetWindowPos calls shows that later show and hide requests neither dock again nor
    // move the window.
    const auto posCalls = wt::windowPosCalls().size();
    app()->setCefMainWindowShow(true);
    app()->setCefMainWindowShow(false);
    EXPECT_EQ(wt::windowPosCalls().size(), posCalls) << "docked once";
    EXPECT_EQ(frame->winEvenFilters().size(), 1);

    // closeCefWeb undoes the docking: the window has no parent, the filter is gone, the native
    // channel widget is visible again and there is no main browser.
    app()->closeCefWeb();
    EXPECT_EQ(GetParent(hwnd), nullptr);
    EXPECT_TRUE(frame->winEvenFilters().isEmpty());
    EXPECT_TRUE(frame->findChild<QGraphicsWidget*>("channelMainWidget")->isVisible());
    EXPECT_FALSE(app()->hasMainBrowser());
}

TEST_F(MainBrowser, AHiddenBrowserDocksWithoutTheVisibleStyle) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    app()->setCefMainWindowShow(true);
    // Unlike the covering test, no frame show, load start or first paint came first, and the
    // docked style lacks the visible style.
    EXPECT_EQ(GetWindowLongW(browserHwnd(), GWL_STYLE), 0x46030000);
}

// The window spans screen x 100 to 300 and y 100 to 200. WM_NCHITTEST returns HTCLIENT only on the
// page. It returns HTTRANSPARENT on the 30-pixel draggable strip (y 100 to 130), on the 2-pixel
// border and outside the window, so those points go to the window beneath.
TEST_F(MainBrowser, HitTestsLetCaptionAndBorderFallThrough) {
    BrowserWindowOptions o;
    o.x = 100;
    o.y = 100;
    o.width = 200;
    o.height = 100;
    o.border = 2;
    LumoCefBrowser b(o);
    b.window()->setDraggableRegions({QRect(0, 0, 200, 30)});
    MainWindowMessageFilter filter(b.window());
    struct Row {
        const char* what;
        int x, y;  // screen
        LRESULT expected;
    };
    // clang-format off
    const Row rows[] = {
        {"page", 150, 160, HTCLIENT},
        {"caption region", 150, 110, HTTRANSPARENT},
        {"border", 100, 160, HTTRANSPARENT},
        {"outside", 50, 50, HTTRANSPARENT},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // 99 is a sentinel that shows whether the filter wrote the result; WM_MOVE is not handled
        // and leaves it at 99.
        LRESULT result = 99;
        EXPECT_TRUE(filter.filter(WM_NCHITTEST, 0, MAKELPARAM(row.x, row.y), &result));
        EXPECT_EQ(result, row.expected);
    }
    LRESULT result = 99;
    EXPECT_FALSE(filter.filter(WM_MOVE, 0, 0, &result));
    EXPECT_EQ(result, 99);

    // Through SendMessage, the installed filter answers real window messages. It is removed again
    // because filter is destroyed before b.
    b.window()->setWindowMessageFilter(&filter);
    EXPECT_EQ(SendMessageW(b.window()->hwnd(), WM_NCHITTEST, 0, MAKELPARAM(150, 110)),
              HTTRANSPARENT)
        << "installed on the window, the filter answers its messages";
    b.window()->setWindowMessageFilter(nullptr);
}

// What became of the main browser after a page event.
enum class After { Kept, Closed, Replaced };

// templateId goes to _handleTemplateChange unless it is 0xFFFFFFFF, and newUrl is checked only for
// Replaced.
struct LoadCase {
    const char* name;
    const wchar_t* commandLine;
    quint32 templateId;  // 0xFFFFFFFF: none known yet
    enum { End, Error, Certificate, SubFrameEnd, OtherBrowserEnd } event;
    int code;
    QString url;
    After after;
    QString newUrl;
};

// Only one failure falls back to the base page: a failed main-frame end of the main browser in a
// -cefchannel process, with template 0 and the web-link page. Other failures close the browser.
// about:blank, a 200, an aborted load, and ends from a sub-frame or another browser keep it.
TEST_F(MainBrowser, LoadEndsAndErrorsOfTheMainFrame) {
    const wchar_t* channel = L"lumo.exe -pdid 5001 -cefchannel";
    // clang-format off
    const LoadCase cases[] = {
        {"a failed web-link page falls back to the base page", channel, 0, LoadCase::End, 404, kWebLinkPage, After::Replaced, kChannelPage},
        {"a failed base page closes", channel, 0, LoadCase::End, 404, kChannelPage, After::Closed, {}},
        {"no template known yet closes", channel, 0xFFFFFFFF, LoadCase::End, 404, kWebLinkPage, After::Closed, {}},
        {"under a template closes", channel, 5, LoadCase::End, 404, kWebLinkPage, After::Closed, {}},
        {"outside the channel process closes", L"lumo.exe -pdid 5001", 0, LoadCase::End, 404, kWebLinkPage, After::Closed, {}},
        {"about:blank changes nothing", channel, 0, LoadCase::End, 404, "about:blank", After::Kept, {}},
        {"a loaded page stays", channel, 0, LoadCase::End, 200, kWebLinkPage, After::Kept, {}},
        {"a load error closes", channel, 0, LoadCase::Error, -105, kWebLinkPage, After::Closed, {}},
        {"an aborted load keeps the page", channel, 0, LoadCase::Error, lt::kErrAborted, kWebLinkPage, After::Kept, {}},
        {"a certificate error closes", channel, 0, LoadCase::Certificate, -200, kWebLinkPage, After::Closed, {}},
        {"a sub-frame's end is not the page's", channel, 0, LoadCase::SubFrameEnd, 404, kWebLinkPage, After::Kept, {}},
        {"another browser's end is not the page's", channel, 0, LoadCase::OtherBrowserEnd, 404, kWebLinkPage, After::Kept, {}},
    };
    // clang-format on
    memories.writeWebLink({1, 5001, 5001, 0, 200, kWebLinkPage.toStdString()});
    // A second browser whose load end must not count as the main browser's.
    BrowserWindowOptions other;
    LumoCefBrowser otherBrowser(other);
    bool entered = false;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        setCommandLine(c.commandLine);
        // The first case enters the channel. Later cases call initCefWeb again for a fresh main
        // browser, since the previous case may have closed it.
        if (!entered) {
            enter();
            entered = true;
        } else {
            app()->initCefWeb();
        }
        if (c.templateId != 0xFFFFFFFF)
            app()->_handleTemplateChange(app()->curSubSid(), c.templateId);
        ASSERT_TRUE(browser());
        const auto before = app()->mainBrowser();
        switch (c.event) {
            case LoadCase::End:
                lt::reportLoadEnd(browser(), c.code, c.url);
                break;
            case LoadCase::Error:
                lt::reportLoadError(browser(), c.code, c.url);
                break;
            case LoadCase::Certificate:
                lt::reportCertificateError(browser(), c.code, c.url);
                break;
            case LoadCase::SubFrameEnd:
                // Any frame id other than the main frame's.
                lt::reportLoadEnd(browser(), c.code, c.url, 424242);
                break;
            case LoadCase::OtherBrowserEnd:
                lt::reportLoadEnd(&otherBrowser, c.code, c.url);
                break;
        }
        // The change is queued, never made inside the CEF callback; drain runs the queued work
        // that applies it.
        EXPECT_EQ(app()->mainBrowser(), before) << "nothing happens inside the event";
        drain();
        switch (c.after) {
            case After::Kept:
                EXPECT_EQ(app()->mainBrowser(), before);
                break;
            case After::Closed:
                EXPECT_FALSE(app()->hasMainBrowser());
                // A closed browser is marked closed and is no longer held by the app.
                EXPECT_TRUE(before->isClosed());
                break;
            case After::Replaced:
                ASSERT_TRUE(app()->hasMainBrowser());
                EXPECT_NE(app()->mainBrowser(), before);
                EXPECT_EQ(mainUrl(), c.newUrl);
                break;
        }
    }
}

// After a failure, the configured h5.ini page is reloaded once. The second failure closes the
// browser and logs, so a page that always fails cannot loop.
TEST_F(MainBrowser, ALandingPageThatKeepsFailingIsReloadedOnceThenClosed) {
    writeIni("131330/h5.ini", "https://h.test/landing");
    setCommandLine(L"lumo.exe -pdid 5001 -cefchannel");
    enter();
    app()->_handleTemplateChange(app()->curSubSid(), 0);
    ASSERT_EQ(mainUrl(), "https://h.test/landing");
    lt::reportLoadEnd(browser(), 500, "https://h.test/landing");
    drain();
    ASSERT_TRUE(app()->hasMainBrowser());
    EXPECT_EQ(mainUrl(), "https://h.test/landing") << "the configured page is its own fallback";
    lt::reportLoadEnd(browser(), 500, "https://h.test/landing");
    drain();
    EXPECT_FALSE(app()->hasMainBrowser()) << "no endless reload";
    EXPECT_TRUE(log.contains("landing page failed again, close"));
}

// A fallback reload queued before the channel is left is dropped along with the entry. One queued
// before a second initCefWeb in the next entry must not replace the browser that call made.
TEST_F(MainBrowser, AReloadQueuedInAnEntryDoesNothingAfterIt) {
    memories.writeWebLink({1, 5001, 5001, 0, 200, kWebLinkPage.toStdString()});
    setCommandLine(L"lumo.exe -pdid 5001 -cefchannel");
    enter();
    app()->_handleTemplateChange(app()->curSubSid(), 0);
    lt::reportLoadEnd(browser(), 404, kWebLinkPage);
    client::testing::fireChannelLeft(*client.debus, 5001, 5001);
    drain();
    EXPECT_FALSE(app()->hasMainBrowser());

    app()->initCefWeb();
    app()->_handleTemplateChange(app()->curSubSid(), 0);
    lt::reportLoadEnd(browser(), 404, kWebLinkPage);
    app()->initCefWeb();
    const auto next = app()->mainBrowser();
    drain();
    EXPECT_EQ(app()->mainBrowser(), next) << "nor in the next entry";
}

// The load end makes exactly three crash-report calls: product name and id, template_id 0x2000002
// written in decimal as 33554434, and version 17 from the component store. It also hides the
// client's left switch and docks the window.
TEST_F(MainBrowser, ALoadedTemplateNamesTheCrashProduct) {
    setCommandLine(L"lumo.exe -pdid 5001");
    services.comStore->versions[0x2000002] = 17;
    enter();
    app()->_handleTemplateChange(app()->curSubSid(), 0x2000002);
    const size_t before = crashCalls().size();
    lt::reportLoadEnd(browser(), 200, kWebLinkPage);
    const auto all = crashCalls();
    // Only the calls made by this load end are compared.
    const std::vector<std::string> calls(all.begin() + before, all.end());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0],
              "SetProductNameAndId(com.lumo.template.education,com.lumo.template.education)");
    EXPECT_EQ(calls[1], "SetCustomProperty(template_id,33554434)");
    EXPECT_EQ(calls[2], "SetCustomProperty(template_version,17)");
    ASSERT_FALSE(services.channelTemplate->properties.empty());
    EXPECT_EQ(services.channelTemplate->properties.back().first, "showLeftAreaSwitcher");
    EXPECT_FALSE(services.channelTemplate->properties.back().second.toBool());
    EXPECT_EQ(GetParent(browserHwnd()), frame->nativeHandle()) << "a loaded page docks";
}

// After drain, a new main browser loads the base page and carries RoomwebWebTermFlag set to 1.
TEST_F(MainBrowser, ARenderCrashRecreatesTheBrowserFromTheEventLoop) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    app()->_handleTemplateChange(app()->curSubSid(), 0);
    const auto crashed = app()->mainBrowser();
    lt::reportRenderProcessTerminated(crashed.data(), 2);
    EXPECT_EQ(app()->mainBrowser(), crashed) << "not inside the dying browser's event";
    drain();
    ASSERT_TRUE(app()->hasMainBrowser());
    EXPECT_NE(app()->mainBrowser(), crashed);
    EXPECT_EQ(mainUrl(), kChannelPage);
    EXPECT_EQ(browser()->property("RoomwebWebTermFlag").toInt(), 1);
}

// After init(true) the root does not exist yet, so createCefWeb maps nothing. initCefWeb then maps
// alpha and beta.example for both http and https. Later creates map nothing new. Once the asset
// package is gone, beta.example's two origins are unmapped, while alpha, still in the scripts
// package, stays.
TEST_F(MainBrowser, PageFoldersBecomeOriginsOnceAndGoWhenTheyLeaveThePackage) {
    const QString scripts = QStringLiteral(ROOMWEB_TEST_PACKAGES "/full/jspkg.rcc");
    const QString assets = QStringLiteral(ROOMWEB_TEST_PACKAGES "/full/assetpkg.rcc");
    ASSERT_TRUE(QResource::registerResource(scripts));
    ASSERT_TRUE(QResource::registerResource(assets));
    writeIni("131330/h5.ini", "http://x.test/");
    setCommandLine(L"lumo.exe -pdid 5001");
    ASSERT_TRUE(app()->init(true)) << "preloaded: no entry, no root object yet";
    app()->createCefWeb("https://b.test/");
    EXPECT_TRUE(lt::mappedResources().isEmpty()) << "nothing is mapped without the root";

    app()->initCefWeb();
    using Mapping = QPair<QString, QString>;
    QList<Mapping> mapped = lt::mappedResources();
    // Sorted because the mapping order is not what this test checks.
    std::sort(mapped.begin(), mapped.end());
    const QList<Mapping> expected{
        {":/web/alpha/", "http://alpha/"},
        {":/web/alpha/", "https://alpha/"},
        {":/web/beta.example/", "http://beta.example/"},
        {":/web/beta.example/", "https://beta.example/"},
    };
    EXPECT_EQ(mapped, expected) << "mapped once the root exists; a name that is no host is not";
    EXPECT_TRUE(log.contains("skip, not a host name: x@evil.example"));
    EXPECT_TRUE(log.contains("skip, not a host name: 2130706433"));

    app()->createCefWeb("https://c.test/");
    EXPECT_EQ(lt::mappedResources().size(), 4) << "mapped folders are not mapped again";

    QResource::unregisterResource(assets);
    app()->createCefWeb("https://d.test/");
    const QStringList calls = lt::coreCalls();
    EXPECT_TRUE(calls.contains("unmapLocalResource(https://beta.example/,:/web/beta.example/)"));
    EXPECT_TRUE(calls.contains("unmapLocalResource(http://beta.example/,:/web/beta.example/)"));
    EXPECT_FALSE(calls.contains("unmapLocalResource(https://alpha/,:/web/alpha/)"))
        << "alpha is still in the scripts package";
    // Unregistered at the end so the scripts package does not stay in the process's resources
    // after the test.
    QResource::unregisterResource(scripts);
}

// A load error sends report event 40001725 with the error code and load_eft 0. It also sets the
// channel template's showLeftAreaSwitcher back to true.
TEST_F(MainBrowser, ALoadErrorReportsItAndGivesTheClientItsLeftSwitchBack) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    lt::reportLoadError(browser(), -105, kWebLinkPage);
    const auto reports = lt::sentReports();
    ASSERT_FALSE(reports.isEmpty());
    const auto& last = reports.last();
    EXPECT_EQ(last.eventId, "40001725");
    EXPECT_EQ(last.fields.value("load_error"), "-105");
    EXPECT_EQ(last.fields.value("load_eft"), "0");
    ASSERT_FALSE(services.channelTemplate->properties.empty());
    EXPECT_EQ(services.channelTemplate->properties.back(),
              std::make_pair(std::string("showLeftAreaSwitcher"), QVariant(true)));
}

// Hiding the left switch is deferred: nothing is set right after docking, and waitFor keeps
// polling until showLeftAreaSwitcher arrives as false.
TEST_F(MainBrowser, DockingHidesTheClientsLeftSwitchShortlyAfter) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    app()->setCefMainWindowShow(true);
    EXPECT_TRUE(services.channelTemplate->properties.empty());
    ASSERT_TRUE(waitFor([&] { return !services.channelTemplate->properties.empty(); }));
    EXPECT_EQ(services.channelTemplate->properties.back(),
              std::make_pair(std::string("showLeftAreaSwitcher"), QVariant(false)));
}

// The render widget of a page, as CEF makes it inside the browser window.
LRESULT CALLBACK recordClicks(HWND, UINT message, WPARAM, LPARAM lParam) {
    // WM_NULL carrying a vector pointer arms the recorder, and WM_NULL carrying 0 disarms it.
    // While armed, every other message is appended with its lParam. The pointer is static, so
    // every window of this class shares it.
    static std::vector<std::pair<UINT, LPARAM>>* seen = nullptr;
    if (message == WM_NULL) {
        seen = reinterpret_cast<std::vector<std::pair<UINT, LPARAM>>*>(lParam);
        return 0;
    }
    if (seen)
        seen->emplace_back(message, lParam);
    return 0;
}

TEST_F(MainBrowser, ActivatingTheMainWindowFocusesThePageAndClicksItsRenderWidget) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    app()->activateMainWindow(true);
    EXPECT_EQ(GetFocus(), browserHwnd());
    // The browser holding focus is not the main widget; isMainWidgetFocused is true only once the
    // frame itself has focus.
    EXPECT_FALSE(app()->isMainWidgetFocused());
    SetFocus(frame->nativeHandle());
    EXPECT_TRUE(app()->isMainWidgetFocused());

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recordClicks;
    wc.lpszClassName = L"Chrome_RenderWidgetHostHWND";
    RegisterClassExW(&wc);
    // Both windows have the render widget class, and the one titled Chrome Legacy Window sits
    // inside the other. Since the recorder is shared, the expected list shows that only that
    // window was clicked.
    HWND other = CreateWindowExW(0, L"Chrome_RenderWidgetHostHWND", L"Other", WS_CHILD, 0, 0, 1, 1,
                                 browserHwnd(), nullptr, nullptr, nullptr);
    HWND render = CreateWindowExW(0, L"Chrome_RenderWidgetHostHWND", L"Chrome Legacy Window",
                                  WS_CHILD, 0, 0, 1, 1, other, nullptr, nullptr, nullptr);
    std::vector<std::pair<UINT, LPARAM>> seen;
    SendMessageW(render, WM_NULL, 0, reinterpret_cast<LPARAM>(&seen));
    // false activates without clicking; true sends one right-button press and then its release.
    app()->activateMainWindow(false);
    EXPECT_TRUE(seen.empty()) << "no click without asking for one";
    app()->activateMainWindow(true);
    using Click = std::pair<UINT, LPARAM>;
    EXPECT_EQ(seen, (std::vector<Click>{{WM_RBUTTONDOWN, 0x00010001}, {WM_RBUTTONUP, 0x00010001}}))
        << "only the legacy window of that name";
    // Disarms the recorder before the windows go and before seen leaves scope, so no later message
    // writes through a dangling pointer.
    SendMessageW(render, WM_NULL, 0, 0);
    DestroyWindow(render);
    DestroyWindow(other);
    UnregisterClassW(L"Chrome_RenderWidgetHostHWND", nullptr);

    app()->setBrowserBackgroundColor(QColor(0x11, 0x22, 0x33));
    // Win32 COLORREF order puts red in the low byte, so 0x11, 0x22, 0x33 becomes 0x332211.
    EXPECT_EQ(browser()->window()->backgroundColor(), 0x332211u);
}

// The channel frame's filter: focus, activation and the browser's size.
class ChannelWindowFilter : public BrowserTest {
protected:
    // Each test starts docked and holds the one filter that docking installed. The config center
    // is ready and core calls are cleared, so focus counts start at 0.
    void SetUp() override {
        setCommandLine(L"lumo.exe -pdid 5001");
        enter();
        app()->setCefMainWindowShow(true);
        ASSERT_EQ(frame->winEvenFilters().size(), 1);
        filter = static_cast<LumoChannelWindowWinEventFilter*>(frame->winEvenFilters().first());
        configCenter->ready = true;
        lt::reset();
    }
    // Hands a frame message straight to the filter and returns whether it was handled.
    bool send(UINT message, WPARAM wParam) {
        MSG msg{frame->nativeHandle(), message, wParam, 0, 0, {0, 0}};
        long result = 0;
        return filter->winEvent(&msg, &result);
    }
    // Counts focusBrowser calls made for this browser's CEF id.
    int focusCalls() {
        return lt::coreCalls().count(QStringLiteral("focusBrowser(%1)").arg(browser()->cefId()));
    }
    LumoChannelWindowWinEventFilter* filter = nullptr;
};

// Activation focuses the browser only soon after an Alt press or a restore. Holding Alt slows the
// poll to 1000 ms, and releasing it brings back 100 ms and records the press. 3001 ms later,
// activation no longer focuses.
TEST_F(ChannelWindowFilter, ActivationFocusesTheBrowserOnlySoonAfterAltOrARestore) {
    send(WM_NCACTIVATE, 1);
    EXPECT_EQ(focusCalls(), 0) << "no Alt press yet";

    wt::setKeyDown(VK_MENU, true);
    filter->on_checkAltTimeout();
    EXPECT_EQ(filter->altPollInterval(), 1000);
    wt::setKeyDown(VK_MENU, false);
    filter->on_checkAltTimeout();
    EXPECT_EQ(filter->altPollInterval(), 100);

    send(WM_NCACTIVATE, 0);
    EXPECT_EQ(focusCalls(), 0) << "deactivation never focuses";
    send(WM_NCACTIVATE, 1);
    EXPECT_EQ(focusCalls(), 1);
    wt::advanceTickCount(3001);
    send(WM_NCACTIVATE, 1);
    EXPECT_EQ(focusCalls(), 1) << "too long after the Alt press";

    send(WM_SYSCOMMAND, SC_RESTORE);
    configCenter->values["closeAutoActivate"] = "2";
    send(WM_NCACTIVATE, 1);
    EXPECT_EQ(focusCalls(), 1) << "closeAutoActivate 2 never focuses";
    configCenter->values["closeAutoActivate"] = "0";
    send(WM_NCACTIVATE, 1);
    EXPECT_EQ(focusCalls(), 2) << "a restore counts as a recent press";
}

// Unless quarn2_setFocus is 1, both focus messages pass through. With it set, gaining focus moves
// focus into the browser window. Tab released on the focused frame focuses the page unless
// closeTabFocus is 1.
TEST_F(ChannelWindowFilter, FocusPassesToTheBrowserWhenConfigured) {
    EXPECT_FALSE(send(WM_SETFOCUS, 0));
    EXPECT_FALSE(send(WM_KILLFOCUS, 0));
    configCenter->values["quarn2_setFocus"] = "1";
    EXPECT_TRUE(send(WM_SETFOCUS, 0));
    EXPECT_EQ(GetFocus(), browserHwnd());
    EXPECT_TRUE(send(WM_KILLFOCUS, 0)) << "focus loss is swallowed";

    // Focus given to the frame now reaches it (SetFocus tells the frame).
    configCenter->values["quarn2_setFocus"] = "0";
    SetFocus(frame->nativeHandle());
    send(WM_KEYUP, VK_TAB);
    EXPECT_EQ(focusCalls(), 1) << "Tab on the focused frame moves into the page";
    configCenter->values["closeTabFocus"] = "1";
    send(WM_KEYUP, VK_TAB);
    EXPECT_EQ(focusCalls(), 1);
}

// WM_WINDOWPOSCHANGED fits the browser to the frame, 1000 by 700 here. Maximised without
// composition, it is inset by 2 on each side (2, 2 to 998, 698). With composition it is inset by
// the frame metrics, 4 and 5 here.
TEST_F(ChannelWindowFilter, TheBrowserFillsTheFrameAndStaysInsideAMaximisedOne) {
    gt::setFrameGeometry(frame.get(), QRect(0, 0, 1000, 700));
    EXPECT_EQ(gt::sendWinEvent(frame.get(), WM_WINDOWPOSCHANGED, 0, 0), 0);
    RECT r = rectOf(browserHwnd());
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 700);

    ShowWindow(frame->nativeHandle(), SW_MAXIMIZE);
    gt::setCompositionEnabled(false);
    gt::sendWinEvent(frame.get(), WM_WINDOWPOSCHANGED, 0, 0);
    r = rectOf(browserHwnd());
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 998);
    EXPECT_EQ(r.bottom, 698);

    gt::setCompositionEnabled(true);
    wt::setSystemMetric(SM_CXFRAME, 4);
    wt::setSystemMetric(SM_CYFRAME, 5);
    gt::sendWinEvent(frame.get(), WM_WINDOWPOSCHANGED, 0, 0);
    r = rectOf(browserHwnd());
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.top, 5);

    QSignalSpy stateChanges(browser(), &LumoCefBrowser::windowStateChanged);
    gt::sendWinEvent(frame.get(), WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(stateChanges.size(), 1) << "the filter raises the browser's signal by name";
    // WM_MOVE is passed on as exactly one move of the browser window.
    const int moves = browser()->window()->moveCount();
    gt::sendWinEvent(frame.get(), WM_MOVE, 0, 0);
    EXPECT_EQ(browser()->window()->moveCount(), moves + 1);
}

// On Windows 6.1 without composition, a restore repaints with two SetWindowPos calls, the first
// one pixel wider than the second. With composition it adds none.
TEST_F(ChannelWindowFilter, WindowsSevenWithoutCompositionRepaintsByResizing) {
    wt::setWindowsVersion(6, 1);
    gt::setCompositionEnabled(false);
    const size_t before = wt::windowPosCalls().size();
    send(WM_SYSCOMMAND, SC_RESTORE);
    const auto calls = wt::windowPosCalls();
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_EQ(calls[before].cx, calls[before + 1].cx + 1);
    gt::setCompositionEnabled(true);
    send(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_EQ(wt::windowPosCalls().size(), before + 2) << "only without composition";
}

}  // namespace
