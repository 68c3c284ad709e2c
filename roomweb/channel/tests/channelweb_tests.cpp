// "ChannelInformation"'s web half: the requests, the medal list with its local violet
// medal, the logo flag, the slogans, and the guild page or the home page with its ticket.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "gexfw/http.h"
#include "kzutility/testing.h"
#include "roomweb/channel/channelwebhosts.h"
#include "roomweb/channel/tests/informationfixture.h"
#include "tests/support/qtprint.h"
#include "win32/testing.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;
using lumo::channelWebOrigin;
using lumo::ChannelWebService;

namespace {

using ChannelWeb = InformationTest;

// Every request goes through getNocachedResponse with its own tag and done slot:
// requestAdvertisementsInfo fetches slogans and requestHomePageInfo the guild query. Setting
// TestHttps to "1" moves those two onto the origins that channelWebOrigin(..., true) builds.
TEST_F(ChannelWeb, RequestsGoPastTheCacheToTheirServices) {
    information()->requestGuildGloaryInfo();
    information()->requestSpecialFlagInfo();
    information()->requestAdvertisementsInfo();
    information()->requestHomePageInfo();
    entry.testConfig->values["TestHttps"] = "1";
    information()->requestAdvertisementsInfo();
    information()->requestHomePageInfo();
    // clang-format off
    const struct { QString url; const char* tag; const char* slot; } expected[] = {
        {channelWebOrigin(ChannelWebService::Honour) + "/guildmedal/getAllMyGuildMedal?gid=88001",
         "medal_type", "on_httpGetGuildGloryInfoDone(bool)"},
        {channelWebOrigin(ChannelWebService::Data) + "/info.php?sids=88001",
         "ChannelLogoFlag", "on_httpGetSpecialFlagInfoDone(bool)"},
        {channelWebOrigin(ChannelWebService::Data) + "/info.php?sids=88001",
         "channelSlogan", "on_httpGetSloganInfoDone(bool)"},
        {channelWebOrigin(ChannelWebService::Info) + "/queryGuild?sid=88001",
         "guildauth", "on_httpQueryGuildInfoDone(bool)"},
        {channelWebOrigin(ChannelWebService::Data, true) + "/info.php?sids=88001",
         "channelSlogan", "on_httpGetSloganInfoDone(bool)"},
        {channelWebOrigin(ChannelWebService::Info, true) + "/queryGuild?sid=88001",
         "guildauth", "on_httpQueryGuildInfoDone(bool)"},
    };
    // clang-format on
    const QList<gt::HttpCall> calls = gt::httpCalls();
    ASSERT_EQ(calls.size(), int(std::size(expected)));
    for (int i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, "getNocachedResponse");
        EXPECT_EQ(calls[i].url, expected[i].url);
        EXPECT_EQ(calls[i].tag, expected[i].tag);
        // Only the tail of the slot text is compared, since the recorded slot may carry a prefix
        // before the signature.
        EXPECT_TRUE(calls[i].slot.endsWith(expected[i].slot)) << calls[i].slot.toStdString();
    }
    EXPECT_TRUE(channelWebOrigin(ChannelWebService::Info, true).startsWith("http://"));
    // The slogan request's response object carries the channel it was made for, so a reply can be
    // matched against the current channel when it arrives.
    EXPECT_EQ(calls[2].response->property("channelid").toUInt(), kSid);
}

// ---- Medals ----

QByteArray medalReply(const QString& data, const QString& code = "\"0\"") {
    // The code is inserted raw, so the default is the JSON string "0" and callers can pass other
    // quoted or bare values.
    return QString(R"({"code":%1,"data":%2})").arg(code, data).toUtf8();
}

// The records as "nId:grade:imageUrl:type:tips".
QStringList medalTexts(const QVariantList& medals) {
    // A missing key reads as 0 or an empty text, so absent fields show as empty slots, e.g.
    // "5:2::3:".
    QStringList texts;
    for (const QVariant& m : medals) {
        const QVariantMap medal = m.toMap();
        const QVariantMap extra = medal.value("extraInfo").toMap();
        texts << QString("%1:%2:%3:%4:%5")
                     .arg(medal.value("nId").toInt())
                     .arg(medal.value("grade").toInt())
                     .arg(medal.value("imageUrl").toString())
                     .arg(extra.value("extra_medal_type").toInt())
                     .arg(extra.value("extra_medal_tips_text").toString());
    }
    return texts;
}

