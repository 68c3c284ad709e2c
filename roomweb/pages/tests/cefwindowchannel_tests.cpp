// The window object in the channel: leaving it, the client's channel events and the
// connections they renew, sub-channel messages, the frame's activity, the window-closed
// messages of pop-ups, further windows and the operations on other windows by window id,
// custom data, and what the object leaves behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "client/testing.h"
#include "farobject/testing.h"
#include "lumocefv8bind2/v8bindapp.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/pages/lumochannelwineventfilter.h"
#include "roomweb/pages/lumoipc.h"
#include "roomweb/pages/tests/windowfixture.h"
#include "tests/support/remotepeer.h"

namespace ct = client::testing;
namespace lt = lumocefcore::testing;
namespace gt = gexfw::testing;

namespace {

// How often the client was asked on the bus to leave the channel.
int leaveCalls() {
    int n = 0;
    for (const auto& call : gt::busCalls()) {
        if (call.service == "ChannelService" && call.iface == "IChannel" &&
            call.method == "asyncLeave" && call.args.isEmpty())
            ++n;
    }
    return n;
}

bool askedToLeave() {
    return leaveCalls() > 0;
}

// The channel service's connection to back-end services, which takes the sub-channel
// subscriptions.
comptr<ct::ServiceConnection> installServiceConnection() {
    auto connection = ct::make<ct::ServiceConnection>();
    ct::setServiceInterface<ILumoServiceConnectionEx>("com.lumo.serviceconnection", connection);
    return connection;
}

int activationFilters(GexFrameWindow* frame) {
    int n = 0;
    for (KZAbstractWinEvenFilter* filter : frame->winEvenFilters())
        n += qobject_cast<CefApi::LumoChannelWinEventFilter*>(filter) ? 1 : 0;
    return n;
}

// The client's "channelBeenLeft" as the window object alone hears it (the app, hearing it
// too, would close the panel).
void channelLeft(CefApi::Window& window) {
    QMetaObject::invokeMethod(&window, "on_channelLeft", Q_ARG(int, 0), Q_ARG(quint32, 88001),
                              Q_ARG(quint32, 88002));
}

using WindowInChannel = WindowObjectTest;

// ---- Leaving --------------------------------------------------------------------------

// The client announces the leave; the page gets its clean-up time; then the plug-in asks
// the client to leave, and the client's leave-ready notice closes the panel.
TEST_F(WindowInChannel, TheLeaveFlowRunsTheCleanUpTimeThenLeaves) {
    enterDocked();
    QSignalSpy willLeave(main.get(), &CefApi::Window::willLeaveChannel);
    main->setClearTime(80);
    client.channel->leaveByWindowClose = true;
    client.channel->deliverWillLeave();
    EXPECT_EQ(willLeave.size(), 1);
    EXPECT_FALSE(askedToLeave()) << "not before the clean-up time";
    ASSERT_TRUE(QTest::qWaitFor([] { return askedToLeave(); }, 5000));
    EXPECT_FALSE(client.channel->leaveByWindowClose) << "a leave, not a close";

    client.channel->deliverLeaveReady(true);
    EXPECT_FALSE(app()->hasMainBrowser()) << "the panel closes";
}

struct LeaveReadyCase {
    const char* name;
    bool byClose;
    bool ready;
    bool panelCloses;
    bool byCloseAfter;
};

class LeaveReady : public WindowObjectTest, public ::testing::WithParamInterface<LeaveReadyCase> {};

// What the client's leave-ready notice does, with the leave-by-close flag as it finds it.
TEST_P(LeaveReady, ClosesThePanelUnlessTheWindowWasClosed) {
    const LeaveReadyCase& row = GetParam();
    enterDocked();
    client.channel->leaveByWindowClose = row.byClose;
    client.channel->deliverLeaveReady(row.ready);
    EXPECT_EQ(!app()->hasMainBrowser(), row.panelCloses);
    EXPECT_EQ(client.channel->leaveByWindowClose, row.byCloseAfter);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, LeaveReady, ::testing::Values(
    LeaveReadyCase{"ready after a leave",     false, true,  true,  false},
    LeaveReadyCase{"ready after a close",     true,  true,  false, true},
    LeaveReadyCase{"not ready after a close", true,  false, false, false}),
    [](const ::testing::TestParamInfo<LeaveReadyCase>& info) {
        return QString::fromLatin1(info.param.name).replace(' ', '_').toStdString();
    });
// clang-format on

TEST_F(WindowInChannel, WithoutTheChannelInformationReadyAloneClosesThePanel) {
    enterDocked();
    ct::setServiceInterface<ILumoChannelInfomation>("com.lumo.channelservice",
                                                    comptr<ct::ChannelInfo>());
    QMetaObject::invokeMethod(main.get(), "on_leaveChannelReady", Q_ARG(bool, false));
    EXPECT_TRUE(app()->hasMainBrowser());
    QMetaObject::invokeMethod(main.get(), "on_leaveChannelReady", Q_ARG(bool, true));
    EXPECT_FALSE(app()->hasMainBrowser());
}

// Closing the main window leaves the channel by closing it; a pop-up's page may leave
// the channel too.
TEST_F(WindowInChannel, CloseOnTheMainWindowLeavesByClosingAndAnyPageMayLeave) {
    enterDocked();
    main->close();
    EXPECT_TRUE(client.channel->leaveByWindowClose);
    EXPECT_TRUE(askedToLeave());
    EXPECT_FALSE(browser()->isClosed()) << "the leave-ready notice decides";
    client.channel->deliverLeaveReady(true);
    EXPECT_TRUE(app()->hasMainBrowser());

    gt::reset();
    Popup popup;
    popup.window->leaveChannel();
    EXPECT_FALSE(client.channel->leaveByWindowClose);
    EXPECT_TRUE(askedToLeave());

    gt::reset();
    services.channelWindow->frame = nullptr;
    main->close();
    main->leaveChannel();
    EXPECT_FALSE(askedToLeave()) << "no channel window, nothing to leave";
    services.channelWindow->frame = frame.get();
}

// ---- Channel events and connections -------------------------------------------------

// However often the channel is about to be joined, each connection exists once.
TEST_F(WindowInChannel, ConnectionsAreMadeOnceHoweverOftenTheChannelIsJoined) {
    enterDocked();
    Popup popup;
    for (int i = 0; i < 3; ++i)
        client.debus->fire("ChannelService", "channelAboutToJoin", {});
    EXPECT_EQ(client.channel->leaveReadyReceivers(), 2u) << "every window object";
    EXPECT_EQ(client.channel->willLeaveReceivers(), 1u) << "the main one only";

    QSignalSpy visible(main.get(), &CefApi::Window::sigWindowVisibleChanged);
    frame->show();
    EXPECT_EQ(visible.size(), 1);

    QSignalSpy errors(main.get(), &CefApi::Window::pageErrored);
    QSignalSpy popupErrors(popup.window.get(), &CefApi::Window::pageErrored);
    emit app()->remoteWindowService()->pageErrored(9, QStringLiteral("https://far/"), 404);
    EXPECT_EQ(errors.size(), 1) << "the other process's page errors reach the main page once";
    EXPECT_TRUE(popupErrors.isEmpty());

    QSignalSpy willLeave(main.get(), &CefApi::Window::willLeaveChannel);
    client.channel->deliverWillLeave();
    EXPECT_EQ(willLeave.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return askedToLeave(); }, 5000));
    QTest::qWait(20);  // room for a second leave, which must not come
    EXPECT_EQ(leaveCalls(), 1) << "one leave";
}

