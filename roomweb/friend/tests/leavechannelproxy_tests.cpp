// The leave-channel proxy over the client's leave takeover: switching it, the takeover
// signal, the page's acknowledgement and confirmation, and the leave going on.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "roomweb/friend/logic/leavechannelproxy.h"
#include "roomweb/friend/tests/friendobjectsfixture.h"
#include "tests/support/realclock.h"

namespace {

// The client calls are recorded as text; the expected texts are compared as they stand.
const QString kEnable = QStringLiteral("enableLeaveTakeover(268435460)");
const QString kDisable = QStringLiteral("disableLeaveTakeover");

class LeaveProxyTest : public FriendObjectTest {
protected:
    // The proxy starts listening for the client's takeover signal, which every test relies on.
    LeaveProxyTest() { proxy->_listenSignal(true); }

    // The client's calls about the takeover.
    QStringList takeoverCalls() const {
        QStringList calls;
        // Keeps only the recorded channel calls that contain "Leave", so enabling, disabling and
        // going on appear in order without unrelated calls.
        for (const QString& call : client.channel->calls.calls()) {
            if (call.contains(QLatin1String("Leave")))
                calls << call;
        }
        return calls;
    }
    // The proxy's child timer is the acknowledgement timer; findChild returns the first QTimer
    // child.
    QTimer* ackTimer() const { return proxy->findChild<QTimer*>(); }
    // The page armed the takeover and the client raised it with `joinInfo`.
    void takeOver(const QMap<int, QVariant>& joinInfo) {
        // Setting the flag records the enable call before the client raises the takeover, so every
        // expected list starts with kEnable.
        proxy->setHandleFlag(true);
        client.channel->deliverLeaveTakeover(joinInfo);
    }

