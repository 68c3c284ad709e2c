// The chat bubbles: the schema, the requests behind account tickets, both replies with
// the cache file and the setting, descriptions and payload ids, and the pushed changes.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

#include "gexfw/testing.h"
#include "kzutility/testing.h"
#include "roomweb/core/brixpack.h"
#include "roomweb/messaging/bubblereplies.h"
#include "roomweb/messaging/lumochannelbubble.h"
#include "roomweb/messaging/lumochannelmessage.h"
#include "roomweb/messaging/protocol/BubblePc.pb.h"
#include "roomweb/messaging/tests/messagingfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;
using com::lumo::ent::mobile::bubble::domain::pb::UseBubbleUnicast;

namespace {

// The tag the bubble id is written under. settingValues() keeps only writes with this tag, and
// tests seed it with gt::setSettingValue.
constexpr char kSetting[] = "config/skin/curchannelbubbleskinid";

// Serialises a unicast with appid "pclumo". A false withBubble leaves the bubble field unset
// rather than setting id 0, which the schema test tells apart with has_bubble().
std::string unicast(bool hasUsed, int id, bool withBubble = true) {
    UseBubbleUnicast message;
    message.set_appid("pclumo");
    message.set_hasused(hasUsed);
    if (withBubble)
        message.mutable_bubble()->set_id(id);
    return message.SerializeAsString();
}

// The defaults are the values the bubble accepts. PushedChanges rows that alter one of them (301,
// 124, 9000, 1002) leave the current id untouched. maxType and minType equal the enum's max and
// min checked in the schema test.
struct Frame {
    uint32_t first = 300;
    uint32_t second = 123;
    uint32_t maxType = 9001;
    uint32_t minType = 1001;
    std::string payload;
};

// Packs the payload into an inner string, together with a second entry and a trailing zero. It
// then wraps that with the two leading numbers and a length-counted two-byte tail. The
// truncated-frame row in PushedChanges is cut from this layout.
std::string frameBytes(const Frame& f) {
    brix::PackBuffer innerBuffer;
    brix::Pack inner(innerBuffer);
    inner.push_uint32(0).push_uint32(f.maxType).push_uint32(f.minType).push_varstr(f.payload);
    inner.push_uint32(1).push_uint32(5).push_varstr(std::string("five"));
    inner.push_uint32(0);
    brix::PackBuffer buffer;
    brix::Pack outer(buffer);
    outer.push_uint32(f.first).push_uint32(f.second);
    outer.push_varstr(std::string(inner.data(), inner.size()));
    outer.push_uint32(2).push(std::string("tb").data(), 2);
    return std::string(outer.data(), outer.size());
}

class Bubble : public MessagingTest {
protected:
    // Points the cache at the per-test temporary folder before any object exists, so
    // cacheFilePath() and the files tests write and read stay inside it.
    Bubble() { kzutility::testing::setCachePath(dir.filePath("cache").toStdWString()); }