TEST_F(ChannelWeb, MedalsAreMergedOnceEachAfterTheLocalOne) {
    // The sub-channel's violet flag and grade 3 produce the local medal. It comes first, with nId
    // -1, type 1 and picture violet_guild_medal3.png.
    client.channel->addSubChannel(kSid)
        .setBool(L"bMedalVioletGolenSession", true)
        .setUInt32(L"dwMedalGrade", 3);
    QSignalSpy medals(information(), &LumoChannelInformation::medalInfoChanged);
    information()->requestGuildGloaryInfo();
    // The second record repeats mid 5 and is dropped in favour of the first. The numeric mid 9 is
    // read like a quoted one, and an empty tips falls back to the medal's name.
    ASSERT_TRUE(answer(0, medalReply(R"([
        {"mid":"5","level":"2","pic11":"a.png","url":"u5","tips":"first","name":"N5"},
        {"mid":"5","level":"4","pic11":"b.png","url":"u5b","tips":"again"},
        {"mid":9,"level":"1","pic11":"c.png","url":"u9","tips":"","name":"N9"}])")));
    ASSERT_EQ(medals.size(), 1);
    EXPECT_EQ(
        medalTexts(medals[0][0].toList()),
        (QStringList{"-1:3:violet_guild_medal3.png:1:", "5:2:a.png:3:first", "9:1:c.png:3:N9"}));
    // The whole merge writes one setting value, "9" here; a later reply without medal 9 writes an
    // empty value instead.
    const QList<gt::SettingWrite> writes = gt::settingWrites();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].settingTag, "config");
    EXPECT_EQ(writes[0].tag, "config/channelwindow/glimmerdomwidget");
    EXPECT_EQ(writes[0].value, "9");

    information()->requestGuildGloaryInfo();
    // This record has no pic11 and no tips, so both come out empty.
    ASSERT_TRUE(answer(1, medalReply(R"([{"mid":"5","level":"2"}])")));
    EXPECT_EQ(gt::settingWrites().last().value, "") << "no medal 9 this time";
    EXPECT_EQ(medalTexts(medals.last()[0].toList()),
              (QStringList{"-1:3:violet_guild_medal3.png:1:", "5:2::3:"}));
}

// The local medal is rebuilt whenever the channel info changes for kSid. It shows when the violet
// flag is set or btType is 0, and a grade of 0 removes it even with the flag set.
TEST_F(ChannelWeb, TheVioletMedalFollowsTheChannelsGrade) {
    // clang-format off
    const struct { const char* name; bool violet; uint8_t type; uint32_t grade; QStringList medals; } rows[] = {
        {"grade 12 shows picture 7", true,  1, 12, {"-1:12:violet_guild_medal7.png:1:"}},
        {"a game channel",           false, 0, 2,  {"-1:2:violet_guild_medal2.png:1:"}},
        {"neither",                  false, 1, 5,  {}},
        {"grade 0 removes it",       true,  1, 0,  {}},
    };
    // clang-format on
    auto rows2 = ct::make<ct::PropBagList>();
    rows2->add().setUInt32(L"dwSid", kSid);
    QSignalSpy medals(information(), &LumoChannelInformation::medalInfoChanged);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        client.channel->addSubChannel(kSid)
            .setBool(L"bMedalVioletGolenSession", row.violet)
            .setByte(L"btType", row.type)
            .setUInt32(L"dwMedalGrade", row.grade);
        // The notice lists kSid among its rows, which makes each pass emit a fresh
        // medalInfoChanged.
        client.channel->channelInfoChanged()(2, rows2.get(), nullptr);
        EXPECT_EQ(medalTexts(medals.last()[0].toList()), row.medals);
    }
    // Only the local medal carries extra_local_type in its extraInfo.
    const QVariantMap local = medals[0][0].toList().value(0).toMap();
    EXPECT_EQ(local.value("extraInfo").toMap().value("extra_local_type"), true);
}

