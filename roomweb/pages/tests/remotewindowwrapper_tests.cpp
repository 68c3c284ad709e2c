// The app's remote window client and wrapper against a stand-in service of the OSR host.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "roomweb/pages/lumoroot.h"
#include "tests/support/entryfixture.h"
#include "tests/support/remotepeer.h"
#include "weftrpc/testing.h"

namespace ft = farobject::testing;
namespace lt = lumocefcore::testing;

// A service whose methods do not match the calls: one of another argument count, the
// others missing.
class OddWindowService : public QObject {
    Q_OBJECT
public:
    // Takes the service's registered name, so the wrapper finds it just as it would the real one.
    OddWindowService() { setObjectName(QStringLiteral("remoteowindowservice")); }
    // Two ints, while the wrapper's moveWindow sends three, so the wrapper finds no matching
    // method.
    Q_INVOKABLE void moveWindow(int, int) {}
};

namespace {

class RemoteWindows : public EntryWithMemoriesTest {
protected:
    // The service centre is up but the host has not published, so the wrapper's calls start out
    // queued until hostUp.
    RemoteWindows() {
        RemotePeer::hostCentre();
        enter();
        wrapper = app()->remoteWindowService();
    }

    // The host comes up and the wrapper finds its service.
    void hostUp() {
        host.publish();
        ASSERT_TRUE(RemotePeer::reachedBy(wrapper));
    }
    // If the future never finishes, a marker map is returned instead of blocking in result(), so
    // the comparison fails visibly.
    QVariantMap resultOf(QFuture<QVariantMap> future) {
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
        return future.isFinished() ? future.result() : QVariantMap{{"unfinished", true}};
    }

