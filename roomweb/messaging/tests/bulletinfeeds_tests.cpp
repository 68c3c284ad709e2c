// "ChannelBulletin": the advertisements, the card background and the live
// recommendations with their refresh timer.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QSignalSpy>
#include <QTimer>
#include <climits>

#include "roomweb/messaging/bulletinreplies.h"
#include "roomweb/messaging/tests/bulletinfixture.h"
#include "tests/support/qtprint.h"

namespace gt = gexfw::testing;

namespace {

using BulletinFeeds = BulletinTest;

// Tags that the HTTP test double records with each request. answer() finds the newest request by
// its tag, so each constant must equal the tag the bulletin sends for that feed, as the first test
// checks.
const QString kAds = QStringLiteral("advertisement");
const QString kBackground = QStringLiteral("unknown");
const QString kLive = QStringLiteral("live_entry_request");

QByteArray ad(const char* priority, const char* name) {
    return QStringLiteral(R"({"priority":"%1","img":"%2.png","link":"https://ad/%2","text":"%2"})")
        .arg(priority, name)
        .toUtf8();
}

// initialize() sends the advertisement and background requests, and requestLiveShowInfo() sends
// the live one. The test expects exactly three calls in that order, each a no-cache GET tagged for
// its feed.
TEST_F(BulletinFeeds, RequestsEachFeedFromItsService) {
    bulletin()->initialize();
    bulletin()->requestLiveShowInfo();
    const QList<gt::HttpCall> calls = gt::httpCalls();
    // ASSERT rather than EXPECT, because the lines below index the first three calls.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].kind, "getNocachedResponse");
    EXPECT_TRUE(calls[0].url.startsWith("https://"));
    EXPECT_TRUE(calls[0].url.endsWith("/ad/bulletinForRotate?v=8x")) << calls[0].url.toStdString();
    EXPECT_EQ(calls[0].tag, kAds);
    EXPECT_TRUE(calls[1].url.endsWith("/info.php?sids=88001")) << calls[1].url.toStdString();
    EXPECT_EQ(calls[1].tag, kBackground);
    EXPECT_TRUE(calls[2].url.endsWith("/live/getRecoLives?type=1")) << calls[2].url.toStdString();
    EXPECT_EQ(calls[2].tag, kLive);
    for (const gt::HttpCall& call : calls)
        EXPECT_EQ(call.kind, "getNocachedResponse");
}

// ---- Advertisements ----

struct AdCase {
    // Passed to SCOPED_TRACE, so a failing case is named in the output.
    const char* name;
    // Becomes the reply's success flag; false stands for a failed download whatever the body
    // holds.
    bool success;
    QByteArray body;
    QStringList texts;  // the texts of the items sent, in order
    int error;          // the error told instead, 0 for none
};

// Sorting is ascending and stable. In StableByPriority the priorities 5,1,5,0 give d,b,a,c: a
// stays ahead of c because both are 5. In NegativeAndNonNumbers, "x" sorts as 0, between -2 and 1.
// Items that lack members, or that are not objects, still count and give an empty text. A string
// code "0" counts as success, a code of "7" is told as error 7, and the failed, empty, non-JSON
// and non-object replies give -1, -3, -4 and -5.
TEST_F(BulletinFeeds, SendsAdvertisementsInPriorityOrderOrTellsTheError) {
    const AdCase cases[] = {
        {"StableByPriority",
         true,
         "{\"code\":0,\"data\":[" + ad("5", "a") + "," + ad("1", "b") + "," + ad("5", "c") + "," +
             ad("0", "d") + "]}",
         {"d", "b", "a", "c"},
         0},
        {"NegativeAndNonNumbers",
         true,
         "{\"data\":[" + ad("x", "a") + "," + ad("-2", "b") + "," + ad("1", "c") + "]}",
         {"b", "a", "c"},
         0},
        {"MissingMembers", true, R"({"code":"0","data":[{"priority":1},7]})", {"", ""}, 0},
        {"TextsBeyondAscii",
         true,
         "{\"data\":[" + ad("0", "広告 😀") + R"(,{"text":"\u5e83\ud83d\ude00"}]})",
         {"広告 😀", "広😀"},
         0},
        {"NoData", true, R"({"code":0})", {}, 0},
        {"ItsOwnCode", true, R"({"code":"7","data":[]})", {}, 7},
        {"Failed", false, R"({"code":0})", {}, -1},
        {"EmptyBody", true, "", {}, -3},
        {"NotJson", true, "{\"code\":", {}, -4},
        {"NoObjectAtTheRoot", true, "5", {}, -5},
    };
    bulletin()->initialize();
    for (const AdCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case initializes again so that a fresh advertisement request exists, since answer()
        // replies to the newest one with the tag.
        bulletin()->initialize();
        // The spies are made after initialize(), so they count only this case's emissions.
        QSignalSpy list(bulletin(), &LumoChannelBulletin::setBulletinAdvInfo);
        QSignalSpy error(bulletin(), &LumoChannelBulletin::downloadError);
        // answer() returns false when no request with this tag was recorded.
        ASSERT_TRUE(answer(kAds, c.body, c.success));
        // On an error the list signal must stay silent and exactly one downloadError must carry
        // the case's code.
        if (c.error != 0) {
            EXPECT_TRUE(list.isEmpty());
            ASSERT_EQ(error.size(), 1);
            EXPECT_EQ(error[0][0].toInt(), c.error);
            continue;
        }
        EXPECT_TRUE(error.isEmpty());
        ASSERT_EQ(list.size(), 1);
        QStringList texts;
        // Each item is a map. A missing "text" reads as an empty string, which is what
        // MissingMembers expects.
        for (const QVariant& item : list[0][0].toList())
            texts << item.toMap().value("text").toString();
        EXPECT_EQ(texts, c.texts);
    }
}

// The page's form renames img to imageUrl and link to clickLink, keeps text, and leaves out the
// priority.
TEST_F(BulletinFeeds, AnAdvertisementIsSentInThePagesForm) {
    bulletin()->initialize();
    QSignalSpy list(bulletin(), &LumoChannelBulletin::setBulletinAdvInfo);
    QSignalSpy error(bulletin(), &LumoChannelBulletin::downloadError);
    answer(kAds, "{\"data\":[" + ad("1", "a") + "]}");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0][0].toList(), (QVariantList{QVariantMap{
                                       {"imageUrl", "a.png"},
                                       {"clickLink", "https://ad/a"},
                                       {"text", "a"},
                                   }}));
    // The slot is called by name through the meta-object, so renaming it or changing its signature
    // makes this call do nothing. With no pending response behind it, the slot tells error -2.
    QMetaObject::invokeMethod(bulletin(), "on_httpGetAdvertisementInfoDone", Q_ARG(bool, true));
    ASSERT_EQ(error.size(), 1);
    EXPECT_EQ(error[0][0].toInt(), -2) << "no response behind the call";
}