// "channelBeenLeft" drops the channel window: the main window object no longer works the
// frame until the next "channelAboutToJoin".
TEST_F(WindowInChannel, TheChannelWindowGoesWithTheChannelAndComesWithTheNext) {
    enterDocked();
    channelLeft(*main);
    main->move(300, 300);
    EXPECT_EQ(frame->realFrameGeometry().topLeft(), QPoint(10, 20));
    client.debus->fire("ChannelService", "channelAboutToJoin", {});
    main->move(300, 300);
    EXPECT_EQ(frame->realFrameGeometry().topLeft(), QPoint(300, 300));
    client.debus->fire("ChannelService", "channelBeenJoined", {});
}

// The first question installs the activation filter on the frame, once; WM_ACTIVATE
// tells the page. It comes off the frame with the channel and with the object.
TEST_F(WindowInChannel, TheFramesActivityAndItsFilter) {
    enterDocked();
    QSignalSpy active(main.get(), &CefApi::Window::isActiveWnd);
    EXPECT_FALSE(main->getIsActiveWnd());
    QApplication::setActiveWindow(frame.get());
    frame->show();
    QApplication::setActiveWindow(frame.get());
    EXPECT_TRUE(main->getIsActiveWnd());
    EXPECT_EQ(activationFilters(frame.get()), 1) << "installed once";
    gt::sendWinEvent(frame.get(), WM_ACTIVATE, WA_ACTIVE, 0);
    gt::sendWinEvent(frame.get(), WM_ACTIVATE, WA_INACTIVE, 0);
    gt::sendWinEvent(frame.get(), WM_SIZE, 0, 0);
    ASSERT_EQ(active.size(), 2);
    EXPECT_TRUE(active[0][0].toBool());
    EXPECT_FALSE(active[1][0].toBool());

    Popup popup;
    EXPECT_FALSE(popup.window->getIsActiveWnd());
    EXPECT_EQ(activationFilters(frame.get()), 1);

    channelLeft(*main);
    EXPECT_EQ(activationFilters(frame.get()), 0) << "off the frame before it is freed";
    gt::sendWinEvent(frame.get(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(active.size(), 2);

    main->getIsActiveWnd();
    EXPECT_EQ(activationFilters(frame.get()), 1);
    main.reset();
    EXPECT_EQ(activationFilters(frame.get()), 0) << "and with the object";
}

// ---- Sub-channel messages -------------------------------------------------------------

// Each registration is withdrawn once: at the leave-ready notice, not again with the
// object.
TEST_F(WindowInChannel, SubChannelMessagesAreWithdrawnOnce) {
    enterDocked();
    auto connection = installServiceConnection();
    main->registerChannelMsg(88003);
    main->registerChannelMsg(88004);
    main->unregisterChannelMsg(88003);
    main->registerChannelMsg(88005);
    client.channel->leaveByWindowClose = true;
    client.channel->deliverLeaveReady(true);
    main.reset();
    EXPECT_EQ(connection->calls.calls(),
              (QStringList{"subscribe(2,88003,{31})", "subscribe(2,88004,{31})",
                           "unsubscribe(2,88003,{31})", "subscribe(2,88005,{31})",
                           "unsubscribe(2,88004,{31})", "unsubscribe(2,88005,{31})"}));
}

TEST(WindowObject, WithoutTheAppNoSubChannelIsRegistered) {
    ct::Client client = ct::ClientBuilder().channel(88001).install();
    auto connection = installServiceConnection();
    Popup popup;
    popup.window->registerChannelMsg(88003);
    EXPECT_TRUE(connection->calls.calls().isEmpty());
}

// ---- Window-closed messages -----------------------------------------------------------

// A pop-up closing itself tells the main page its window id, and so does the destruction
// of its window (a second time).
TEST_F(WindowInChannel, APopupsClosingReachesTheMainPage) {
    enterDocked();
    Popup popup;
    QSignalSpy closed(main.get(), &CefApi::Window::windowClosed);
    QSignalSpy popupClosed(popup.window.get(), &CefApi::Window::windowClosed);
    popup.window->close();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][0].toInt(), popup.id());
    EXPECT_TRUE(popup.browser->isClosed());
    lt::reportWindowDestroyed(popup.browser.data());
    ASSERT_EQ(closed.size(), 2);
    EXPECT_EQ(closed[1][0].toInt(), popup.id());
    ASSERT_EQ(popupClosed.size(), 1) << "the pop-up's own page hears of its window";
    EXPECT_EQ(popupClosed[0][0].toInt(), popup.id());
}