    // Built lazily so a test can change configuration, services, the cache or the setting first.
    // object() alone does not call init(), and the payload test uses it without init().
    LumoChannelBubble& object() {
        if (!m_bubble)
            m_bubble = std::make_unique<LumoChannelBubble>(nullptr, ::getComRoot());
        return *m_bubble;
    }
    LumoChannelBubble& initialised() {
        object().init();
        return object();
    }
    // Tickets are delivered under the object's address. A ticket for any other value sends no
    // request, as the init test checks with requester() + 1.
    uintptr_t requester() { return reinterpret_cast<uintptr_t>(&object()); }
    // Tickets asked for so far.
    int ticketRequests() const { return ticket->calls.calls().size(); }
    // The values written to the bubble setting, in order.
    QStringList settingValues() const {
        QStringList values;
        for (const gt::SettingWrite& w : gt::settingWrites()) {
            if (w.tag == kSetting)
                values << w.value;
        }
        return values;
    }
    // Creates the cache folder first. The ASSERT only returns from this helper, so the calling
    // test keeps running after a failed open.
    void writeCache(const QByteArray& body) {
        const QString path = LumoChannelBubble::cacheFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }
    QByteArray readCache() const {
        QFile file(LumoChannelBubble::cacheFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Hands out a ticket and answers the request it sends with `body`.
    void answerNext(const QByteArray& body, bool succeed = true) {
        // Taken before the delivery, so the request the ticket triggers lands at index. Exactly
        // one new call must appear, which holds only while some request is waiting for a ticket.
        const int index = gt::httpCalls().size();
        ticket->deliver(requester(), L"tk");
        ASSERT_EQ(gt::httpCalls().size(), index + 1);
        ASSERT_TRUE(gt::answerHttp(index, {succeed, {}, body, {}}));
    }

    QTemporaryDir dir;

private:
    std::unique_ptr<LumoChannelBubble> m_bubble;
};

// A missing bubble still reads id 0, the default, while has_bubble() tells it apart from an
// explicit 0.
TEST(BubbleSchema, AMissingBubbleReadsIdZeroAndInvalidUtf8DoesNotParse) {
    UseBubbleUnicast message;
    ASSERT_TRUE(message.ParseFromString(unicast(true, 0, false)));
    EXPECT_FALSE(message.has_bubble());
    EXPECT_EQ(message.bubble().id(), 0);

    std::string bad = unicast(true, 42);
    const size_t at = bad.find("pclumo");
    ASSERT_NE(at, std::string::npos);
    // Overwriting two bytes of the appid text makes that string invalid UTF-8, and the test
    // expects parsing to fail.
    bad[at] = '\xff';
    bad[at + 1] = '\xfe';
    EXPECT_FALSE(message.ParseFromString(bad));
    // The enum bounds equal Frame's maxType and minType defaults.
    EXPECT_EQ(int(UseBubbleUnicast::max), 9001);
    EXPECT_EQ(int(UseBubbleUnicast::min), 1001);
}

// init() opens one push link with service id 15012 and asks for two tickets; the first ticket
// delivered goes to the list request, the second to the current-bubble request.
TEST_F(Bubble, InitMakesThePushLinkOnceAndAsksForTheListThenTheCurrentBubble) {
    LumoChannelBubble& bubble = initialised();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(connectionCalls(), (QStringList{"setId(15012)", "open(1)"}));
    const QString request = QStringLiteral("request(%1)").arg(quint64(requester()));
    EXPECT_EQ(ticket->calls.calls(), (QStringList{request, request}));
    EXPECT_TRUE(log.contains("first load..., my bubbleid=0"));

    // A ticket for another address sends nothing. The next ticket's text is percent-encoded in the
    // query, with é written as its UTF-8 bytes.
    ticket->deliver(requester() + 1, L"other's");
    EXPECT_TRUE(gt::httpCalls().isEmpty()) << "a ticket for another requester";
    ticket->deliver(requester(), L"a+b&c=d \u00e9");
    ticket->deliver(requester(), L"t2");
    // Only two requests were waiting, so this third ticket sends nothing.
    ticket->deliver(requester(), L"t3");
    const QList<gt::HttpCall> calls = gt::httpCalls();
    ASSERT_EQ(calls.size(), 2) << "one request per pending kind";
    EXPECT_EQ(calls[0].kind, "getNocachedResponse");
    EXPECT_EQ(calls[0].url,
              "https://bubble.lumo.example/queryUserBubbleList?appid=pclumo&"
              "ticket=a%2Bb%26c%3Dd%20%C3%A9");
    EXPECT_EQ(calls[0].tag, "bubble");
    EXPECT_EQ(calls[0].slot, "1on_queryUserBubbleList_done(bool)");
    EXPECT_EQ(calls[1].url,
              "https://bubble.lumo.example/queryCurrentUsedBubble?appid=pclumo&ticket=t2");
    EXPECT_EQ(calls[1].slot, "1on_queryCurrentUsedBubble_done(bool)");
    EXPECT_FALSE(log.contains("ticket=")) << "request URLs are never logged";

    // A second init() reuses the link and its receivers but asks for both tickets again, making
    // four requests in all.
    bubble.init();
    EXPECT_EQ(made.size(), 1u) << "the link is reused";
    EXPECT_EQ(made[0]->dataReceivers(), 1u);
    EXPECT_EQ(ticket->receivers(), 1u) << "the ticket notice is not doubled";
    EXPECT_EQ(ticketRequests(), 4);
}

TEST_F(Bubble, TestSwitchesChooseTheTestServiceAndHost) {
    testConfig->values["TestSVR"] = "1";
    // The value with a leading space still switches the tests on; together the two switches give
    // service id 25112 and the test host.
    testConfig->values["TestHttps"] = " 1";
    initialised();
    EXPECT_EQ(connectionCalls().first(), "setId(25112)");
    ticket->deliver(requester(), L"t");
    ASSERT_EQ(gt::httpCalls().size(), 1);
    EXPECT_TRUE(gt::httpCalls()[0].url.startsWith("https://bubble-test.lumo.example/"));
}

// With the ticket interface registered as null, init() asks for nothing and the cached list and
// the stored setting supply both values. A lookup of an unknown id such as 8 sends no request
// either.
TEST_F(Bubble, WithoutTheTicketServiceNothingIsAskedAndTheCacheAndSettingServe) {
    ct::setServiceInterface("com.lumo.commoncomponentlevelservice",
                            kz_interface_id<ILumoZABTicket>::text(), nullptr);
    writeCache(R"({"code":0,"data":{"bubbleDtos":[{"id":7,"name":"rose"}]}})");
    gt::setSettingValue("config", kSetting, "7");
    LumoChannelBubble& bubble = initialised();
    EXPECT_EQ(ticketRequests(), 0);
    EXPECT_EQ(bubble.currentBubbleId(), 7u);
    EXPECT_EQ(bubble.bubbleInfo(7).value("name"), "rose");
    EXPECT_TRUE(bubble.bubbleInfo(8).isEmpty());
    EXPECT_EQ(ticketRequests(), 0) << "no ticket service, no request";
    EXPECT_TRUE(log.contains("first load..., my bubbleid=7"));
}

// First start without a cache: the list is empty.
TEST_F(Bubble, AnUnlistedIdAsksForTheListOnce) {
    // init() asks for two tickets. A lookup of the unlisted 7 adds a third and logs once; a second
    // lookup of the same 7 adds nothing and logs nothing. The three tickets then meet the two init
    // requests and the list request, the last one being the list.
    LumoChannelBubble& bubble = initialised();
    EXPECT_EQ(ticketRequests(), 2);
    EXPECT_TRUE(bubble.bubbleInfo(7).isEmpty());
    EXPECT_EQ(ticketRequests(), 3);
    EXPECT_TRUE(
        log.contains("bubble id can not find in list, retry request bubblelist, bubbleid=7"));
    kzbase::testing::clearLog();
    EXPECT_TRUE(bubble.bubbleInfo(7).isEmpty());
    EXPECT_EQ(ticketRequests(), 3);
    EXPECT_TRUE(log.lines().empty());
    for (int i = 0; i < 3; ++i)
        ticket->deliver(requester(), L"t");
    ASSERT_EQ(gt::httpCalls().size(), 3);
    EXPECT_TRUE(gt::httpCalls()[2].url.contains("/queryUserBubbleList?"));
}

TEST_F(Bubble, CurrentBubbleReplies) {
    // clang-format off
    const struct {
        // Each row uses a new object with the setting at 5, and only the current-bubble request is
        // answered. An id given as text or as a number is taken. A bubble without hasUsed still
        // gives its id, while hasUsed false or a missing bubble gives 0. Any error or unreadable
        // reply keeps 5 and writes it again. A failed request writes nothing and logs no body.
        const char* name;
        const char* body;
        bool succeed;
        quint32 current;       // starting from 5
        const char* stored;    // null: nothing written
    } rows[] = {
        {"a bubble in use",      R"({"code":0,"data":{"hasUsed":true,"bubbleDto":{"id":"42"}}})", true, 42, "42"},
        {"a numeric id",         R"({"code":"0","data":{"bubbleDto":{"id":43}}})",          true, 43, "43"},
        {"none in use",          R"({"code":0,"data":{"hasUsed":false,"bubbleDto":{"id":42}}})", true, 0, "0"},
        {"no bubble",            R"({"data":{"hasUsed":true}})",                           true, 0,  "0"},
        {"an error code",        R"({"code":1,"data":{"hasUsed":false}})",                 true, 5,  "5"},
        {"a code that is no number", R"({"code":-1,"data":{"hasUsed":false}})",            true, 5,  "5"},
        {"data that is no object", R"({"code":0,"data":[1]})",                             true, 5,  "5"},
        {"no JSON",              "<html>busy</html>",                                      true, 5,  "5"},
        {"a failed request",     R"({"code":0,"data":{"hasUsed":false}})",                 false, 5, nullptr},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gt::setSettingValue("config", kSetting, "5");
        LumoChannelBubble bubble(nullptr, ::getComRoot());
        bubble.init();
        const int writes = settingValues().size();
        const int index = gt::httpCalls().size();
        ticket->deliver(reinterpret_cast<uintptr_t>(&bubble), L"t");  // the list
        ticket->deliver(reinterpret_cast<uintptr_t>(&bubble), L"t");  // the current bubble
        // Both tickets are delivered so that index + 1 is the current-bubble request; the list
        // request at index stays unanswered.
        ASSERT_TRUE(gt::answerHttp(index + 1, {row.succeed, {}, row.body, {}}));
        EXPECT_EQ(bubble.currentBubbleId(), row.current);
        const QStringList written = settingValues().mid(writes);
        EXPECT_EQ(written, row.stored ? QStringList{row.stored} : QStringList());
        EXPECT_EQ(log.contains(std::string("queryCurrentUsedBubble json=") + row.body),
                  row.succeed);
        kzbase::testing::clearLog();
    }
}

// Ids given as text are taken, entries without a usable id (missing or 0) are dropped, and a later
// duplicate id replaces the earlier one. Numbers other than the id and arrays are kept as text, so
// 1.5 reads "1.5" and [1] reads "[1]".
TEST_F(Bubble, AGoodListReplacesTheListAndTheCacheAndAnErrorReplyNeither) {
    const QByteArray good =
        R"({"code":0,"data":{"bubbleDtos":[{"id":7,"name":"rose","vip":true,"free":false,"price":1.5,"tags":[1]},)"
        R"({"name":"no id"},{"id":0,"name":"zero"},{"id":"9","name":"first nine"},{"id":9,"name":"nine"}]}})";
    LumoChannelBubble& bubble = initialised();
    EXPECT_EQ(readCache(), "<none>");
    // The first answer meets the list request; the second meets the current-bubble request with
    // empty data.
    answerNext(good);
    EXPECT_EQ(readCache(), good) << "the bubble folder was made and the body stored unchanged";
    EXPECT_TRUE(log.contains("queryUserBubbleList json="));
    answerNext(R"({"code":0,"data":{}})");

    const QVariantMap rose = bubble.bubbleInfo(7);
    EXPECT_EQ(rose.value("id"), QVariant(7u));
    EXPECT_EQ(rose.value("name"), QVariant("rose"));
    EXPECT_EQ(rose.value("vip"), QVariant(true));
    EXPECT_EQ(rose.value("free"), QVariant(false));
    EXPECT_EQ(rose.value("price"), QVariant("1.5"));
    EXPECT_EQ(rose.value("tags"), QVariant("[1]"));
    EXPECT_EQ(bubble.bubbleInfo(9).value("name"), "nine") << "the later element stays";
    const int requests = ticketRequests();
    // Id 0 is never stored, so asking for it always counts as unlisted and asks for the list
    // again.
    EXPECT_TRUE(bubble.bubbleInfo(0).isEmpty()) << "an id of 0 never enters the list";
    EXPECT_EQ(ticketRequests(), requests + 1);

    // An error reply, an empty body and a failure leave the list and the cache.
    bubble.bubbleInfo(100);
    // The lookups of 0, 100 and 101 each left a list request waiting for a ticket. Each answer
    // below therefore meets a list request: an error code, an empty body and a failed request.
    bubble.bubbleInfo(101);
    answerNext(R"({"code":1,"data":{"bubbleDtos":[]}})");
    answerNext("");
    answerNext(R"({"code":0,"data":{"bubbleDtos":[]}})", false);
    EXPECT_EQ(readCache(), good);
    EXPECT_EQ(bubble.bubbleInfo(7).value("name"), "rose");

    // The next object starts from the cache.
    LumoChannelBubble next(nullptr, ::getComRoot());
    // A new object loads the stored list during init(), before any reply arrives.
    next.init();
    EXPECT_EQ(next.bubbleInfo(9).value("name"), "nine");
}

TEST_F(Bubble, PayloadsNameTheirBubbleByTheFirstDecorationOfTypeTwo) {
    // clang-format off
    const struct {
        const char* name;
        const char* payload;
        quint32 id;
    } rows[] = {
        {"texts and numbers alike", R"({"decorationList":[{"type":1,"externalId":5},{"type":"2","externalId":"9"},{"type":2,"externalId":11}]})", 9},
        {"the first of type 2",     R"({"decorationList":[{"type":2,"externalId":11},{"type":2,"externalId":12}]})", 11},
        {"an id that is no number", R"({"decorationList":[{"type":2,"externalId":"x"},{"type":2,"externalId":12}]})", 0},
        {"no element of type 2",    R"({"decorationList":[{"type":3,"externalId":5}]})", 0},
        {"a list that is no list",  R"({"decorationList":{"type":2,"externalId":5}})", 0},
        {"no list",                 R"({"other":[]})", 0},
        {"no JSON",                 "plain chat", 0},
        {"empty",                   "", 0},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first decoration whose type is 2, as a number or as text, decides the result. Its
        // externalId is read as a number; a value that is not a number gives 0 rather than moving
        // on to a later entry. Anything other than such a list gives 0. Runs on an object without
        // init().
        EXPECT_EQ(object().getBubbleIdFromPayload(QString::fromUtf8(row.payload)), row.id);
    }
}

TEST_F(Bubble, PushedChanges) {
    // A complete frame for 43 with its last byte removed.
    std::string cut = frameBytes({300, 123, 9001, 1001, unicast(true, 43)});
    cut.resize(cut.size() - 1);
    // clang-format off
    const struct {
        const char* name;
        std::string data;
        quint32 current;     // afterwards
        const char* logged;  // the change line, or null for none
        bool listRequest;
    } rows[] = {
        {"id 42",                frameBytes({300, 123, 9001, 1001, unicast(true, 42)}), 42,
         "bubbleId Channged, bubbleId=42, oldbubbleId=0", false},
        {"a repeat",             frameBytes({300, 123, 9001, 1001, unicast(true, 42)}), 42, nullptr, false},
        {"second code 124",      frameBytes({300, 124, 9001, 1001, unicast(true, 43)}), 42, nullptr, false},
        {"first code 301",       frameBytes({301, 123, 9001, 1001, unicast(true, 43)}), 42, nullptr, false},
        {"max type 9000",        frameBytes({300, 123, 9000, 1001, unicast(true, 43)}), 42, nullptr, false},
        {"min type 1002",        frameBytes({300, 123, 9001, 1002, unicast(true, 43)}), 42, nullptr, false},
        {"an empty payload",     frameBytes({300, 123, 9001, 1001, ""}),                42, nullptr, false},
        {"a payload that does not parse", frameBytes({300, 123, 9001, 1001, "\xff\xff\xff"}), 42, nullptr, false},
        {"a truncated frame",    cut,                                                  42, nullptr, false},
        {"the header only",      std::string("\x2c\x01\0\0\x7b\0\0\0", 8),            42, nullptr, false},
        {"nothing",              std::string(),                                        42, nullptr, false},
        {"an unlisted bubble",   frameBytes({300, 123, 9001, 1001, unicast(true, 8)}),  8,
         "bubbleId Channged, bubbleId=8, oldbubbleId=42", true},
        {"a listed bubble",      frameBytes({300, 123, 9001, 1001, unicast(true, 7)}),  7,
         "bubbleId Channged, bubbleId=7, oldbubbleId=8", false},
        {"none in use",          frameBytes({300, 123, 9001, 1001, unicast(false, 7)}), 0,
         "bubbleId Channged, bubbleId=0, oldbubbleId=7", false},
    };
    // clang-format on
    LumoChannelBubble& bubble = initialised();
    // Rows run in order against one object, so each row's old id is the previous row's result.
    QSignalSpy changed(&bubble, &LumoChannelBubble::bubbleChanged);
    ct::ServiceConnection& link = *made.at(0);
    bool listed = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (std::string(row.name) == "an unlisted bubble") {
            // From here on the list holds bubble 7.
            answerNext(R"({"code":0,"data":{"bubbleDtos":[{"id":7}]}})");
            answerNext(R"({"code":0,"data":{"hasUsed":true,"bubbleDto":{"id":42}}})");
            listed = true;
        }
        kzbase::testing::clearLog();
        changed.clear();
        const int writes = settingValues().size();
        const int requests = ticketRequests();
        // A change logs once, emits bubbleChanged once with the new id and writes that id to the
        // setting. A repeat, a frame with any other header or type value, or a payload that cannot
        // be read does none of that. A change to an unlisted id also asks for the list once.
        link.deliverData(1, row.data);
        EXPECT_EQ(bubble.currentBubbleId(), row.current);
        if (row.logged) {
            EXPECT_TRUE(log.contains(row.logged));
            ASSERT_EQ(changed.size(), 1);
            EXPECT_EQ(changed[0][0].value<quint32>(), row.current);
            EXPECT_EQ(settingValues().mid(writes), QStringList{QString::number(row.current)});
        } else {
            EXPECT_TRUE(log.lines().empty());
            EXPECT_TRUE(changed.isEmpty());
            EXPECT_EQ(settingValues().size(), writes);
        }
        EXPECT_EQ(ticketRequests() - requests, row.listRequest ? 1 : 0);
        EXPECT_EQ(log.contains("retry request bubblelist"), row.listRequest);
    }
    EXPECT_TRUE(listed);
}

// LumoChannelMessage creates the bubble as its child with no object name. It initialises the
// bubble only on each channelBeenJoined, two ticket requests per join over a single link.
// Destroying the message closes the link and drops the data and ticket receivers.
TEST_F(Bubble, TheChatObjectMakesItAndInitialisesItAtEveryJoin) {
    QObject channel;
    auto message = std::make_unique<LumoChannelMessage>(&channel, ::getComRoot());
    ASSERT_TRUE(message->bubble());
    EXPECT_EQ(message->bubble()->parent(), message.get());
    EXPECT_TRUE(message->bubble()->objectName().isEmpty());
    EXPECT_EQ(ticketRequests(), 0) << "waits for the join";
    client.debus->fire("ChannelService", "channelBeenJoined", {});
    EXPECT_EQ(ticketRequests(), 2);
    client.debus->fire("ChannelService", "channelBeenJoined", {});
    EXPECT_EQ(ticketRequests(), 4);
    ASSERT_EQ(made.size(), 1u);

    message.reset();
    EXPECT_EQ(connectionCalls().last(), "close(1)") << "the push link closes with the object";
    EXPECT_EQ(made[0]->dataReceivers(), 0u);
    EXPECT_EQ(ticket->receivers(), 0u);
}

}  // namespace
