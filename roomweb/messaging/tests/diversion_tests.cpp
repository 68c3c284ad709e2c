// The diversion settings that "LegacyUI" sends over its own service connection: the
// exact envelopes, the checks of the fixed times, requests before the link is ready, and
// what comes back on the link.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <memory>

#include "gexfw/messagebox.h"
#include "gexfw/testing.h"
#include "roomweb/messaging/diversionrequests.h"
#include "roomweb/messaging/lumochannellegacyui.h"
#include "roomweb/messaging/tests/messagingfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

// Builds a std::string of raw bytes from a brace list, so envelopes that hold zero bytes keep
// their full length; a string made from a char literal would end at the first zero.
std::string bytes(std::initializer_list<uint8_t> list) {
    return std::string(list.begin(), list.end());
}

// Fixture over MessagingTest, which supplies made, firstHandle, connectionsReady, connectionCalls
// and log; each test owns one DiversionRequests whose link starts unset.
class Diversion : public MessagingTest {
protected:
    // The requests with their link set up.
    DiversionRequests& linked() {
        // setUpLink may be called more than once; the first test checks that repeated calls still
        // make only one connection.
        requests.setUpLink();
        return requests;
    }
    std::vector<std::string> sent() const {
        // Reads only the first connection's send log; with no connection made, as when the
        // component factory is removed, it returns an empty list instead of indexing an empty
        // vector.
        return made.empty() ? std::vector<std::string>() : made[0]->sentBytes.calls();
    }

    DiversionRequests requests;
};

// Two setups give one connection whose calls are setId with the app id, a readiness check and
// open; sends then use the handle set in firstHandle (5 here).
TEST_F(Diversion, TheLinkIsMadeOnceWithItsAppIdAndOpenedWhenReady) {
    firstHandle = 5;
    linked();
    linked();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(connectionCalls(), (QStringList{"setId(10310)", "isReady", "open(1)"}));
    EXPECT_EQ(made[0]->dataReceivers(), 1u);
    requests.requestModifyAutoDiversionTime(7, 600);
    EXPECT_TRUE(connectionCalls().last().startsWith("send(5,")) << "on the handle opened";
}