TEST_F(WindowInChannel, OnlyWellFormedWindowClosedMessagesCount) {
    enterDocked();
    Popup popup;
    QSignalSpy closed(main.get(), &CefApi::Window::windowClosed);
    // clang-format off
    const struct {
        const char* message;
        bool counts;
    } rows[] = {
        {R"({"inner":1,"cmd":"windowClosed"})",     true},
        {R"({"inner":"7","cmd":"windowClosed"})",   true},
        {R"({"inner":"0","cmd":"windowClosed"})",   false},
        {R"({"inner":"x","cmd":"windowClosed"})",   false},
        {R"({"inner":-1,"cmd":"windowClosed"})",    false},
        {R"({"cmd":"windowClosed"})",               false},
        {R"({"inner":1,"cmd":"windowOpened"})",     false},
        {R"([{"inner":1,"cmd":"windowClosed"}])",   false},
        {R"(windowClosed)",                         false},
        {"",                                        false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        closed.clear();
        popup.window->ipc()->sendMessageToWindow(0, QString::fromUtf8(row.message));
        EXPECT_EQ(closed.size(), row.counts ? 1 : 0);
    }
}

// ---- Further windows ------------------------------------------------------------------

class WindowsById : public WindowObjectTest {
protected:
    WindowsById() {
        RemotePeer::hostCentre();
        win32::testing::setFakeProcesses(true);  // the OSR host is asked for, not started
    }
    void enterWithHost() {
        enterDocked();
        host.publish();
        ASSERT_TRUE(RemotePeer::reachedBy(app()->remoteWindowService()));
        farobject::testing::clearCallsReceived();
    }
    static QString far(const QString& call) {
        return QStringLiteral("lumocefosr remoteowindowservice.") + call;
    }
    static void drain() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }

    RemotePeer host;
};

