// The remote window service in the client process (the OSR host's side is in
// osrapp_tests.cpp) and the browser creator behind it.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <limits>

#include "lumocefcore/coreapp.h"
#include "roomweb/pages/lumoremotewindowservice.h"
#include "tests/support/appfixture.h"

namespace lt = lumocefcore::testing;
namespace wt = win32::testing;

namespace {

// Calls app() in its constructor so an app exists before any test body runs;
// WithoutAnAppNoWindowIsMade destroys it to check the other case.
class RemoteWindowService : public AppTest {
protected:
    RemoteWindowService() { app(); }

    // A browser of this process, in OSR browser mode or not.
    QSharedPointer<LumoCefBrowser> browser(bool osrMode, int width = 300, int height = 200) {
        BrowserWindowOptions o;
        o.visible = false;
        o.width = width;
        o.height = height;
        // This flag decides whether the service's window operations below act on the browser.
        o.osrBrowserMode = osrMode;
        return QSharedPointer<LumoCefBrowser>::create(o);
    }
    // Reads the screen rectangle of the browser's top-level window; the tests get sizes as right -
    // left and bottom - top.
    static RECT rectOf(LumoCefBrowser* b) {
        RECT r{};
        GetWindowRect(b->window()->hwnd(), &r);
        return r;
    }