    RemotePeer host;
    LumoRemoteWindowServiceWrapper* wrapper = nullptr;
};

TEST_F(RemoteWindows, ACallMadeBeforeTheHostIsUpIsSentOnceWhenItsServiceIsFound) {
    ASSERT_NE(wrapper, nullptr);
    EXPECT_FALSE(app()->isOsr());
    // Queued while no host is reachable, yet reported as accepted.
    EXPECT_TRUE(wrapper->moveWindow(3, 10, 20));
    EXPECT_TRUE(log.contains("push to queue: moveWindow"));
    host.publish();
    EXPECT_EQ(RemotePeer::waitForCalls(1),
              QStringList{"lumocefosr remoteowindowservice.moveWindow(3,10,20)"});
    EXPECT_FALSE(wrapper->isDelayTimerActive()) << "sent by the first tick, which stopped it";
    // Waits past further ticks of the delay timer to show the queued call is not sent a second
    // time.
    QTest::qWait(250);
    EXPECT_EQ(ft::callsReceived().size(), 1) << "once";

    // Text ids go out as ints, as wireWindowIds converts them.
    EXPECT_TRUE(wrapper->closeWindows({"12", 13}));
    EXPECT_TRUE(wrapper->sendMessage(1, 0, QStringLiteral("hi")));
    EXPECT_EQ(RemotePeer::waitForCalls(3).mid(1),
              (QStringList{"lumocefosr remoteowindowservice.closeWindows([12,13])",
                           "lumocefosr remoteowindowservice.sendMessage(1,0,\"hi\")"}))
        << "sent at once now";
}

TEST_F(RemoteWindows, ARefusedOpenIsMadeHereWhenTheKindBelongsHere) {
    // The host refuses every open with isSuc 0.
    host.service.openAnswer = {{"windowId", 0}, {"windowHandle", 0}, {"cefId", 0}, {"isSuc", 0}};
    hostUp();
    const int before = lt::liveBrowsers().size();
    // The open is refused and not OSR, so the wrapper makes the window in this process; that
    // answer carries no isSuc.
    const QVariantMap here =
        resultOf(wrapper->openBrowserWindow({{"url", "https://p.test/"}}, false));
    ASSERT_EQ(lt::liveBrowsers().size(), before + 1);
    LumoCefBrowser* made = lt::liveBrowsers().last();
    EXPECT_EQ(made->url(), "https://p.test/");
    EXPECT_EQ(here.value("windowId").toInt(), made->windowId());
    EXPECT_FALSE(here.contains("isSuc"));

    // Refused and OSR: the refused map comes back without isSuc, and no browser is made here.
    const QVariantMap osr =
        resultOf(wrapper->openBrowserWindow({{"url", "https://q.test/"}}, true));
    EXPECT_EQ(osr, (QVariantMap{{"windowId", 0}, {"windowHandle", 0}, {"cefId", 0}}))
        << "an OSR window is not made in the client process";
    EXPECT_EQ(lt::liveBrowsers().size(), before + 1);
}

TEST_F(RemoteWindows, EnsureForegroundOneBringsTheNewWindowToTheForeground) {
    // A real window whose handle the host gives back as its answer.
    const HWND window = CreateWindowExW(0, L"STATIC", L"w", WS_POPUP, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr);
    host.service.openAnswer["windowHandle"] = quint32(reinterpret_cast<uintptr_t>(window));
    hostUp();
    // ensureForeground 2 does not raise the window; the 1 below does.
    resultOf(wrapper->openBrowserWindow({{"ensureForeground", 2}}, true));
    EXPECT_NE(GetForegroundWindow(), window);
    const QVariantMap answer =
        resultOf(wrapper->openBrowserWindow({{"ensureForeground", 1}}, true));
    EXPECT_EQ(GetForegroundWindow(), window);
    // The handle comes back as a signed int, and isOsr as the int 1.
    EXPECT_EQ(answer, (QVariantMap{{"windowId", 9},
                                   {"windowHandle", int(reinterpret_cast<uintptr_t>(window))},
                                   {"cefId", 3},
                                   {"isOsr", 1}}));
    DestroyWindow(window);
}

TEST_F(RemoteWindows, ClosedOpenRequestsAnswerEmptyAndTheirLateAnswersAreIgnored) {
    hostUp();
    // Answers are held, so the open stays pending until closeAllPendingOpenRequests finishes it
    // with an empty map; the late answer then adds no second result.
    ft::setAnswerMode(ft::AnswerMode::Held);
    QFuture<QVariantMap> pending = wrapper->openBrowserWindow({}, true);
    ASSERT_TRUE(waitFor([] { return ft::heldAnswers() == 1; }));
    wrapper->closeAllPendingOpenRequests();
    ASSERT_TRUE(pending.isFinished());
    EXPECT_TRUE(pending.result().isEmpty());
    ft::releaseAnswers();
    QTest::qWait(20);
    EXPECT_EQ(pending.resultCount(), 1);
    EXPECT_TRUE(pending.result().isEmpty());
}

TEST_F(RemoteWindows, CallsThatCannotBeMadeAnswerFalseWithTheirLogLines) {
    OddWindowService odd;
    auto node = std::make_unique<weftrpc::Qt4FarObjectNode>(
        serviceCenterConnectionString().toStdString(), "lumocefosr", "alpc");
    // The open is queued before the odd service is registered, so it is sent only once the wrapper
    // reaches that service.
    QFuture<QVariantMap> queued = wrapper->openBrowserWindow({}, true);
    node->registerObject(&odd);
    ASSERT_TRUE(RemotePeer::reachedBy(wrapper));
    EXPECT_TRUE(resultOf(queued).isEmpty()) << "a queued open that cannot be sent ends";
    EXPECT_TRUE(log.contains("Unlikely method empty: openBrowserWindow"));

    // The argument count does not match, so no call is made and the wrapper returns false at once.
    EXPECT_FALSE(wrapper->moveWindow(1, 2, 3));
    EXPECT_TRUE(log.contains("Unlikely not find method: moveWindow"));
    EXPECT_FALSE(wrapper->reloadIgnoreCache(1));
    EXPECT_TRUE(log.contains("Unlikely method empty: reloadIgnoreCache"));
    // With a service reached but no matching method, an open finishes at once with an empty map.
    QFuture<QVariantMap> open = wrapper->openBrowserWindow({}, true);
    EXPECT_TRUE(open.isFinished());
    EXPECT_TRUE(open.result().isEmpty());

    // With no remote object every call fails; callsReceived stays empty, showing nothing reached
    // the odd service.
    wrapper->setRemoteObject(0, nullptr);
    EXPECT_FALSE(wrapper->showWindow(1, true));
    EXPECT_TRUE(log.contains("m_remoteObj is null: showWindow"));
    EXPECT_TRUE(ft::callsReceived().isEmpty());
}

TEST_F(RemoteWindows, TheQueueHoldsAThousandCalls) {
    // With no host, every call queues until kMaxQueuedCalls; one more is dropped and returns
    // false.
    for (int i = 0; i < LumoRemoteWindowServiceWrapper::kMaxQueuedCalls; ++i)
        ASSERT_TRUE(wrapper->showWindow(i, true));
    EXPECT_FALSE(wrapper->showWindow(-1, true));
    EXPECT_TRUE(log.contains("queue full, call dropped: showWindow"));
    // A full queue also refuses an open at once with an empty map.
    QFuture<QVariantMap> refused = wrapper->openBrowserWindow({}, true);
    EXPECT_TRUE(refused.isFinished());
    EXPECT_TRUE(refused.result().isEmpty());
}

TEST_F(RemoteWindows, TheHostGoingDownEndsSentOpensAndTellsThePages) {
    hostUp();
    QSignalSpy exits(app()->root(), &LumoRoot::sigLumoHostExit);
    ft::setAnswerMode(ft::AnswerMode::Held);
    QFuture<QVariantMap> sent = wrapper->openBrowserWindow({}, true);
    ASSERT_TRUE(waitFor([] { return ft::heldAnswers() == 1; }));
    // Dropping the host's node ends the held open with an empty map, clears the remote object id
    // and restarts the delay timer, so later calls queue again.
    ASSERT_TRUE(ft::dropNode("lumocefosr"));
    ASSERT_TRUE(waitFor([&] { return exits.size() == 1; }));
    EXPECT_TRUE(log.contains("lumohost exit"));
    ASSERT_TRUE(sent.isFinished());
    EXPECT_TRUE(sent.result().isEmpty());
    EXPECT_EQ(wrapper->remoteObjectId(), 0u);
    EXPECT_TRUE(wrapper->isDelayTimerActive()) << "calls wait for the next host";
    EXPECT_TRUE(wrapper->moveWindow(1, 1, 1));
    // Releases the held answers so their threads can end.
    ft::releaseAnswers();
}

TEST_F(RemoteWindows, AnswersInsideTheCallOrFromAnotherThreadReachThePage) {
    hostUp();
    ft::setAnswerMode(ft::AnswerMode::InsideCall);
    // With answers given inside the call, the open still resolves with the host's windowId.
    QFuture<QVariantMap> inside = wrapper->openBrowserWindow({}, true);
    EXPECT_EQ(resultOf(inside).value("windowId").toInt(), 9);

    ft::setAnswerMode(ft::AnswerMode::FromOtherThread);
    QList<QFuture<QVariantMap>> others;
    // Twenty opens plus the one above make the 21 calls awaited below.
    for (int i = 0; i < 20; ++i)
        others << wrapper->openBrowserWindow({}, true);
    ASSERT_TRUE(waitFor([] {
        ft::waitForAnswerThreads();
        return ft::callsReceived().size() == 21;
    }));
    // Whether an answer or the close arrives first, each future must end with exactly one result.
    wrapper->closeAllPendingOpenRequests();  // racing the answers on their way
    for (const QFuture<QVariantMap>& f : others) {
        EXPECT_TRUE(waitFor([&] { return f.isFinished(); }));
        EXPECT_EQ(f.resultCount(), 1);
    }
    ft::waitForAnswerThreads();
    QTest::qWait(10);
}

TEST_F(RemoteWindows, AnAnnouncementAgainReplacesTheConnectionAndPageErrorsComeOnce) {
    hostUp();
    ServiceCenterClient registry(serviceCenterConnectionString().toStdString());
    ASSERT_TRUE(waitFor([&] { return registry.services().count("lumocefosr") == 1; }));
    // Announcing the same service again makes the wrapper drop its connection before connecting
    // anew.
    weftrpc::testing::announceService("lumocefosr", registry.services().at("lumocefosr"), 0, 0);
    EXPECT_EQ(wrapper->remoteObjectId(), 0u) << "the old connection went first";
    ASSERT_TRUE(RemotePeer::reachedBy(wrapper));

    QSignalSpy errors(wrapper, &LumoRemoteWindowServiceWrapper::pageErrored);
    // The service's end of the new signal connection, made from the event loop; the old
    // one's end goes meanwhile.
    QTest::qWait(200);
    emit host.service.pageErrored(5, QStringLiteral("u"), -105);
    ASSERT_TRUE(waitFor([&] { return errors.size() == 1; }));
    // Waits a little longer so that a second delivery, through the old connection, would be seen.
    QTest::qWait(20);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toInt(), 5);
    EXPECT_EQ(errors[0][1].toString(), "u");
    EXPECT_EQ(errors[0][2].toInt(), -105);
}

TEST_F(RemoteWindows, ASecondServiceObjectLaterInTheListIsNotLookedAt) {
    FakeWindowService second;
    second.openAnswer["windowId"] = 2;
    host.service.openAnswer["windowId"] = 1;
    host.node = std::make_unique<weftrpc::Qt4FarObjectNode>(
        serviceCenterConnectionString().toStdString(), "lumocefosr", "alpc");
    // Both objects are on one node; the wrapper answers from the first one registered.
    host.node->registerObject(&host.service);
    host.node->registerObject(&second);
    ASSERT_TRUE(RemotePeer::reachedBy(wrapper));
    EXPECT_EQ(resultOf(wrapper->openBrowserWindow({}, true)).value("windowId").toInt(), 1);
    // Drops the node while the local second object still exists, since the node was given its
    // address.
    host.node.reset();
}

}  // namespace

#include "remotewindowwrapper_tests.moc"