// A window opened for the channel is recorded among its pop-ups once its answer comes; one
// opened without the channel is not.
TEST_F(WindowsById, OpenedWindowsAreRecordedAmongTheChannelsPopups) {
    enterWithHost();
    QFuture<QVariantMap> opened = main->openBrowserWindow({{"url", "https://a/"}}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app()->popupWindows().contains(9); }, 5000));
    EXPECT_EQ(opened.result().value("windowId").toInt(), 9);
    EXPECT_EQ(app()->popupWindows().value(9), 77u);
    EXPECT_TRUE(log.contains("windowId: 9"));

    host.service.openAnswer[QStringLiteral("windowId")] = 10;
    QFuture<QVariantMap> untracked =
        main->openBrowserWindow({{"url", "https://b/"}, {"withoutChannel", 1}}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return untracked.isFinished(); }, 5000));
    drain();
    EXPECT_FALSE(app()->popupWindows().contains(10));
}

// A window of this process opened again answers at once; the main page hears of its page
// errors.
TEST_F(WindowsById, TheMainPageHearsOfPageErrorsOfLocalWindowsItOpened) {
    enterWithHost();
    Popup local;
    QSignalSpy errors(main.get(), &CefApi::Window::pageErrored);
    main->openBrowserWindow({{"windowId", local.id()}}, false);
    main->openBrowserWindow({{"windowId", local.id()}}, false);
    drain();
    EXPECT_EQ(app()->popupWindows().value(local.id()), quint32(uintptr_t(local.hwnd())));
    lt::reportPageError(local.browser.data(), QStringLiteral("https://l/"), 500);
    EXPECT_EQ(errors.size(), 1) << "relayed once";

    Popup other;
    QSignalSpy popupErrors(other.window.get(), &CefApi::Window::pageErrored);
    other.window->openBrowserWindow({{"windowId", local.id()}}, false);
    drain();
    lt::reportPageError(local.browser.data(), QStringLiteral("https://l/"), 500);
    EXPECT_TRUE(popupErrors.isEmpty()) << "a pop-up relays nothing";
}

// A request closed before its answer came ends with an empty map, which records nothing;
// one still pending when the window object goes is let go with it.
TEST_F(WindowsById, PendingRequestsEndWithoutRecordingAnything) {
    enterDocked();
    QFuture<QVariantMap> pending = main->openBrowserWindow({{"url", "https://a/"}}, false);
    app()->closePopupWindows();
    ASSERT_TRUE(pending.isFinished());
    drain();
    EXPECT_TRUE(app()->popupWindows().isEmpty());
    main->openBrowserWindow({{"url", "https://b/"}}, false);
    main.reset();
    drain();
}

struct ByIdCase {
    const char* name;
    std::function<void(CefApi::Window&, int id)> call;
    const char* farCall;  // what reaches the other process for a window of its own
};