// ---- The card background ----

TEST_F(BulletinFeeds, TheCardBackgroundComesFromTheFirstMember) {
    // The expected arguments of airCardBkgChanged are image URL, target URL and tip; an empty list
    // means the signal must not fire.
    struct Case {
        const char* name;
        bool success;
        QByteArray body;
        QStringList told;
    };
    // Only the "88001" member's backgroundPic is read. Absent fields come out as empty strings,
    // but the signal still fires. A missing picture, a missing member, a failed reply or a
    // non-JSON body each leave it silent.
    const Case cases[] = {
        {"Complete",
         true,
         R"({"88001":{"backgroundPic":{"imageURL":"bg.png","targetURL":"https://t","tip":"Hi"}}})",
         {"bg.png", "https://t", "Hi"}},
        {"MissingTexts", true, R"({"88001":{"backgroundPic":{"tip":"Hi"}}})", {"", "", "Hi"}},
        {"NoPicture", true, R"({"88001":{"other":{}}})", {}},
        {"NoMember", true, R"({})", {}},
        {"Failed", false, R"({"88001":{"backgroundPic":{}}})", {}},
        {"NotJson", true, "{", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bulletin()->initialize();
        QSignalSpy background(bulletin(), &LumoChannelBulletin::airCardBkgChanged);
        ASSERT_TRUE(answer(kBackground, c.body, c.success));
        if (c.told.isEmpty()) {
            EXPECT_TRUE(background.isEmpty());
            continue;
        }
        ASSERT_EQ(background.size(), 1);
        // Compares the whole argument list, so the order image, target, tip is part of the
        // contract.
        EXPECT_EQ(background[0], (QList<QVariant>{c.told[0], c.told[1], c.told[2]}));
    }
}

// ---- Live recommendations ----

struct LiveCase {
    const char* name;
    // The reply body given to the second request of each case.
    QByteArray body;
    int period;  // the timer's period after the reply; 0: stopped
    int shows;   // the shows sent; -1: none sent
};

// The interval is in seconds and the timer's period is in milliseconds. "30" and a missing
// interval both give 60000, while 300 gives 300000. "120s" reads its leading digits and gives
// 120000. "99999999999" is capped at 86400000, one day. A code of "1" stops the timer and sends
// nothing, but code "2" still sends. Non-object entries in data are skipped, so 3 entries give 2
// shows. A missing data member sends nothing, while data {} sends an empty list. A non-JSON or
// empty body stops the timer.
TEST_F(BulletinFeeds, TheLiveReplySetsTheRefreshTimer) {
    const LiveCase cases[] = {
        {"ShortInterval", R"({"code":0,"interval":"30","data":[]})", 60000, 0},
        {"LongInterval", R"({"interval":300,"data":[{"sid":1},{"sid":2}]})", 300000, 2},
        {"NoInterval", R"({"data":[{"sid":1},5,{"sid":2}]})", 60000, 2},
        {"HugeInterval", R"({"interval":"99999999999"})", 24 * 60 * 60 * 1000, -1},
        {"IntervalWithText", R"({"interval":"120s","data":{}})", 120000, 0},
        {"CodeOne", R"({"code":"1","interval":300,"data":[{"sid":1}]})", 0, -1},
        {"OtherCode", R"({"code":"2","data":[{"sid":1}]})", 60000, 1},
        {"NotJson", "[", 0, -1},
        {"EmptyBody", "", 0, -1},
    };
    // The refresh timer is taken as the bulletin's first QTimer child; adding another QTimer child
    // could make findChild return the wrong one.
    auto* timer = bulletin()->findChild<QTimer*>();
    ASSERT_TRUE(timer);
    // The server sees the period: the next request never comes sooner.
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first gets the timer running with a 10-second reply, so the case shows whether
        // its own reply keeps, changes or stops it.
        bulletin()->requestLiveShowInfo();
        ASSERT_TRUE(answer(kLive, R"({"interval":10})"));
        ASSERT_TRUE(timer->isActive());
        // Made after the priming reply, so only the case's own emission is counted.
        QSignalSpy shows(bulletin(), &LumoChannelBulletin::setBulletinLiveShowInfo);
        // A new request is needed because only the newest live request is answered; see
        // OnlyTheNewestLiveRequestIsAnswered.
        bulletin()->requestLiveShowInfo();
        ASSERT_TRUE(answer(kLive, c.body));
        EXPECT_EQ(timer->isActive(), c.period != 0);
        if (c.period != 0) {
            EXPECT_EQ(timer->interval(), c.period);
        }
        // shows -1 means no emission at all, which differs from an emitted empty list (shows 0).
        ASSERT_EQ(shows.size(), c.shows < 0 ? 0 : 1);
        if (c.shows >= 0) {
            EXPECT_EQ(shows[0][0].toList().size(), c.shows);
        }
    }
    // Unlike a bad body, which stops the timer, a reply with success false keeps it running at its
    // last period.
    bulletin()->requestLiveShowInfo();
    ASSERT_TRUE(answer(kLive, R"({"interval":10})"));
    bulletin()->requestLiveShowInfo();
    ASSERT_TRUE(answer(kLive, "{}", false));
    EXPECT_TRUE(timer->isActive()) << "a failed request leaves the timer running";
}