// Each row runs one request on a freshly cleared send log and compares the single frame sent with
// the expected bytes exactly; none of the requests may show a message box.
TEST_F(Diversion, SendsTheExactEnvelopes) {
    // clang-format off
    const struct {
        const char* name;
        std::function<void(DiversionRequests&)> request;
        std::string envelope;
    } rows[] = {
        {"way", [](DiversionRequests& r) { r.requestSetDiversionWay(true, false, 7); },
         bytes({0x15, 0, 0, 0, 0xD3, 0x45, 0x27, 0, 0xC8, 0,
                7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0})},
        {"fixed-interval way off", [](DiversionRequests& r) { r.requestSetDiversionWay(false, true, 5); },
         bytes({0x15, 0, 0, 0, 0xD3, 0x45, 0x27, 0, 0xC8, 0,
                5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"interval", [](DiversionRequests& r) { r.requestModifyAutoDiversionTime(7, 600); },
         bytes({0x14, 0, 0, 0, 0xD3, 0x2B, 0x27, 0, 0xC8, 0,
                7, 0, 0, 0, 0x58, 2, 0, 0, 0, 0})},
        {"add a window", [](DiversionRequests& r) { r.requestAddFixTimeJumpedChannel(1, 2, "10:00", "10:15", 3); },
         bytes({0x28, 0, 0, 0, 0xD3, 0x39, 0x27, 0, 0xC8, 0,
                1, 0, 0, 0, 2, 0, 0, 0, 0xA0, 0x8C, 0, 0, 0, 0, 0, 0,
                0x24, 0x90, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0})},
        {"delete a window", [](DiversionRequests& r) { r.requestDeleteFixTimeJumpedChannel(1, 2, "00:00", "23:59"); },
         bytes({0x24, 0, 0, 0, 0xD3, 0x3B, 0x27, 0, 0xC8, 0,
                1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0x44, 0x51, 1, 0, 0, 0, 0, 0, 0, 0})},
    };
    // clang-format on
    linked();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing before each row keeps frames from earlier rows out of this row's comparison.
        made[0]->sentBytes.clear();
        row.request(requests);
        EXPECT_EQ(sent(), std::vector<std::string>{row.envelope});
    }
    EXPECT_TRUE(gexfw::testing::shownBoxes().isEmpty());
}

// Only "10:00"-"10:15" and "00:00"-"23:59" are sent; the start is checked before the end
// ("25:00","nope" reports the start), and spans under 15 minutes are refused, including one that
// wraps past midnight ("23:50"-"00:10").
TEST_F(Diversion, FixedTimesAreCheckedBeforeAWindowIsAdded) {
    // clang-format off
    const struct {
        const char* start;
        const char* end;
        const char* message;  // null: sent
    } rows[] = {
        {"10:00", "10:15", nullptr},
        {"10:00", "10:14", "Time Interval need bigger than 15 minutes!"},
        {"23:50", "23:55", "Time Interval need bigger than 15 minutes!"},
        {"23:50", "00:10", "Time Interval need bigger than 15 minutes!"},
        {"25:00", "10:00", "Start Time is invalid!"},
        {"", "10:00",      "Start Time is invalid!"},
        {"25:00", "nope",  "Start Time is invalid!"},
        {"10:00", "10:60", "End Time is invalid!"},
        {"00:00", "23:59", nullptr},
    };
    // clang-format on
    linked();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.start) + "-" + row.end);
        made[0]->sentBytes.clear();
        // Boxes from earlier rows stay in the list, so the count taken before the request lets
        // mid(boxes) keep only the boxes this row caused.
        const int boxes = gexfw::testing::shownBoxes().size();
        requests.requestAddFixTimeJumpedChannel(1, 2, row.start, row.end, 3);
        const QList<gexfw::testing::ShownBox> shown = gexfw::testing::shownBoxes().mid(boxes);
        if (!row.message) {
            EXPECT_EQ(sent().size(), 1u);
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        EXPECT_TRUE(sent().empty());
        ASSERT_EQ(shown.size(), 1);
        // A refusal shows exactly one parentless "Notice" box of kind "information2" with only an
        // Ok button, and sends nothing.
        EXPECT_EQ(shown[0].kind, "information2");
        EXPECT_EQ(shown[0].parent, nullptr);
        EXPECT_EQ(shown[0].title, "Notice");
        EXPECT_EQ(shown[0].text, row.message);
        EXPECT_EQ(shown[0].buttons, int(GexMessageBox::Ok));
    }
}

// A frame whose packing fails (here the pool has no block for its first field) is not
// sent half-made.
TEST_F(Diversion, AFrameThatDoesNotPackIsNotSent) {
    linked();
    // Fails the next pool allocation so the first packing breaks; the second, identical request
    // being sent shows the failure does not leave the link unusable.
    kzbase::testing::failPoolAllocations(1);
    requests.requestSetDiversionWay(true, true, 7);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(log.contains("_sendServiceFrame: the frame does not pack, uri=2573779"));
    requests.requestSetDiversionWay(true, true, 7);
    EXPECT_EQ(sent().size(), 1u);
}

// A delete only checks that both strings are hh:mm times; unlike an add it shows no box, and it
// logs once for each bad request, two here.
TEST_F(Diversion, ADeleteWithATimeThatIsNoTimeSendsNothingAndLogs) {
    linked();
    requests.requestDeleteFixTimeJumpedChannel(1, 2, "25:00", "10:00");
    requests.requestDeleteFixTimeJumpedChannel(1, 2, "10:00", "");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(log.find("requestDeleteFixTimeJumpedChannel: a time is not hh:mm").size(), 2u);
    EXPECT_TRUE(gexfw::testing::shownBoxes().isEmpty()) << "the delete asks the user nothing";
}