// The main window object acts on windows of this process itself and hands the others to
// the other process; a pop-up's window object does neither.
TEST_F(WindowsById, OperationsOnOtherWindowsById) {
    // clang-format off
    const ByIdCase rows[] = {
        {"closeWindow",       [](CefApi::Window& w, int id) { w.closeWindow(id); },         "closeOtherWindow(%1)"},
        {"showWindow",        [](CefApi::Window& w, int id) { w.showWindow(id, false); },   "showWindow(%1,false)"},
        {"moveWindow",        [](CefApi::Window& w, int id) { w.moveWindow(id, 10, 20); },  "moveWindow(%1,10,20)"},
        {"resizeWindow",      [](CefApi::Window& w, int id) { w.resizeWindow(id, 10, 20); },"resizeWindow(%1,10,20)"},
        {"topMostWindow",     [](CefApi::Window& w, int id) { w.topMostWindow(id, true); }, "topMostWindow(%1,true)"},
        {"reloadIgnoreCache", [](CefApi::Window& w, int id) { w.reloadIgnoreCache(id); },   "reloadIgnoreCache(%1)"},
    };
    // clang-format on
    enterWithHost();
    const int farId = (1 << 30) + 77;
    for (const ByIdCase& row : rows) {
        SCOPED_TRACE(row.name);
        farobject::testing::clearCallsReceived();
        row.call(*main, farId);
        EXPECT_EQ(RemotePeer::waitForCalls(1), QStringList{far(row.farCall).arg(farId)});

        Popup popup;
        Popup target;
        farobject::testing::clearCallsReceived();
        const QRect before = target.rect();
        row.call(*popup.window, target.id());
        row.call(*popup.window, farId);
        QTest::qWait(20);  // room for calls that must not come
        EXPECT_TRUE(farobject::testing::callsReceived().isEmpty()) << "not from a pop-up";
        EXPECT_FALSE(target.browser->isClosed());
        EXPECT_TRUE(target.browser->window()->isVisible());
        EXPECT_EQ(target.rect(), before);
        EXPECT_FALSE(target.browser->window()->isTopMost());
    }
    // The lines a pop-up's calls write: only this one.
    EXPECT_EQ(log.find("topMostWindow _isMainWnd false ").size(), 2u);
    EXPECT_TRUE(log.find("closeWindow: ").size() == 1) << "the main object's one";
}

TEST_F(WindowsById, TheMainWindowObjectActsOnWindowsOfThisProcess) {
    enterWithHost();
    Popup target;
    target.browser->window()->setDpiScale(1.25f);
    main->moveWindow(target.id(), 10, 20);
    main->resizeWindow(target.id(), 100, 40);
    EXPECT_EQ(target.rect(), QRect(12, 25, 125, 50));
    main->topMostWindow(target.id(), true);
    EXPECT_TRUE(target.browser->window()->isTopMost());
    main->showWindow(target.id(), false);
    EXPECT_FALSE(target.browser->window()->isVisible());
    main->reloadIgnoreCache(target.id());
    EXPECT_TRUE(lt::coreCalls().contains(
        QStringLiteral("reloadIgnoreCache(%1)").arg(target.browser->cefId())));
    main->closeWindow(target.id());
    EXPECT_TRUE(target.browser->isClosed());
    QTest::qWait(20);  // room for calls that must not come
    EXPECT_TRUE(farobject::testing::callsReceived().isEmpty());
    const QString own = QString::number(browser()->windowId());
    EXPECT_TRUE(log.contains(QStringLiteral("windowId: %1, visible:false, rootWinId:%2")
                                 .arg(target.id())
                                 .arg(own)
                                 .toStdString()));
    EXPECT_TRUE(log.contains(QStringLiteral("topMostWindow windowId: %1, v:true, rootWinId:%2")
                                 .arg(target.id())
                                 .arg(own)
                                 .toStdString()));

    main->topMostWindow(999, true);
    EXPECT_TRUE(log.contains("topMostWindow not found...windowId: 999"));
}