// Numbers are read from strings with the leading-unsigned rule. " 521x" gives 521 after the space
// is skipped and the reading stops at "x", and "-3" gives 0. The values must be unsigned, because
// the map comparison would fail on a signed QVariant. sid becomes id, ssid becomes sid, thumb
// becomes thumbUrl, and frontTag becomes tag.
TEST_F(BulletinFeeds, ALiveShowIsSentInThePagesForm) {
    QSignalSpy shows(bulletin(), &LumoChannelBulletin::setBulletinLiveShowInfo);
    bulletin()->requestLiveShowInfo();
    answer(
        kLive,
        R"({"data":[{"sid":"520","ssid":" 521x","users":"-3","thumb":"t.png","frontTag":"Hot"}]})");
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows[0][0].toList(), (QVariantList{QVariantMap{
                                        {"id", 520u},
                                        {"sid", 521u},
                                        {"users", 0u},
                                        {"thumbUrl", "t.png"},
                                        {"tag", "Hot"},
                                    }}));
}

// Two requests are in flight. The reply to the older one is dropped without emitting, and it does
// not start the timer, which stays stopped until a reply is accepted.
TEST_F(BulletinFeeds, OnlyTheNewestLiveRequestIsAnswered) {
    QSignalSpy shows(bulletin(), &LumoChannelBulletin::setBulletinLiveShowInfo);
    bulletin()->requestLiveShowInfo();
    const int first = lastRequest(kLive);
    bulletin()->requestLiveShowInfo();
    const int second = lastRequest(kLive);
    // The two requests must have different indices, or answering "first" would also answer
    // "second".
    ASSERT_NE(first, second);
    gt::HttpAnswer reply;
    reply.body = R"({"data":[{"sid":1}]})";
    gt::answerHttp(first, reply);
    EXPECT_TRUE(shows.isEmpty());
    EXPECT_FALSE(bulletin()->findChild<QTimer*>()->isActive());
    reply.body = R"({"data":[{"sid":2},{"sid":3}]})";
    gt::answerHttp(second, reply);
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows[0][0].toList().size(), 2);
}