// A failed request, a body that is not a JSON object, a code other than "0" or a missing data
// field each leave medals and settings untouched. lastRequest finds the index of the newest medal
// request.
TEST_F(ChannelWeb, MedalRepliesThatAreNotRightAreDropped) {
    // clang-format off
    const struct { const char* name; QByteArray body; bool ok; } rows[] = {
        {"failed",          medalReply("[]"), false},
        {"empty body",      "",               true},
        {"not JSON",        "<html/>",        true},
        {"an array root",   "[1]",            true},
        {"code 1",          medalReply("[]", "\"1\""), true},
        {"no data",         R"({"code":0})",  true},
    };
    // clang-format on
    QSignalSpy medals(information(), &LumoChannelInformation::medalInfoChanged);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        information()->requestGuildGloaryInfo();
        ASSERT_TRUE(answer(lastRequest("medal_type"), row.body, row.ok));
    }
    EXPECT_TRUE(medals.isEmpty());
    EXPECT_TRUE(gt::settingWrites().isEmpty());
}

TEST_F(ChannelWeb, ARepliesSlotCalledByAnotherSenderDoesNothing) {
    QSignalSpy medals(information(), &LumoChannelInformation::medalInfoChanged);
    // Invoked with no reply object as sender, the slot has nothing to read and emits nothing.
    QMetaObject::invokeMethod(information(), "on_httpGetGuildGloryInfoDone", Q_ARG(bool, true));
    EXPECT_TRUE(medals.isEmpty());
}

// ---- Logo flag and slogans ----

TEST_F(ChannelWeb, TheLogoFlagComesFromTheFirstElement) {
    // The flag is the first element's channelFaceBox, sent as image URL, target URL and tip. Later
    // elements are ignored, and an empty array emits nothing.
    QSignalSpy flag(information(), &LumoChannelInformation::specialFlagInfoArrived);
    information()->requestSpecialFlagInfo();
    ASSERT_TRUE(answer(0, R"([{"channelFaceBox":{"imageURL":"i","targetURL":"t","tip":"p"}},{}])"));
    ASSERT_EQ(flag.size(), 1);
    EXPECT_EQ(flag[0], (QList<QVariant>{"i", "t", "p"}));
    information()->requestSpecialFlagInfo();
    ASSERT_TRUE(answer(1, "[]"));
    EXPECT_EQ(flag.size(), 1) << "no element";
}

// showCustom and customText are what the object keeps from channelCustomSlogan, whether or not the
// slogan signal shows it.
struct SloganCase {
    const char* name;
    const char* body;
    QStringList emitted;  // text, colour, link; empty: nothing emitted
    bool showCustom;
    const char* customText;
};

// Runs once per row of kSloganCases, with each test named after the row's name field.
class Slogans : public InformationTest, public ::testing::WithParamInterface<SloganCase> {};

// A custom slogan is shown only when ifAllChannel is the string "1", in white with no link;
// otherwise the official one goes out with its colour and link. "true" counts as not shown, and a
// shown but empty custom text sends three empty values.
TEST_P(Slogans, AreChosenByTheTable) {
    const SloganCase& c = GetParam();
    QSignalSpy slogan(information(), &LumoChannelInformation::sloganInfoArrived);
    information()->requestAdvertisementsInfo();
    ASSERT_TRUE(answer(lastRequest("channelSlogan"), c.body));
    // An empty expected list marks the rows with no element or a non-JSON body, where no signal is
    // sent at all.
    if (c.emitted.isEmpty()) {
        EXPECT_TRUE(slogan.isEmpty());
        return;
    }
    ASSERT_EQ(slogan.size(), 1);
    EXPECT_EQ(slogan[0], (QList<QVariant>{c.emitted[0], c.emitted[1], c.emitted[2]}));
    EXPECT_EQ(information()->showCustomiseText(), c.showCustom);
    EXPECT_EQ(information()->customiseText(), c.customText);
}