// The newest 16 wait for the handle and go out in order once it is known.
TEST_F(Diversion, RequestsBeforeTheLinkIsReadyWaitForIt) {
    // The link is set up while not ready, so the 17 requests queue and open(1) is not yet called.
    connectionsReady = false;
    firstHandle = 9;
    linked();
    for (quint32 second = 1; second <= 17; ++second)
        requests.requestModifyAutoDiversionTime(7, second);
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(connectionCalls().contains("open(1)"));

    // deliverReady makes handle 9 known; the queue holds at most 16, so second 1 was dropped and
    // seconds 2 to 17 go out in order, as the checks on byte offset 14 of the first and last
    // frames show.
    made[0]->deliverReady();
    const std::vector<std::string> out = sent();
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(uint8_t(out.front()[14]), 2u) << "the oldest was dropped";
    EXPECT_EQ(uint8_t(out.back()[14]), 17u);
    EXPECT_EQ(connectionCalls().filter("send(9,").size(), 16);

    // After the flush a request is sent at once, bringing the log to 17 frames.
    requests.requestModifyAutoDiversionTime(7, 18);
    EXPECT_EQ(sent().size(), 17u) << "at once from now on";
}

// Data of any length on either handle, including a frame that repeats a request's header bytes,
// causes no send, no further connection call and no log line.
TEST_F(Diversion, DataOnTheLinkIsNotActedOn) {
    linked();
    made[0]->deliverData(1, std::string(9, '\x01'));
    made[0]->deliverData(1, bytes({10, 0, 0, 0, 0xD3, 0x45, 0x27, 0, 0xC8, 0}));
    made[0]->deliverData(2, std::string(40, '\x02'));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(connectionCalls(), (QStringList{"setId(10310)", "isReady", "open(1)"}));
    EXPECT_TRUE(log.lines().empty());
}

// With the connection component's factory unset, setUpLink makes no connection and every request
// is dropped without a log line.
TEST_F(Diversion, WithoutTheComponentEveryRequestIsDropped) {
    kzbase::testing::setComponentFactory("com.lumo.serviceconnection", nullptr);
    linked();
    requests.requestSetDiversionWay(true, true, 1);
    requests.requestAddFixTimeJumpedChannel(1, 2, "10:00", "11:00", 0);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(log.lines().empty());
}

// The legacy UI sets the link up when the channel is joined and hands the pages' calls on.
TEST_F(Diversion, LegacyUiSetsUpTheLinkAtTheJoinAndTakesThePagesCalls) {
    QObject channel;
    auto legacy = std::make_unique<LumoChannelLegacyUI>(&channel, ::getComRoot());
    EXPECT_TRUE(made.empty()) << "not joined yet";
    // The join event fires twice, yet only one connection is made.
    client.debus->fire("ChannelService", "channelBeenJoined", {});
    client.debus->fire("ChannelService", "channelBeenJoined", {});
    ASSERT_EQ(made.size(), 1u);
    // The calls go by name through invokeMethod, as the pages make them; the second one's
    // five-minute window is refused with a box, so only the first is sent.
    ASSERT_TRUE(QMetaObject::invokeMethod(legacy.get(), "requestSetDiversionWay", Q_ARG(bool, true),
                                          Q_ARG(bool, false), Q_ARG(quint32, 7)));
    ASSERT_TRUE(QMetaObject::invokeMethod(
        legacy.get(), "requestAddFixTimeJumpedChannel", Q_ARG(quint32, 1), Q_ARG(quint32, 2),
        Q_ARG(QString, "10:00"), Q_ARG(QString, "10:05"), Q_ARG(quint32, 3)));
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(gexfw::testing::shownBoxes().size(), 1);
    // Once the object is destroyed, data and ready notices on the link reach no receiver;
    // dataReceivers falling to zero shows the connection was unhooked.
    legacy.reset();
    made[0]->deliverData(1, std::string(20, '\0'));
    made[0]->deliverReady();
    EXPECT_EQ(made[0]->dataReceivers(), 0u) << "the link's notices end with the object";
}

}  // namespace
