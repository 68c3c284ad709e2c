/*
 * Tests Link and Server. In-process links deliver from the event loop unless ImmediateDelivery is
 * in scope, local-socket links carry large framed messages, and closing either end tells the
 * other. A socket peer that sends bytes the server cannot read is closed, and takeFrames takes
 * whole frames only. Party records what a link hands it and whether it closed, and Serving turns
 * every accepted link into a Party. QTest::qWaitFor runs the event loop until a condition holds or
 * its time runs out.
 */
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTest>

#include "weftrpc/link.h"

using weftrpc::Variant;
using weftrpc::detail::Link;
using weftrpc::detail::Server;

namespace {

// A party that keeps what reaches it.
struct Party {
    std::unique_ptr<Link> link;
    std::vector<Variant> messages;
    bool closed = false;

    // The handlers capture this, so a Party must stay at one address once it has taken a link;
    // Serving's parties sit behind unique_ptr, so growing the vector never moves one.
    void take(std::unique_ptr<Link> l) {
        link = std::move(l);
        link->setHandlers([this](const Variant& m) { messages.push_back(m); },
                          [this] { closed = true; });
    }
};

// A server whose accepted links become parties.
struct Serving {
    explicit Serving(bool listen)
        : server("test", listen, [this](std::unique_ptr<Link> link) {
              parties.push_back(std::make_unique<Party>());
              parties.back()->take(std::move(link));
          }) {}
    // Declared before server, so server is destroyed first and its accept callback cannot reach a
    // destroyed vector.
    std::vector<std::unique_ptr<Party>> parties;
    Server server;
};

TEST(Link, InTheProcessDeliversFromTheEventLoopInOrderBothWays) {
    Serving serving(false);
    EXPECT_FALSE(serving.server.listens());
    Party client;
    client.take(weftrpc::detail::connectTo(serving.server.name()));
    ASSERT_TRUE(client.link);
    EXPECT_FALSE(client.link->reachesOtherProcesses());
    client.link->send(Variant(1));
    client.link->send(Variant(2));
    // Delivery waits for the event loop, so right after send the server has not even accepted the
    // link.
    EXPECT_TRUE(serving.parties.empty()) << "nothing happens inside send";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !serving.parties.empty() && serving.parties.front()->messages.size() >= 2; },
        2000));
    Party& far = *serving.parties.front();
    ASSERT_EQ(far.messages.size(), 2u);
    EXPECT_EQ(far.messages[0], Variant(1));
    EXPECT_EQ(far.messages[1], Variant(2));

    far.link->send(Variant("back"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.messages.empty(); }, 2000));
    EXPECT_EQ(client.messages[0], Variant("back"));

    // Destroying the client's link is what closes the far end.
    client.link.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return far.closed; }, 2000));
}

TEST(Link, ImmediateDeliveryHandsMessagesOnInsideSend) {
    Serving serving(false);
    Party client;
    client.take(weftrpc::detail::connectTo(serving.server.name()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !serving.parties.empty(); }, 2000));
    {
        // While this object lives, send hands the message over inside the call, so the check after
        // the block needs no wait.
        weftrpc::detail::ImmediateDelivery immediate;
        client.link->send(Variant(7));
    }
    ASSERT_EQ(serving.parties.front()->messages.size(), 1u);
}

TEST(Link, NothingReachesAPartyThatIsGoneOrAServerThatIsGone) {
    auto serving = std::make_unique<Serving>(false);
    Party client;
    client.take(weftrpc::detail::connectTo(serving->server.name()));
    const std::string name = serving->server.name();
    // Destroying the server closes the links it accepted and frees its name, so a later connectTo
    // on that name returns null.
    serving.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.closed; }, 2000))
        << "the accept was dropped with its server";
    EXPECT_EQ(weftrpc::detail::connectTo(name), nullptr);
}

TEST(Link, OverALocalSocketCarriesFramesAndTellsOfTheEnd) {
    Serving serving(true);
    ASSERT_TRUE(serving.server.listens());
    Party client;
    client.take(weftrpc::detail::connectToSocket(serving.server.name()));
    ASSERT_TRUE(client.link);
    EXPECT_TRUE(client.link->reachesOtherProcesses());
    // A 200000-byte string checks that a large message arrives whole and unchanged over the
    // socket.
    const Variant big = Variant(std::string(200000, 'x'));
    client.link->send(Variant::Map{{"op", "hello"}});
    client.link->send(big);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !serving.parties.empty() && serving.parties[0]->messages.size() == 2; },
        5000));
    EXPECT_EQ(serving.parties[0]->messages[1], big);
    serving.parties[0]->link->send(Variant(9));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.messages.empty(); }, 5000));
    EXPECT_EQ(client.messages[0], Variant(9));
    serving.parties[0]->link.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.closed; }, 5000));
}

TEST(Link, ASocketPeerThatSendsGarbageIsCutOff) {
    Serving serving(true);
    QLocalSocket raw;
    raw.connectToServer(QString::fromStdString(serving.server.name()));
    ASSERT_TRUE(raw.waitForConnected(2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !serving.parties.empty(); }, 2000));
    raw.write(QByteArray("\x02\x00\x00\x00\x09\x09", 6));  // a frame of an unknown type
    raw.flush();
    // The server side closes the link and hands no message to the party.
    ASSERT_TRUE(QTest::qWaitFor([&] { return serving.parties[0]->closed; }, 5000));
    EXPECT_TRUE(serving.parties[0]->messages.empty());
}

TEST(Frames, AreTakenWholeAndRefusedWhenTooBigOrBroken) {
    const std::string one = weftrpc::detail::frame(Variant(1));
    const std::string two = weftrpc::detail::frame(Variant("two"));
    std::vector<Variant> got;
    auto keep = [&got](const Variant& m) { got.push_back(m); };

    // One whole frame plus the first three bytes of the next: only the first is taken, and the
    // rest waits until it is complete.
    std::string buffer = one + two.substr(0, 3);
    EXPECT_TRUE(weftrpc::detail::takeFrames(buffer, keep));
    EXPECT_EQ(got, std::vector<Variant>{Variant(1)});
    EXPECT_EQ(buffer, two.substr(0, 3)) << "a partial frame stays";
    buffer += two.substr(3);
    EXPECT_TRUE(weftrpc::detail::takeFrames(buffer, keep));
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(buffer.empty());

    std::string tooBig("\x01\x00\x00\x01", 4);  // 16 MiB + 1
    EXPECT_FALSE(weftrpc::detail::takeFrames(tooBig, keep));
    std::string trailing = weftrpc::detail::frame(Variant(1));
    // Raising the low length byte by one and appending a zero byte makes the frame declare one
    // byte more than its variant uses, which takeFrames refuses.
    trailing[0] = char(trailing[0] + 1);
    trailing.push_back('\0');
    EXPECT_FALSE(weftrpc::detail::takeFrames(trailing, keep)) << "a byte after the variant";
}

}  // namespace