    LumoRemoteWindowService service;
};

TEST_F(RemoteWindowService, IsFoundByItsName) {
    // The wrapper tests register their service objects under this same name.
    EXPECT_EQ(service.objectName(), "remoteowindowservice");
}

TEST_F(RemoteWindowService, OpensOnlyTheKindOfWindowThatThisProcessMakes) {
    // Asked for OSR with no windowId, the service makes nothing and answers zero ids with isSuc
    // false.
    const QVariantMap refused = service.openBrowserWindow({}, true);
    EXPECT_EQ(refused,
              (QVariantMap{{"windowId", 0}, {"windowHandle", 0}, {"cefId", 0}, {"isSuc", false}}));
    EXPECT_TRUE(lt::liveBrowsers().isEmpty()) << "an OSR window is the host's to make";

    // Asked for a plain window with no keys, the service makes one with the defaults: 800 x 600,
    // visible, resizable, not top-most, and brought to the foreground.
    const QVariantMap made = service.openBrowserWindow({}, false);
    ASSERT_EQ(lt::liveBrowsers().size(), 1);
    LumoCefBrowser* popup = lt::liveBrowsers().first();
    // The handle in the answer is the HWND cut to 32 bits through quint32.
    EXPECT_EQ(made, (QVariantMap{{"windowId", popup->windowId()},
                                 {"windowHandle",
                                  quint32(reinterpret_cast<uintptr_t>(popup->window()->hwnd()))},
                                 {"cefId", popup->cefId()},
                                 {"isOsr", false},
                                 {"isSuc", true}}));
    EXPECT_EQ(rectOf(popup).right - rectOf(popup).left, 800);
    EXPECT_EQ(rectOf(popup).bottom - rectOf(popup).top, 600);
    EXPECT_TRUE(popup->window()->isVisible());
    EXPECT_TRUE(popup->options().resizable);
    EXPECT_FALSE(popup->options().topMost);
    EXPECT_FALSE(popup->options().osr);
    EXPECT_EQ(popup->options().reserved, 1);
    EXPECT_EQ(popup->options().osrBrowserModeValue, 0) << "only the OSR host sets it";
    EXPECT_EQ(GetForegroundWindow(), popup->window()->hwnd());
}

TEST_F(RemoteWindowService, AWindowThatCannotBeMadeIsNoSuccess) {
    // If the popup cannot be made, the answer holds only isSuc false and no id fields.
    lt::setPopupCreationFails(true);
    EXPECT_EQ(service.openBrowserWindow({{"url", "https://p.test/"}}, false),
              (QVariantMap{{"isSuc", false}}))
        << "the caller may then make it";
}

TEST_F(RemoteWindowService, ReusesAWindowByItsIdWithOrWithoutItsSize) {
    // A screen width of 1000 fixes the centring check below: left = (1000 - width) / 2, for
    // example 100 for 800 and 350 for 300.
    wt::setSystemMetric(SM_CXSCREEN, 1000);
    wt::setSystemMetric(SM_CYSCREEN, 800);
    struct Case {
        const char* name;
        QVariantMap extra;
        int width;
        int height;
    };
    // clang-format off
    const Case cases[] = {
        {"no keys: 800 x 600",                 {},                                  800, 600},
        {"width -1 keeps the size",            {{"width", -1}},                     300, 200},
        {"-1 scaled by the caller to -2",      {{"width", 1500}, {"height", -2}},   300, 200},
        {"a size of its own",                  {{"width", 400}, {"height", 100}},   400, 100},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = browser(false);
        const HWND hwnd = popup->window()->hwnd();
        QVariantMap param = c.extra;
        param.insert("windowId", popup->windowId());
        wt::clearWindowPosCalls();
        // Passing true does not stop reuse: a windowId of a live plain browser is reused even when
        // OSR is asked for.
        const QVariantMap answer = service.openBrowserWindow(param, true);
        EXPECT_EQ(answer.value("windowId").toInt(), popup->windowId());
        EXPECT_EQ(answer.value("isSuc"), QVariant(true));
        // A reused window's answer has five keys, the same count as a newly made one.
        EXPECT_EQ(answer.size(), 5);
        const RECT r = rectOf(popup.data());
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_EQ(r.left, (1000 - c.width) / 2) << "centred";
        EXPECT_TRUE(popup->window()->isVisible());
        EXPECT_EQ(popup->url(), "") << "no url: no navigation";
        EXPECT_EQ(GetForegroundWindow(), hwnd);
        const auto calls = wt::windowPosCalls();
        ASSERT_FALSE(calls.empty());
        // The last SetWindowPos keeps position and size, so it only changes the window's place in
        // the z-order.
        EXPECT_EQ(calls.back().flags, SWP_NOMOVE | SWP_NOSIZE) << "brought to the top";
        EXPECT_EQ(calls.back().window, hwnd);
    }

    auto quiet = browser(false);
    // With visible and center both false, the reused window is navigated but neither shown nor
    // brought forward.
    service.openBrowserWindow({{"windowId", quiet->windowId()},
                               {"url", "https://n.test/"},
                               {"center", false},
                               {"visible", false}},
                              false);
    EXPECT_EQ(quiet->url(), "https://n.test/");
    EXPECT_FALSE(quiet->window()->isVisible());
    EXPECT_NE(GetForegroundWindow(), quiet->window()->hwnd());
}

TEST_F(RemoteWindowService, WindowOperationsActOnOsrBrowsersOnly) {
    // Both windows get DPI scale 1.25, so positions and sizes given to the service are multiplied
    // by it and truncated.
    auto osr = browser(true, 100, 50);
    auto plain = browser(false, 100, 50);
    osr->window()->setDpiScale(1.25f);
    plain->window()->setDpiScale(1.25f);

    service.moveWindow(osr->windowId(), 10, 20);
    service.moveWindow(plain->windowId(), 10, 20);
    // Id 0 matches no browser and is ignored.
    service.moveWindow(0, 10, 20);
    EXPECT_EQ(rectOf(osr.data()).left, 12) << "10 x 1.25, truncated";
    EXPECT_EQ(rectOf(osr.data()).top, 25);
    EXPECT_EQ(rectOf(plain.data()).left, 0);

    // 101 x 1.25 = 126.25, truncated to 126; the plain browser keeps its width of 100.
    service.resizeWindow(osr->windowId(), 101, 30);
    service.resizeWindow(plain->windowId(), 101, 30);
    EXPECT_EQ(rectOf(osr.data()).right - rectOf(osr.data()).left, 126);
    EXPECT_EQ(rectOf(plain.data()).right - rectOf(plain.data()).left, 100);

    service.topMostWindow(osr->windowId(), true);
    service.topMostWindow(plain->windowId(), true);
    EXPECT_TRUE(osr->window()->isTopMost());
    EXPECT_FALSE(plain->window()->isTopMost());

    service.showWindow(osr->windowId(), true);
    service.showWindow(plain->windowId(), true);
    EXPECT_TRUE(osr->window()->isVisible());
    EXPECT_FALSE(plain->window()->isVisible());
    service.showWindow(osr->windowId(), false);
    EXPECT_FALSE(osr->window()->isVisible());

    // Unlike the operations above, the reload does not require OSR. Id 0 adds no call, so the
    // count is one.
    service.reloadIgnoreCache(plain->windowId());
    service.reloadIgnoreCache(0);
    EXPECT_EQ(lt::coreCalls().filter("reloadIgnoreCache").size(), 1)
        << "reloads accept any browser of this process";

    // closeOtherWindow, like the other window operations, leaves a plain browser open.
    service.closeOtherWindow(plain->windowId());
    EXPECT_FALSE(plain->isClosed());
    service.closeOtherWindow(osr->windowId());
    EXPECT_TRUE(osr->isClosed());
}

TEST_F(RemoteWindowService, ClosesTheOsrWindowsOfAListOfIdsGivenAsNumbersOrTexts) {
    auto twelve = browser(true);
    auto thirteen = browser(true);
    auto plain = browser(false);
    // Ids may come as text or as numbers; the plain browser's id and the unknown 999 are skipped
    // without error.
    service.closeWindows(
        {QString::number(twelve->windowId()), thirteen->windowId(), plain->windowId(), 999});
    EXPECT_TRUE(twelve->isClosed());
    EXPECT_TRUE(thirteen->isClosed());
    EXPECT_FALSE(plain->isClosed());
}

TEST_F(RemoteWindowService, TheCreatorReadsEveryOptionAndLogsTheUrlWithoutItsQuery) {
    // Called without the service, so the mapping of every option onto BrowserWindowOptions can be
    // checked; its answer has four keys and no isSuc.
    const QVariantMap made = LumoRemoteWindowBrowserCreator::createBrowser(
        {{"url", "https://p.test/gift?ticket=secret#top"},
         {"transparent", true},
         {"frameless", true},
         {"showInTaskbar", true},
         {"width", 320},
         {"height", 240},
         {"visible", false},
         {"parentHandle", 4660},
         {"resizable", false},
         {"x", 10},
         {"y", 20},
         {"border", 4},
         {"captionRects", QVariantList{QVariantList{10, 0, 100, 30}, QVariantList{1, 2, 3}}},
         {"sharemem", "mem_9"}});
    ASSERT_EQ(lt::liveBrowsers().size(), 1);
    LumoCefBrowser* popup = lt::liveBrowsers().first();
    EXPECT_EQ(made.value("windowId").toInt(), popup->windowId());
    EXPECT_EQ(made.size(), 4);
    const BrowserWindowOptions& o = popup->options();
    EXPECT_EQ(popup->url(), "https://p.test/gift?ticket=secret#top");
    EXPECT_TRUE(o.transparent);
    EXPECT_TRUE(o.frameless);
    EXPECT_TRUE(o.showInTaskbar);
    EXPECT_FALSE(o.resizable);
    EXPECT_EQ(o.parentHandle, 4660);
    EXPECT_EQ(o.x, 10);
    EXPECT_EQ(o.y, 20);
    EXPECT_EQ(o.border, 4);
    // Caption entries are x, y, width, height: 10, 0, 100, 30 becomes right 10 + 100 = 110 and
    // bottom 0 + 30 = 30.
    ASSERT_EQ(o.captionRects.size(), 1u) << "a short entry is skipped";
    EXPECT_EQ(o.captionRects[0].left, 10);
    EXPECT_EQ(o.captionRects[0].top, 0);
    EXPECT_EQ(o.captionRects[0].right, 110);
    EXPECT_EQ(o.captionRects[0].bottom, 30);
    EXPECT_EQ(o.sharemem, "mem_9");
    EXPECT_NE(GetForegroundWindow(), popup->window()->hwnd()) << "not visible: not brought up";
    // The logged url loses its query and fragment, but every other option is logged, including
    // topMost at its default false although it was not passed.
    EXPECT_TRUE(
        log.contains("url:https://p.test/gift,transparent:true,topMost:false,"
                     "frameless:true,showInTaskbar:true,width:320,height:240,"
                     "visible:false,parentHandle:4660,resizable:false,sharemem:mem_9,"
                     "x:10,y:20"));
    EXPECT_FALSE(log.contains("secret"));

    // Absent sharemem, x and y are logged as null, not as 0.
    LumoRemoteWindowBrowserCreator::createBrowser({{"url", "u"}});
    EXPECT_TRUE(
        log.contains("url:u,transparent:false,topMost:false,frameless:false,"
                     "showInTaskbar:false,width:800,height:600,visible:true,"
                     "parentHandle:0,resizable:true,sharemem:null,x:null,y:null"));
}

// An address that is not valid UTF-16 loses its query and fragment in the log all the same.
TEST_F(RemoteWindowService, TheLoggedUrlLosesItsQueryInTextThatIsNotValidUtf16) {
    // A lone high surrogate and a lone low surrogate each make the text invalid UTF-16. The
    // browser still gets the exact url, while the log still cuts it before the query.
    for (const char16_t unit : {u'\xD83D', u'\xDC00'}) {
        const QString url = "https://p.test/" + QString(QChar{unit}) + "gift?ticket=secret#top";
        LumoRemoteWindowBrowserCreator::createBrowser({{"url", url}});
        EXPECT_EQ(lt::liveBrowsers().last()->url(), url);
    }
    // Each of the two creations logs the path up to gift, hence two matches.
    EXPECT_EQ(log.find("gift,transparent:false").size(), 2u);
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_FALSE(log.contains("#top"));
}

// The other process's numbers are any ints: a far edge past the largest or smallest
// coordinate stops there.
TEST_F(RemoteWindowService, CaptionRectanglesStopAtTheEndsOfTheCoordinates) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        QVariantList entry;
        RECT rect;
    };
    // clang-format off
    const Case cases[] = {
        {"an ordinary rectangle",      {10, 0, 100, 30},                     {10, 0, 110, 30}},
        {"wider than the coordinates", {kMax - 5, 0, 1000, kMax},            {kMax - 5, 0, kMax, kMax}},
        {"reaching below the least",   {kMin + 5, -7, -1000, kMin},          {kMin + 5, -7, kMin, kMin}},
        {"the extremes",               {kMax, kMin, kMax, kMin},             {kMax, kMin, kMax, kMin}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // right is left + width and bottom is top + height, clamped rather than wrapped: kMax - 5
        // + 1000 stops at kMax, and -7 + kMin stops at kMin.
        const QVariantMap made = LumoRemoteWindowBrowserCreator::createBrowser(
            {{"visible", false}, {"captionRects", QVariantList{QVariant(c.entry)}}});
        ASSERT_FALSE(lt::liveBrowsers().isEmpty());
        LumoCefBrowser* popup = lt::liveBrowsers().last();
        ASSERT_EQ(made.value("windowId").toInt(), popup->windowId());
        const std::vector<RECT>& rects = popup->options().captionRects;
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].left, c.rect.left);
        EXPECT_EQ(rects[0].top, c.rect.top);
        EXPECT_EQ(rects[0].right, c.rect.right);
        EXPECT_EQ(rects[0].bottom, c.rect.bottom);
    }
}

TEST_F(RemoteWindowService, WithoutAnAppNoWindowIsMade) {
    // Once the app is destroyed, even a plain window is refused, with isSuc false alone.
    RoomwebApp::destroy();
    EXPECT_EQ(service.openBrowserWindow({}, false), (QVariantMap{{"isSuc", false}}));
}

}  // namespace