    std::unique_ptr<logic::LeaveChannelProxy> proxy = std::make_unique<logic::LeaveChannelProxy>();
    // Counts how often the page is told that the channel wants to leave.
    QSignalSpy wantToLeave{proxy.get(), &logic::LeaveChannelProxy::sigChannelWantToLeave};
};

// A nonzero sid under key 0 counts as a jump: it is logged, the takeover is disabled and the leave
// goes on at once with the same map, and neither the page nor the timer is involved.
TEST_F(LeaveProxyTest, AJumpToAnotherChannelGoesOnAtOnce) {
    takeOver({{0, 12345u}, {3, QStringLiteral("x")}});
    EXPECT_TRUE(log.contains("ignore jump channel: sid:12345"));
    EXPECT_EQ(takeoverCalls(),
              (QStringList{kEnable, kDisable, "continueLeaveChannel({0:12345,3:x})"}));
    EXPECT_TRUE(wantToLeave.isEmpty());
    EXPECT_FALSE(ackTimer()->isActive());
}

TEST_F(LeaveProxyTest, ALeaveIsShownToThePageAndGoesOnWithoutAnAcknowledgement) {
    // Both an empty map and sid 0 count as a leave rather than a jump.
    for (const QMap<int, QVariant>& joinInfo :
         {QMap<int, QVariant>{}, QMap<int, QVariant>{{0, 0u}, {1, 7u}}}) {
        SCOPED_TRACE(joinInfo.size());
        client.channel->calls.reset();
        client.debus->calls.clear();
        wantToLeave.clear();
        takeOver(joinInfo);
        // Exactly one bus call is made: showChannelWindow(true) on ChannelService/IChannel.
        ASSERT_EQ(client.debus->calls.size(), 1u);
        EXPECT_EQ(client.debus->calls[0].method, "showChannelWindow");
        EXPECT_EQ(client.debus->calls[0].service + "/" + client.debus->calls[0].iface,
                  "ChannelService/IChannel");
        EXPECT_EQ(client.debus->calls[0].args, QVariantList{true});
        EXPECT_EQ(wantToLeave.size(), 1);
        EXPECT_EQ(takeoverCalls(), QStringList{kEnable}) << "the client waits";
        ASSERT_TRUE(ackTimer()->isActive());
        EXPECT_TRUE(ackTimer()->isSingleShot());
        EXPECT_EQ(ackTimer()->interval(), 3000);
        // The timer's end.
        proxy->on_timeout();
        // When the timer ends, the proxy disables the takeover and goes on with the map it was
        // given; mid(1) skips the enable call.
        EXPECT_EQ(takeoverCalls().mid(1),
                  (QStringList{kDisable, joinInfo.isEmpty() ? "continueLeaveChannel({})"
                                                            : "continueLeaveChannel({0:0,1:7})"}));
    }
}

// By the real clock, the client goes on no sooner than 3000 ms after the page heard of the
// leave: the page has all of that time to acknowledge.
TEST_F(LeaveProxyTest, WithoutAnAcknowledgementTheLeaveGoesOnNoSoonerThan3000Ms) {
    const QElapsedTimer clock = realclock::startPastAHalfSecond();
    takeOver({});
    ASSERT_EQ(wantToLeave.size(), 1);
    // qWaitFor runs the event loop for up to 6000 ms, so the real 3000 ms timer can fire.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return takeoverCalls().contains("continueLeaveChannel({})"); }, 6000));
    EXPECT_GE(clock.elapsed(), 3000);
}

// An acknowledgement stops the timer, and nothing goes on until handled(); handled() then disables
// the takeover and goes on once, and later calls find no leave waiting.
TEST_F(LeaveProxyTest, AnAcknowledgedLeaveWaitsForTheConfirmationAndGoesOnOnce) {
    takeOver({});
    proxy->channelLeaveEventAck();
    EXPECT_FALSE(ackTimer()->isActive());
    EXPECT_EQ(takeoverCalls(), QStringList{kEnable});
    proxy->handled();
    const QStringList once{kEnable, kDisable, "continueLeaveChannel({})"};
    EXPECT_EQ(takeoverCalls(), once);
    // A late timer or a second confirmation finds nothing to go on with.
    proxy->on_timeout();
    proxy->handled();
    EXPECT_EQ(takeoverCalls(), once);
}

// A confirmation without an acknowledgement still stops the timer, so its end cannot start a
// second leave.
TEST_F(LeaveProxyTest, AConfirmationBeforeTheTimerEndsStopsIt) {
    takeOver({});
    proxy->handled();
    EXPECT_FALSE(ackTimer()->isActive()) << "no second leave when it would have ended";
    EXPECT_EQ(takeoverCalls().count("continueLeaveChannel({})"), 1);
}

// Repeating the same flag value sends nothing, so two pairs of calls give one enable and one
// disable.
TEST_F(LeaveProxyTest, TheClientIsAskedOnlyWhenTheFlagChanges) {
    proxy->setHandleFlag(true);
    proxy->setHandleFlag(true);
    proxy->setHandleFlag(false);
    proxy->setHandleFlag(false);
    EXPECT_EQ(takeoverCalls(), (QStringList{kEnable, kDisable}));
    EXPECT_TRUE(log.contains("m_leaveChannelHandleFlag=true, flag=true"));
}

// The flag was never set, so there is no enable or disable: the leave goes on at once and the page
// is not told.
TEST_F(LeaveProxyTest, WithTheFlagClearTheLeaveGoesOnAtOnce) {
    client.channel->deliverLeaveTakeover({{0, 0u}});
    EXPECT_EQ(takeoverCalls(), QStringList{"continueLeaveChannel({0:0})"});
    EXPECT_TRUE(wantToLeave.isEmpty());
}

// With no takeover waiting, handled() only disables the takeover.
TEST_F(LeaveProxyTest, WithoutATakeoverAConfirmationLetsNothingGoOn) {
    proxy->setHandleFlag(true);
    proxy->handled();
    EXPECT_EQ(takeoverCalls(), (QStringList{kEnable, kDisable}));
}

// Listening again keeps a single receiver. When the client offers no takeover signal, listening
// logs the pointer line and connects nothing, so the count stays 0 after the offer returns.
TEST_F(LeaveProxyTest, ListeningConnectsOnceAndStopsOnRequest) {
    proxy->_listenSignal(true);
    EXPECT_EQ(client.channel->leaveTakeoverReceivers(), 1u);
    proxy->_listenSignal(false);
    EXPECT_EQ(client.channel->leaveTakeoverReceivers(), 0u);
    client.channel->takeoverOffered = false;
    kzbase::testing::clearLog();
    proxy->_listenSignal(true);
    EXPECT_TRUE(log.contains("pSigLeaveChannelTakeover="));
    client.channel->takeoverOffered = true;
    EXPECT_EQ(client.channel->leaveTakeoverReceivers(), 0u);
}

// The leave ends the entry inside the client's call, and the proxy with it.
TEST_F(LeaveProxyTest, TheLeaveMayDeleteTheProxyInsideTheGoOn) {
    // The client's go-on call destroys the proxy while the proxy is still inside its own timer
    // slot.
    client.channel->leaving = [&] { proxy.reset(); };
    takeOver({});
    QTimer* timer = ackTimer();
    ASSERT_TRUE(timer->isActive());
    // Through the timer itself, as its end would.
    QTest::qWait(3200);
    EXPECT_FALSE(proxy);
    EXPECT_EQ(takeoverCalls().count("continueLeaveChannel({})"), 1);
    // The destroyed proxy leaves no receiver on the takeover signal.
    EXPECT_EQ(client.channel->leaveTakeoverReceivers(), 0u);
}

}  // namespace
