/*
 * Tests how pop-up windows are placed against the channel window's frame, and how RoomwebApp
 * opens, updates and closes pop-ups through the OSR host's remote window service. snapPosition is
 * checked directly against a table of anchor rules. The fixture tests call addMovingSnapWindows,
 * cachePopupWindowIds and onChannelWindowMoved in turn: a rule moves a pop-up only after its
 * window id is cached and the frame geometry has changed. The remaining tests cover
 * openBrowserWindow, which answers at once without a service, queues its request while the host
 * process starts, scales the geometry by DPI, and updates an existing local browser in place.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/support/browserfixture.h"
#include "tests/support/remotepeer.h"

namespace ft = farobject::testing;
namespace lt = lumocefcore::testing;
namespace wt = win32::testing;
namespace gt = gexfw::testing;

namespace {

constexpr UINT kSnapFlags =
    0x0035;  // SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED

// A top-level window of 200 x 100 pixels standing for a pop-up of the OSR host.
struct Popup {
    // The window is visible and exactly 200 x 100, so placements and centring work from a known
    // size.
    Popup() {
        hwnd = CreateWindowExW(0, L"STATIC", L"popup", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
    }
    ~Popup() { DestroyWindow(hwnd); }
    // The handle is cut to 32 bits, the form that cachePopupWindowIds receives.
    quint32 id() const { return quint32(reinterpret_cast<uintptr_t>(hwnd)); }
    HWND hwnd;
};

struct SnapCase {
    const char* name;
    // Rule keys follow the later log: offsetPos x becomes 0 and y becomes 3, while anchor right
    // becomes 2 and bottom becomes 5. Key 0 takes priority over 2, and key 3 over 5.
    QMap<int, int> rules;
    QPoint expected;
};

TEST(SnapPosition, AnchorsPlaceTheWindowOnTheFrame) {
    // clang-format off
    const SnapCase cases[] = {
        {"right anchor", {{2, 10}}, {690, 350}},
        {"left wins over right, top over bottom", {{0, 5}, {2, 10}, {5, 20}}, {105, 580}},
        {"no anchors: centred", {}, {400, 350}},
        {"offsets from the centres", {{1, 7}, {4, -3}}, {407, 347}},
        {"bottom anchor", {{0, 0}, {5, 20}}, {100, 580}},
    };
    // clang-format on
    Popup popup;
    // The frame runs from 100,100 to 899,699 inclusive, so it is 800 wide and 600 high. Centring
    // the pop-up gives 100 + (800 - 200) / 2 = 400 and 100 + (600 - 100) / 2 = 350. A right anchor
    // of 10 gives 100 + 800 - 200 - 10 = 690. A bottom anchor of 20 gives 100 + 600 - 100 - 20 =
    // 580.
    const QRect frame(QPoint(100, 100), QPoint(899, 699));
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(snapPosition(popup.hwnd, c.rules, frame), c.expected);
    }
}

using Popups = BrowserTest;

TEST_F(Popups, SnapRulesWaitForTheCachedPopupAndFollowTheFrame) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    Popup popup;
    gt::setFrameGeometry(frame.get(), QRect(QPoint(100, 100), QPoint(899, 699)));
    wt::clearWindowPosCalls();
    // The rules are stored and logged, but nothing moves while no pop-up is cached for either
    // window id.
    app()->addMovingSnapWindows(
        {QVariantMap{{"windowId", 5}, {"offsetPos", QVariantMap{{"x", 10}, {"y", 20}}}},
         QVariantMap{{"windowId", 6},
                     {"anchor", QVariantMap{{"right", 10}, {"bottom", 20}, {"size", 3}}}}});
    EXPECT_TRUE(log.contains("RoomwebApp addMovingSnapWindows windowId=5 {\"0\":10,\"3\":20}"));
    EXPECT_TRUE(log.contains("RoomwebApp addMovingSnapWindows windowId=6 {\"2\":10,\"5\":20}"));
    EXPECT_TRUE(wt::windowPosCalls().empty()) << "no pop-up cached yet";

    // Caching the pop-up is not enough on its own. A move report with an unchanged frame leaves it
    // where it is.
    app()->cachePopupWindowIds(5, popup.id());
    app()->onChannelWindowMoved();
    EXPECT_TRUE(wt::windowPosCalls().empty()) << "the frame has not moved";
    // With the frame at 300,200, the offset rule places the pop-up at 300 + 10 = 310 and 200 + 20
    // = 220.
    gt::setFrameGeometry(frame.get(), QRect(QPoint(300, 200), QPoint(1099, 799)));
    wt::clearWindowPosCalls();
    app()->onChannelWindowMoved();
    auto calls = wt::windowPosCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, popup.hwnd);
    EXPECT_EQ(calls[0].x, 310);
    EXPECT_EQ(calls[0].y, 220);
    EXPECT_EQ(calls[0].flags, kSnapFlags);

    ShowWindow(frame->nativeHandle(), SW_MAXIMIZE);
    // The maximised frame starts at -8,-8, so offsets of 10 and 20 put the pop-up at 10,20.
    gt::setFrameGeometry(frame.get(), QRect(QPoint(-8, -8), QPoint(1927, 1047)));
    app()->onChannelWindowMoved();
    RECT r{};
    GetWindowRect(popup.hwnd, &r);
    EXPECT_EQ(r.left, 10) << "a maximised frame's left and top edges count 8 pixels inward";
    EXPECT_EQ(r.top, 20);

    ShowWindow(popup.hwnd, SW_MINIMIZE);
    gt::setFrameGeometry(frame.get(), QRect(0, 0, 500, 500));
    wt::clearWindowPosCalls();
    app()->onChannelWindowMoved();
    EXPECT_TRUE(wt::windowPosCalls().empty()) << "a minimised pop-up stays";

    // After applyWindowIdList with ids 5 and 6, no snap rules remain.
    app()->applyWindowIdList({5, 6});
    EXPECT_TRUE(app()->snapWindows().isEmpty());
}

// A pop-up that is already cached is placed as soon as its rule is added, so an empty anchor
// centres it at 400. Once the channel window has no frame, a new rule for id 7 is still stored,
// but nothing is moved.
TEST_F(Popups, AKnownPopupIsPlacedAtOnceAndWithoutAChannelWindowRulesAreOnlyKept) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    Popup popup;
    gt::setFrameGeometry(frame.get(), QRect(QPoint(100, 100), QPoint(899, 699)));
    app()->cachePopupWindowIds(7, popup.id());
    app()->addMovingSnapWindows({QVariantMap{{"windowId", 7}, {"anchor", QVariantMap{}}}});
    RECT r{};
    GetWindowRect(popup.hwnd, &r);
    EXPECT_EQ(r.left, 400) << "no anchor: centred";

    services.channelWindow->frame = nullptr;
    wt::clearWindowPosCalls();
    app()->addMovingSnapWindows(
        {QVariantMap{{"windowId", 7}, {"offsetPos", QVariantMap{{"x", 1}}}}});
    app()->onChannelWindowMoved();
    EXPECT_TRUE(wt::windowPosCalls().empty());
    EXPECT_EQ(app()->snapWindows().value(7).value(0), 1);
}

// The OSR host's window service, reached through the client's service centre.
class PopupsWithHost : public Popups {
protected:
    // The constructor prepares the host's service centre before any test body publishes the host.
    PopupsWithHost() { RemotePeer::hostCentre(); }
    RemotePeer host;
};

TEST_F(PopupsWithHost, ClosingTheMainBrowserClosesThePopupsAndPendingRequests) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    host.publish();
    LumoRemoteWindowServiceWrapper* wrapper = app()->remoteWindowService();
    ASSERT_TRUE(RemotePeer::reachedBy(wrapper));
    // Held answers keep openBrowserWindow pending. closePopupWindows must finish it with an empty
    // map and send closeWindows with an empty list.
    ft::setAnswerMode(ft::AnswerMode::Held);
    QFuture<QVariantMap> pending = wrapper->openBrowserWindow({{"url", "https://p.test/"}}, true);
    app()->closePopupWindows();
    EXPECT_TRUE(pending.isFinished()) << "pending requests end even without pop-ups";
    EXPECT_TRUE(pending.result().isEmpty());
    EXPECT_EQ(RemotePeer::waitForCalls(2).last(),
              "lumocefosr remoteowindowservice.closeWindows([])");

    // closeCefWeb closes the local browser and asks the host to close every cached id, 99 and then
    // the local window id. It then empties the pop-up and snap maps.
    auto local = lt::createBrowser(BrowserWindowOptions());
    app()->cachePopupWindowIds(local->windowId(), 1);
    app()->cachePopupWindowIds(99, 2);
    app()->addMovingSnapWindows({QVariantMap{{"windowId", 99}}});
    app()->closeCefWeb();
    EXPECT_TRUE(local->isClosed());
    EXPECT_EQ(RemotePeer::waitForCalls(3).last(),
              QStringLiteral("lumocefosr remoteowindowservice.closeWindows([99,%1])")
                  .arg(local->windowId()));
    EXPECT_TRUE(app()->popupWindows().isEmpty());
    EXPECT_TRUE(app()->snapWindows().isEmpty());
}

// With no window service, openBrowserWindow returns a future that is already finished and holds
// only errorMsg.
TEST_F(Popups, OpenWithoutAWindowServiceAnswersTheErrorAtOnce) {
    lt::setDpi(144, 144, 96);
    auto future = app()->openBrowserWindow({{"windowId", 0}, {"url", "u"}}, false);
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), (QVariantMap{{"errorMsg", "getRemoteWindowServiceWrapper error"}}));
}

TEST_F(PopupsWithHost, OpenAsksTheWindowServiceWithTheScaledGeometryAndStartsTheHost) {
    lt::setDpi(144, 144, 96);
    // The started host's -extl argument carries this component path with lumohostcontainer.dll
    // appended.
    services.comStore->paths["com.lumo.quarn2"] = L"/opt/lumo/com.lumo.quarn2/";
    wt::setFakeProcesses(true);
    wt::clearStartedProcesses();
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    auto future = app()->openBrowserWindow(
        {{"windowId", 0}, {"url", "https://p.test/"}, {"width", 801}, {"x", -3}}, true);
    // The request is queued and one lumohost process is started. Publishing the host then sends
    // the queued call, with a DPI factor of 144 / 96 = 1.5.
    EXPECT_FALSE(future.isFinished()) << "waits for the host";
    EXPECT_TRUE(log.contains("push to queue: openBrowserWindow"));
    EXPECT_TRUE(log.contains("try create lumohost"));
    ASSERT_EQ(wt::startedProcesses().size(), 1u);
    EXPECT_NE(wt::startedProcesses()[0].commandLine.find(
                  "-extl \"/opt/lumo/com.lumo.quarn2/lumohostcontainer.dll\""),
              std::string::npos);

    host.publish();
    const QString asked = RemotePeer::waitForCalls(1).value(0);
    EXPECT_TRUE(asked.startsWith("lumocefosr remoteowindowservice.openBrowserWindow({"))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains("\"width\":1201,")) << "801 x 1.5, truncated";
    EXPECT_TRUE(asked.contains("\"x\":-4}")) << "truncated toward zero";
    EXPECT_TRUE(asked.contains("\"height\":600,")) << "not scaled: the wire's default";
    EXPECT_TRUE(asked.endsWith("},true)"));
    ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));
    EXPECT_EQ(future.result().value("windowId").toInt(), 9) << "the host's answer";

    app()->openBrowserWindow({{"url", "https://q.test/"}}, false);
    EXPECT_EQ(wt::startedProcesses().size(), 1u) << "a ready service needs no host";
    wt::setFakeProcesses(false);
}

TEST_F(Popups, OpenAnExistingWindowUpdatesItInPlace) {
    // The screen is 1000 x 800, so a 300-wide window centred on it starts at (1000 - 300) / 2 =
    // 350.
    lt::setDpi(144, 144, 96);
    wt::setSystemMetric(SM_CXSCREEN, 1000);
    wt::setSystemMetric(SM_CYSCREEN, 800);
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    BrowserWindowOptions o;
    o.visible = false;
    o.width = 300;
    o.height = 200;
    auto popup = lt::createBrowser(o);
    const HWND hwnd = popup->window()->hwnd();

    // The answer comes at once because the browser is local. It carries the window id, the CEF id
    // and the channel window's handle.
    auto future = app()->openBrowserWindow(
        {{"windowId", popup->windowId()}, {"url", "https://n.test/"}, {"width", 801}}, false);
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().value("windowId").toInt(), popup->windowId());
    EXPECT_EQ(future.result().value("cefId").toInt(), popup->cefId());
    EXPECT_EQ(future.result().value("channelWindowHandle").toUInt(),
              quint32(reinterpret_cast<uintptr_t>(frame->nativeHandle())));
    EXPECT_EQ(popup->url(), "https://n.test/");
    RECT r{};
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, 300) << "no resize without a height";
    EXPECT_EQ(r.left, 350) << "centred on the screen";
    EXPECT_TRUE(IsWindowVisible(hwnd));

    app()->openBrowserWindow({{"windowId", popup->windowId()},
                              {"width", 400},
                              {"height", 100},
                              {"center", false},
                              {"visible", false}},
                             false);
    GetWindowRect(hwnd, &r);
    // A width of 400 and a height of 100 at a factor of 1.5 give 600 x 150. With center false, the
    // window keeps its left edge.
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 150);
    EXPECT_EQ(r.left, 350) << "not centred again";
    EXPECT_EQ(popup->url(), "https://n.test/") << "no url: no navigation";
}

TEST_F(PopupsWithHost, AZeroBaseDpiCountsAsNoScalingAndHugeSizesAreBounded) {
    // A base DPI of 0 leaves sizes unscaled, so a width of 801 stays 801.
    lt::setDpi(144, 144, 0);
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    host.publish();
    ASSERT_TRUE(RemotePeer::reachedBy(app()->remoteWindowService()));
    app()->openBrowserWindow({{"url", "https://p.test/"}, {"width", 801}}, false);
    EXPECT_TRUE(RemotePeer::waitForCalls(1).value(0).contains("\"width\":801,"));

    lt::setDpi(192, 192, 96);
    // At 192 / 96 = 2, the height 2000000000 doubles past the largest int, so the value sent
    // becomes 2147483647.
    app()->openBrowserWindow({{"url", "https://p.test/"}, {"height", 2000000000}}, false);
    EXPECT_TRUE(RemotePeer::waitForCalls(2).value(1).contains("\"height\":2147483647,"))
        << "a page's huge size stays a number";
}

}  // namespace