// Id 0 reloads the caller's own browser on every window object; a pop-up also reloads its
// own by its id, and nothing else.
TEST_F(WindowsById, ReloadIgnoringTheCacheOfTheOwnBrowser) {
    enterWithHost();
    Popup popup;
    Popup other;
    const auto reloads = [](LumoCefBrowser* b) {
        return lt::coreCalls().count(QStringLiteral("reloadIgnoreCache(%1)").arg(b->cefId()));
    };
    main->reloadIgnoreCache(0);
    popup.window->reloadIgnoreCache(0);
    popup.window->reloadIgnoreCache(popup.id());
    popup.window->reloadIgnoreCache(other.id());
    EXPECT_EQ(reloads(browser()), 1);
    EXPECT_EQ(reloads(popup.browser.data()), 2);
    EXPECT_EQ(reloads(other.browser.data()), 0);
    EXPECT_TRUE(log.contains(
        QStringLiteral("reloadIgnoreCache , rootWinId:%1").arg(popup.id()).toStdString()));
}

TEST_F(WindowInChannel, SnapWindowsAreTheMainWindowObjects) {
    enterDocked();
    const QVariantList snaps{QVariantMap{{"windowId", 5}, {"offsetPos", QVariantMap{{"x", 1}}}},
                             QVariantMap{{"windowId", 6}, {"offsetPos", QVariantMap{{"x", 2}}}}};
    Popup popup;
    popup.window->addMovingSnapWindows(snaps);
    EXPECT_TRUE(app()->snapWindows().isEmpty());
    main->addMovingSnapWindows(snaps);
    EXPECT_EQ(app()->snapWindows().keys(), (QList<int>{5, 6}));
    popup.window->removeMovingSnapWindows({5});
    EXPECT_EQ(app()->snapWindows().size(), 2);
    main->removeMovingSnapWindows({"5", 6.0});
    EXPECT_TRUE(app()->snapWindows().isEmpty());
}

// ---- Custom data and the object's end -------------------------------------------------

TEST(WindowObject, CustomDataIsKeptPerObject) {
    Popup a;
    Popup b;
    EXPECT_FALSE(a.window->getCustomData("k").isNull()) << "an empty text, not a null one";
    EXPECT_EQ(a.window->getCustomData("k"), "");
    a.window->setCustomData("k", "v");
    a.window->setCustomData("k", "w");
    EXPECT_EQ(a.window->getCustomData("k"), "w");
    EXPECT_EQ(b.window->getCustomData("k"), "");
}

// The main window object leaves the client as it found it: no leave-by-close flag, no
// registrations, no pop-ups of the entry.
TEST_F(WindowInChannel, TheMainWindowObjectCleansUpAfterItself) {
    enterDocked();
    auto connection = installServiceConnection();
    main->registerChannelMsg(88003);
    app()->cachePopupWindowIds(5, 55);
    client.channel->leaveByWindowClose = true;
    Popup popup;
    popup.window->registerChannelMsg(88009);
    popup.window.reset();
    EXPECT_TRUE(client.channel->leaveByWindowClose) << "a pop-up's object leaves it be";
    EXPECT_FALSE(app()->popupWindows().isEmpty());
    main.reset();
    EXPECT_FALSE(client.channel->leaveByWindowClose);
    EXPECT_TRUE(app()->popupWindows().isEmpty());
    EXPECT_EQ(connection->calls.calls().last(), "unsubscribe(2,88003,{31})");
}

// The creator frees the window objects left at the app's teardown, the main one among
// them; that one must neither make a new app nor reach the one going.
TEST_F(WindowInChannel, TheMainWindowObjectGoesWithTheApp) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    auto connection = installServiceConnection();
    lt::reportBrowserCreated(browser()->cefId());
    QPointer<CefApi::Window> window = qobject_cast<CefApi::Window*>(
        LumoCefV8BindApp2::getInstance()->getWindowObject(browser()->cefId()));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isMainWnd());
    window->registerChannelMsg(88003);
    window->getIsActiveWnd();
    ASSERT_EQ(activationFilters(frame.get()), 1);

    RoomwebApp::destroy();
    EXPECT_FALSE(window);
    EXPECT_EQ(RoomwebApp::current(), nullptr) << "no new app";
    EXPECT_EQ(connection->calls.calls().last(), "unsubscribe(2,88003,{31})");
    EXPECT_EQ(activationFilters(frame.get()), 0);
}

}  // namespace