TEST_F(BulletinFeeds, TheChannelTypeGivesTheLiveType) {
    // Pairs of btType and the type code in the URL: 0→0, 1→1, 3→2, 2→3, and 9 also gives 3 like 2.
    const std::pair<uint8_t, int> types[] = {{0, 0}, {1, 1}, {3, 2}, {2, 3}, {9, 3}};
    for (const auto& [channelType, code] : types) {
        SCOPED_TRACE(channelType);
        // The btType byte is written into kSid's bag before each request, since the request reads
        // it from there.
        client.channel->addSubChannel(kSid).setByte(L"btType", channelType);
        bulletin()->requestLiveShowInfo();
        EXPECT_TRUE(gt::httpCalls().last().url.endsWith(QStringLiteral("type=%1").arg(code)));
    }
    // With kSid's sub-channel gone, requestLiveShowInfo sends nothing, as the unchanged call count
    // shows.
    const int before = gt::httpCalls().size();
    client.channel->subChannels.erase(kSid);
    bulletin()->requestLiveShowInfo();
    EXPECT_EQ(gt::httpCalls().size(), before) << "no channel bag";
}

// ---- The readers' number rules ----

TEST(BulletinNumbers, SignedWholeTextsAndUnsignedLeadingDigits) {
    // signedNumber reads the whole trimmed text with an optional sign. Trailing text or overflow
    // gives 0, so "12ab" and "2147483648" give 0 while "-2147483648" gives INT_MIN.
    // leadingUnsigned reads the leading digits after trimming and stops at the first non-digit, so
    // "1-2" gives 1. A leading "-" or "+" gives 0, and large values saturate at UINT32_MAX. Both
    // readers treat the ideographic space as whitespace.
    const std::tuple<const char*, int, quint32> cases[] = {
        {"42", 42, 42},
        {"-7", -7, 0},
        {"", 0, 0},
        {" 12 ", 12, 12},
        {"12ab", 0, 12},
        {"ab12", 0, 0},
        {"4294967296", 0, UINT32_MAX},
        {"99999999999999999999", 0, UINT32_MAX},
        {"007", 7, 7},
        {"-0", 0, 0},
        {"-", 0, 0},
        {"+5", 5, 0},
        {"123456789", 123456789, 123456789},
        {"-2147483648", INT_MIN, 0},
        {"2147483648", 0, 2147483648u},
        {"1-2", 0, 1},
        {"\xe3\x80\x80"
         "8",
         8, 8},  // an ideographic space
    };
    for (const auto& [text, signedValue, unsignedValue] : cases) {
        SCOPED_TRACE(text);
        const QString qtext = QString::fromUtf8(text);
        // The same text goes through both readers, so one row pins down both rules.
        EXPECT_EQ(lumo::bulletin::signedNumber(qtext), signedValue);
        EXPECT_EQ(lumo::bulletin::leadingUnsigned(qtext), unsignedValue);
        // The forms that read the JSON reader's texts answer alike.
        EXPECT_EQ(lumo::bulletin::signedNumber(qtext.toStdWString()), signedValue);
        EXPECT_EQ(lumo::bulletin::leadingUnsigned(qtext.toStdWString()), unsignedValue);
    }
}

}  // namespace