// clang-format off
const SloganCase kSloganCases[] = {
    {"OfficialWhenCustomNotShown",
     R"([{"channelCustomSlogan":{"text":"c","ifAllChannel":"0"},"channelOfficeSlogan":{"text":"o","color":"#f00","targetURL":"u"}}])",
     {"o", "#f00", "u"}, false, "c"},
    {"CustomShownInWhite",
     R"([{"channelCustomSlogan":{"text":"c","ifAllChannel":"1"},"channelOfficeSlogan":{"text":"o","color":"#f00","targetURL":"u"}}])",
     {"c", "#ffffff", ""}, true, "c"},
    {"CustomShownButEmpty",
     R"([{"channelCustomSlogan":{"text":"","ifAllChannel":"1"},"channelOfficeSlogan":{"text":"o","color":"#f00","targetURL":"u"}}])",
     {"", "", ""}, true, ""},
    {"ShownOnlyForTheText1",
     R"([{"channelCustomSlogan":{"text":"c","ifAllChannel":"true"}}])",
     {"", "", ""}, false, "c"},
    {"OnlyOfficial",
     R"([{"channelOfficeSlogan":{"text":"o","color":"#0f0","targetURL":"v"}}])",
     {"o", "#0f0", "v"}, false, ""},
    {"Neither",        R"([{}])",        {"", "", ""}, false, ""},
    {"NoElement",      R"([])",          {}, false, ""},
    {"NotJson",        R"(slogan)",      {}, false, ""},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Rows, Slogans, ::testing::ValuesIn(kSloganCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The reply is checked against the channel the client is in when it arrives, so moving to 4100 in
// between drops it; a failed request is dropped too.
TEST_F(ChannelWeb, SlogansOfAnotherChannelOrAFailedRequestAreDropped) {
    QSignalSpy slogan(information(), &LumoChannelInformation::sloganInfoArrived);
    const QByteArray body = R"([{"channelOfficeSlogan":{"text":"o"}}])";
    information()->requestAdvertisementsInfo();
    client.channel->sid = 4100;
    ASSERT_TRUE(answer(0, body));
    EXPECT_TRUE(slogan.isEmpty()) << "asked for 88001, now in 4100";
    client.channel->sid = kSid;
    information()->requestAdvertisementsInfo();
    ASSERT_TRUE(answer(1, body, false));
    EXPECT_TRUE(slogan.isEmpty());
}

// A delivered notice brings one new slogan request. It arrives later through the event loop, hence
// the wait of up to 3000 ms.
TEST_F(ChannelWeb, SloganNoticesAskAgainOnceEach) {
    information()->requestAdvertisementsInfo();
    information()->requestAdvertisementsInfo();
    EXPECT_EQ(services.slogan->receivers(), 1u) << "the earlier connection goes first";
    const int before = gt::httpCalls().size();
    services.slogan->deliver(kSid, true, "x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return gt::httpCalls().size() == before + 1; }, 3000));
    EXPECT_EQ(gt::httpCalls().last().tag, "channelSlogan");

    // Calling setting() first creates it, so the following requests connect to its updateSlogan
    // signal. Even after two requests, one emit gives one request.
    setting();
    information()->requestAdvertisementsInfo();
    information()->requestAdvertisementsInfo();
    const int now = gt::httpCalls().size();
    emit setting()->updateSlogan();
    EXPECT_EQ(gt::httpCalls().size(), now + 1) << "one connection to the setting's signal";
}

// ---- Guild and home page ----

QByteArray guildReply(uint32_t sid, uint32_t guild) {
    // The sid goes out as a JSON string and the guild as a number; a guild of 0 takes the
    // home-page path in the tests below.
    return QString(R"({"sid":"%1","guild":%2})").arg(sid).arg(guild).toUtf8();
}

// A guild reply for the current channel opens the guild's page on the main site and emits
// notJumpToHomePage with that same URL, without asking for a ticket.
TEST_F(ChannelWeb, AGuildOpensItsPageWithoutTicket) {
    QSignalSpy notJump(information(), &LumoChannelInformation::notJumpToHomePage);
    information()->requestHomePageInfo();
    ASSERT_TRUE(answer(0, guildReply(kSid, 42)));
    const QString guildPage = channelWebOrigin(ChannelWebService::MainSite) + "/gu/42";
    EXPECT_EQ(utility->opened, QStringList{guildPage});
    ASSERT_EQ(notJump.size(), 1);
    EXPECT_EQ(notJump[0][0], guildPage);
    EXPECT_TRUE(page.zabTicket->calls.calls().isEmpty());
}

// Role 175 becomes rid and the language en-us becomes lang. Tag, suburl and the ticket are each
// percent-encoded into the Embed URL, which is emitted only once the ticket arrives.
TEST_F(ChannelWeb, WithoutAGuildTheHomePageComesWithATicket) {
    client.users->setRole(kMyUid, 0, 175);
    kzutility::testing::setLangName(L"en-us");
    QSignalSpy home(information(), &LumoChannelInformation::homePageInfoArrived);
    information()->requestHomePageInfoExt("tab&x=1", "/a b?c=d");
    ASSERT_TRUE(answer(0, guildReply(kSid, 0)));
    ASSERT_EQ(page.zabTicket->calls.calls().size(), 1);
    information()->requestHomePageInfo();
    ASSERT_TRUE(answer(1, guildReply(kSid, 0)));
    EXPECT_EQ(page.zabTicket->calls.calls().size(), 1) << "a ticket is pending";

    const QString request = page.zabTicket->calls.calls()[0];
    // The cookie sits between an 8-character prefix and a closing character of the recorded call.
    // A delivered ticket must match this cookie to be used.
    const uintptr_t cookie = request.mid(8, request.size() - 9).toULongLong();
    page.zabTicket->deliver(cookie + 1, L"other");
    EXPECT_TRUE(home.isEmpty()) << "another requester's ticket";
    page.zabTicket->deliver(cookie, L"T+k=/");
    ASSERT_EQ(home.size(), 1);
    EXPECT_EQ(home[0][0].toString(),
              channelWebOrigin(ChannelWebService::Embed) +
                  "/auth/index/?tag=tab%26x%3D1&lang=en-us&sid=88001&suburl=%2Fa%20b%3Fc%3Dd"
                  "&uid=50001&rid=175&ticket=T%2Bk%3D%2F");
    // The ticket appears in the log neither raw nor encoded.
    EXPECT_FALSE(log.contains("T+k=/"));
    EXPECT_FALSE(log.contains("T%2Bk"));

    // Once a ticket has come, a new request asks for another. A plain requestHomePageInfo resets
    // tag to index and suburl to empty.
    information()->requestHomePageInfo();
    ASSERT_TRUE(answer(2, guildReply(kSid, 0)));
    ASSERT_EQ(page.zabTicket->calls.calls().size(), 2) << "the ticket came: a new one";
    page.zabTicket->deliver(cookie, L"T2");
    EXPECT_TRUE(home.last()[0].toString().contains("?tag=index&")) << "tag back to index";
    EXPECT_TRUE(home.last()[0].toString().contains("&suburl=&"));
}

// A pending ticket holds back new ticket requests for up to 10,000 ms by the tick count. It still
// blocks 5,000 ms later, but no longer does 10,001 ms after the first request.
TEST_F(ChannelWeb, ATicketThatNeverCameStopsHoldingBackAfterTenSeconds) {
    information()->requestHomePageInfo();
    ASSERT_TRUE(answer(0, guildReply(kSid, 0)));
    // The tick count also follows the real clock, so each step keeps well away from the
    // 10,000 ms bound.
    win32::testing::advanceTickCount(5000);
    information()->requestHomePageInfo();
    ASSERT_TRUE(answer(1, guildReply(kSid, 0)));
    EXPECT_EQ(page.zabTicket->calls.calls().size(), 1);
    win32::testing::advanceTickCount(5001);
    information()->requestHomePageInfo();
    ASSERT_TRUE(answer(2, guildReply(kSid, 0)));
    EXPECT_EQ(page.zabTicket->calls.calls().size(), 2);
    EXPECT_EQ(page.zabTicket->receivers(), 1u) << "connected once";
}

// A guild reply naming another sid, or a body that is not a JSON object, opens nothing, emits
// nothing and asks for no ticket.
TEST_F(ChannelWeb, GuildRepliesForAnotherChannelAreDropped) {
    QSignalSpy notJump(information(), &LumoChannelInformation::notJumpToHomePage);
    information()->requestHomePageInfo();
    ASSERT_TRUE(answer(0, guildReply(4100, 42)));
    information()->requestHomePageInfo();
    ASSERT_TRUE(answer(1, "[]"));
    EXPECT_TRUE(notJump.isEmpty());
    EXPECT_TRUE(utility->opened.isEmpty());
    EXPECT_TRUE(page.zabTicket->calls.calls().isEmpty());
}

}  // namespace
