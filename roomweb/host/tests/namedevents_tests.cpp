/*
 * Tests subscribing QObject slots by name to bus events through the common service's helper,
 * calling bus methods by name, and the sigslot connect helpers. Firing an event delivers its
 * arguments to each live receiver, passes none to a slot without parameters, skips destroyed
 * receivers and queues delivery from another thread. The sigslot tests check that a receiver and
 * member connect once and that either end's destruction leaves the other consistent.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/host/tests/hostfixture.h"

namespace ct = client::testing;

namespace {

class Receiver : public QObject {
    Q_OBJECT
public:
    QVariantList joined;
    int left = 0;

public slots:
    void on_channelJoined(quint32 sid, QString name, quint32 asid, quint32 userCount,
                          quint32 logoIndex, QString logoUrl, bool isLimit, int style) {
        joined = {sid, name, asid, userCount, logoIndex, logoUrl, isLimit, style};
    }
    void on_channelLeft() { ++left; }
};

using NamedEventTest = HostTest;

// One value per slot parameter, in order and of matching types.
const QVariantList kJoined = {88001u, QString("Hall"), 520u, 3u, 1u, QString(), false, 2};

TEST_F(NamedEventTest, SlotsTakeAllArgumentsOrNone) {
    Receiver r;
    EXPECT_TRUE(
        lumo::subscribeNamedEvent("ChannelService", "channelBeenJoined", &r, "on_channelJoined"));
    EXPECT_TRUE(
        lumo::subscribeNamedEvent("ChannelService", "channelBeenLeft", &r, "on_channelLeft"));
    ASSERT_EQ(client.debus->subscriptions.size(), 2u);
    EXPECT_EQ(client.debus->subscriptions[0].slot, "on_channelJoined");

    // fire returns how many receivers got the event; another service's event of the same name
    // reaches none.
    EXPECT_EQ(client.debus->fire("ChannelService", "channelBeenJoined", kJoined), 1);
    EXPECT_EQ(r.joined, kJoined);
    EXPECT_EQ(client.debus->fire("ChannelService", "channelBeenLeft", {0, 88001u, 88002u}), 1);
    EXPECT_EQ(r.left, 1) << "a slot without arguments takes none of them";
    EXPECT_EQ(client.debus->fire("OtherService", "channelBeenLeft", {}), 0);
}

TEST_F(NamedEventTest, DestroyedReceiversAreSkipped) {
    // Deleted without unsubscribing, so fire itself must notice the receiver is gone.
    auto* r = new Receiver;
    lumo::subscribeNamedEvent("ChannelService", "channelBeenLeft", r, "on_channelLeft");
    delete r;
    EXPECT_EQ(client.debus->fire("ChannelService", "channelBeenLeft", {0, 1u, 2u}), 0);
}

TEST_F(NamedEventTest, EventsFromAnotherThreadArriveOnTheGuiThread) {
    Receiver r;
    lumo::subscribeNamedEvent("ChannelService", "channelBeenLeft", &r, "on_channelLeft");
    // The worker has finished before the check, so 0 shows the call was queued for this thread;
    // processEvents then runs it.
    QThread* worker = QThread::create([this] {
        client.debus->fire("ChannelService", "channelBeenLeft", {0, 1u, 2u});
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(r.left, 0) << "queued";
    QCoreApplication::processEvents();
    EXPECT_EQ(r.left, 1);
}

TEST_F(NamedEventTest, WithoutTheHelperNothingIsSubscribed) {
    Receiver r;
    // Subscribing needs the common service's helper; without it nothing is recorded.
    ct::removeService("com.lumo.commonservice");
    EXPECT_FALSE(
        lumo::subscribeNamedEvent("ChannelService", "channelBeenLeft", &r, "on_channelLeft"));
    EXPECT_TRUE(client.debus->subscriptions.empty());
}

TEST_F(NamedEventTest, LateBoundCallPassesItsArgumentsAndAnswer) {
    // The argument list reaches the bus unchanged; a method without an answer, or a null helper,
    // gives an invalid QVariant.
    client.debus->setAnswer("ImService", "IMessenger", "getVip", QVariant(3));
    comptr<ILumoDebusHelper> helper = getComService<ILumoDebusHelper>("com.lumo.commonservice");
    EXPECT_EQ(debusHelperInvoke(helper.get(), "ImService", "IMessenger", "getVip", {7, "x"}),
              QVariant(3));
    ASSERT_EQ(client.debus->calls.size(), 1u);
    EXPECT_EQ(client.debus->calls[0].args, (QVariantList{7, "x"}));
    EXPECT_FALSE(debusHelperInvoke(helper.get(), "ChannelService", "IChannel", "x", {}).isValid());
    EXPECT_FALSE(debusHelperInvoke(nullptr, "ImService", "IMessenger", "getVip", {}).isValid());
}

struct Listener : sigslot::has_slots {
    std::vector<int> got;
    void onValue(int v) { got.push_back(v); }
    void onOther(int v) { got.push_back(-v); }
};

TEST(SigslotHelpers, ConnectOnceDisconnectAndEndWithTheReceiver) {
    sigslot::signal1<int> signal;
    Listener a;
    // The args1 and plain forms add the same connection, while another member of the same receiver
    // is new; calls follow connection order, 5 then -5.
    sigslotConnectArgs1(signal, &a, &Listener::onValue);
    sigslotConnect(signal, &a, &Listener::onValue);
    sigslotConnect(signal, &a, &Listener::onOther);
    EXPECT_EQ(signal.connectionCount(), 2u) << "the same receiver and member only once";
    signal(5);
    EXPECT_EQ(a.got, (std::vector<int>{5, -5}));

    {
        Listener b;
        sigslotConnect(signal, &b, &Listener::onValue);
        EXPECT_EQ(signal.connectionCount(), 3u);
    }
    EXPECT_EQ(signal.connectionCount(), 2u) << "a destroyed receiver is disconnected";

    // Disconnecting a receiver drops all its members at once.
    sigslotDisconnect(signal, &a);
    EXPECT_EQ(signal.connectionCount(), 0u);
    signal(6);
    EXPECT_EQ(a.got.size(), 2u);
}

TEST(SigslotHelpers, ReceiverOutlivingItsSignalIsLeftClean) {
    Listener a;
    {
        // The signal's destruction must remove itself from the listener, or disconnect_all would
        // reach freed memory.
        sigslot::signal1<int> signal;
        sigslotConnect(signal, &a, &Listener::onValue);
    }
    a.disconnect_all();  // must not reach the destroyed signal
    SUCCEED();
}

}  // namespace

#include "namedevents_tests.moc"
