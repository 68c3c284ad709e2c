// "channelSetting": the settings written by both key tables, the slogan update with its
// ticket and signature, the guild game list, the nickname and the keyboard mode.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QMetaMethod>
#include <QSignalSpy>

#include "kzutility/testing.h"
#include "kzutility/text.h"
#include "roomweb/channel/channelwebhosts.h"
#include "roomweb/channel/tests/informationfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

// The key that the fixture gives the config center; expectedSloganUrl signs with the same value,
// so the two have to agree.
const char kSignKey[] = "k1234567890";

class ChannelSetting : public InformationTest {
protected:
    // Each test starts with the sign key ready; WithoutTheSignKeyNoSloganIsSent calls makeReady
    // again with nothing to take it away.
    ChannelSetting() { configCenter->makeReady({{"channelSloganSignKey", kSignKey}}); }
    // The manager's calls after the construction.
    QStringList managerCalls() const { return client.manager->calls.calls(); }
    // The bus calls of "MainframeService"/"ILogin", as "method [args]".
    static QStringList loginCalls() {
        // Filters the recorded bus calls down to ILogin on MainframeService and prints each one
        // as, for example, "queryTicket [cookie,8795]", so tests can compare plain strings.
        QStringList calls;
        for (const gt::BusCall& call : gt::busCalls()) {
            if (call.service != "MainframeService" || call.iface != "ILogin")
                continue;
            QStringList args;
            for (const QVariant& arg : call.args)
                args << arg.toString();
            calls << call.method + " [" + args.join(',') + "]";
        }
        return calls;
    }
};

TEST_F(ChannelSetting, MembersInTheirPageOrder) {
    // Starting at methodOffset skips the inherited QObject methods, leaving only what this class
    // declares, in declaration order.
    const QMetaObject* meta = setting()->metaObject();
    QStringList members;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        members << meta->method(i).methodSignature();
    EXPECT_EQ(members, (QStringList{"updateSlogan()", "on_getZABTicket(uint,QString)",
                                    "on_http_updateSloganInfoDone(bool)",
                                    "on_downloadGuildMainGameTypeDone(bool)",
                                    "applySetting(QVariantMap)", "getGuildMainGame(uint)",
                                    "changeMyNick(QString)", "changeKeyboardType(uint,uint)"}));
}

// Construction names the object, sets it as the channel's "channelSetting" property, sends one
// uncached request for the game list tagged "channel", and connects once to the ticket signal.
TEST_F(ChannelSetting, IsNamedSetOnTheChannelAndAsksForTheGameListOnce) {
    EXPECT_EQ(setting()->objectName(), "channelSetting");
    EXPECT_EQ(channel->property("channelSetting").value<QObject*>(), setting());
    const QList<gt::HttpCall> calls = gt::httpCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, "getNocachedResponse");
    EXPECT_EQ(calls[0].url, lumo::channelWebOrigin(lumo::ChannelWebService::Channel) +
                                "/gamenamelistv2_channel_156");
    EXPECT_EQ(calls[0].tag, "channel");
    // A single connection means each ticket answer reaches the setting once.
    EXPECT_EQ(gt::busConnections("MainframeService", "queryTicket"), 1);
}

// ---- Settings ----

TEST_F(ChannelSetting, WritesTheKeysOfItsTableAsTexts) {
    // clang-format off
    const struct { const char* name; QVariantMap data; QString applied; } rows[] = {
        {"channel", {{"sid", 5}, {"name", "x"}, {"maixuTime", 30}, {"isLimit", true}, {"unknown", 1}},
         "applySettings(5,isLimit=true,maixuTime=30,name=x)"},
        {"channel numbers and flags", {{"sid", 5}, {"guildType", "7"}, {"hideShare", 0}},
         "applySettings(5,guildType=7,hideShare=false)"},
        {"empty sayJieDai", {{"sid", 5}, {"sayJieDai", ""}},
         "applySettings(5,sayJieDai=,autoJieDai=false)"},
        {"sayJieDai", {{"sid", 5}, {"sayJieDai", "hello"}},
         "applySettings(5,sayJieDai=hello,autoJieDai=true)"},
        {"sub-channel", {{"sid", 0}, {"subsid", 7}, {"name", "y"}, {"memberCountLimit", 9},
                         {"guildType", 3}, {"isLimitGuestJoin", true}},
         "applySettings(7,isLimitGuestJoin=true,memberCountLimit=9,name=y)"},
        {"password kept", {{"subsid", 7}, {"password", "zt##mm!!pk"}}, "applySettings(7,)"},
        {"password removed", {{"subsid", 7}, {"password", ""}}, "applySettings(7,password=)"},
        {"password set", {{"subsid", 7}, {"password", "abc"}},
         "applySettings(7,password=9098b617171e5464c43a69093fed6963)"},
        {"sid 5 with subsid 0", {{"sid", 5}, {"subsid", 0}, {"name", "x"}}, ""},
        {"nothing selected", {{"name", "x"}}, ""},
    };
    // clang-format on
    setting();
    // Each row shows a rule of the key tables: unknown keys are dropped; keys are written sorted;
    // numbers and flags become text; sayJieDai adds autoJieDai, true only when it is not empty; a
    // non-zero subsid picks the sub-channel table, which has no guildType; one password value
    // writes no key, an empty one clears it, and any other is digested; subsid 0 beside sid 5, or
    // neither id, writes nothing.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        client.manager->calls.clear();
        // applySetting returns true in every row, including the ones that write nothing.
        EXPECT_TRUE(setting()->applySetting(row.data));
        // The calls are joined with ';', so a row expecting "" asserts that the manager got no
        // call at all.
        EXPECT_EQ(managerCalls().join(';'), row.applied);
    }
}

TEST_F(ChannelSetting, ASubChannelPasswordIsDigestedInTheClientsCodePage) {
    // The digest is taken over the bytes of the code page rather than the UTF-8 text, so both
    // sides must encode the same way.
    setting()->applySetting({{"subsid", 7}, {"password", QString::fromUtf8("密码")}});
    // "密码" in the client's code page (GBK): C3 DC C2 EB.
    EXPECT_EQ(
        managerCalls(),
        QStringList{"applySettings(7,password=" +
                    QString::fromStdString(kzutility::text::getHashString("\xC3\xDC\xC2\xEB")) +
                    ")"});
}

TEST_F(ChannelSetting, WithoutTheBagSetterNothingIsWrittenAndTheAnswerIsTrue) {
    // Without the bag setter service the call still reports success but nothing reaches the
    // manager.
    ct::removeService("com.lumo.propbagset");
    EXPECT_TRUE(setting()->applySetting({{"sid", 5}, {"name", "x"}}));
    EXPECT_TRUE(managerCalls().isEmpty());
}

// ---- The slogan ----

QString expectedSloganUrl(const std::string& json, const QString& ticket) {
    // HMAC-SHA256 over the exact JSON text, keyed with kSignKey and hex-encoded; the JSON is then
    // percent-encoded, so its key order and spacing must match the setting's output byte for byte.
    const QByteArray sign = QMessageAuthenticationCode::hash(QByteArray::fromStdString(json),
                                                             kSignKey, QCryptographicHash::Sha256)
                                .toHex();
    return lumo::channelWebOrigin(lumo::ChannelWebService::Channel) + "/slogan.php?sign=" + sign +
           "&json=" + QByteArray::fromStdString(json).toPercentEncoding() + "&ticket=" + ticket +
           "&swr=true";
}

// Setting a slogan first asks ILogin for a ticket with a cookie; only the ticket answer that
// carries the same cookie sends the signed HTTP request, and the updateSlogan signal ends the
// round.
TEST_F(ChannelSetting, TheSloganGoesSignedWithTheTicketOfItsOwnRequest) {
    information();
    QSignalSpy done(setting(), &LumoChannelSetting::updateSlogan);
    setting()->applySetting({{"sid", 5}, {"slogan", "hi"}, {"showSlogan", true}});
    const QStringList calls = loginCalls();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_TRUE(calls[0].startsWith("queryTicket [") && calls[0].endsWith(",8795]"));
    // The cookie is the first argument of the queryTicket call, which is the last bus call made.
    const uint cookie = gt::busCalls().last().args[0].toUInt();
    // The signal reaches the one connected receiver, yet a wrong cookie must not send a request.
    EXPECT_EQ(gt::fireBusSignal("MainframeService", "queryTicket", {cookie + 1, "other"}), 1);
    EXPECT_EQ(gt::httpCalls().size(), 1) << "another requester's ticket: nothing sent";
    gt::fireBusSignal("MainframeService", "queryTicket", {cookie, "TK"});
    ASSERT_EQ(gt::httpCalls().size(), 2);
    const gt::HttpCall request = gt::httpCalls().last();
    EXPECT_EQ(request.url,
              expectedSloganUrl(R"({"channelId":5,"text":"hi","ifAllChannel":1})", "TK"));
    EXPECT_EQ(request.tag, "channelSlogan");
    EXPECT_FALSE(log.contains("TK")) << "the ticket is never logged";
    EXPECT_TRUE(log.contains("设置频道宣传语， slogan = hi, showSlogan = true"));
    // Answers request 1 (the slogan post) as a failure; updateSlogan must still be emitted once.
    ASSERT_TRUE(answer(1, "", false));
    EXPECT_EQ(done.size(), 1) << "a failure ends it too";
}

TEST_F(ChannelSetting, TheSloganStepByTheTable) {
    // clang-format off
    const struct { const char* name; QVariantMap data; bool ticket; const char* logged; } rows[] = {
        {"no slogan keys",   {{"sid", 5}, {"name", "x"}},          false, ""},
        {"an empty slogan",  {{"sid", 5}, {"slogan", ""}},          false, "频道宣传语为空，不做任何操作."},
        {"only showSlogan",  {{"sid", 5}, {"showSlogan", false}},   true,  "slogan = cur, showSlogan = false"},
        {"only the slogan",  {{"sid", 5}, {"slogan", "new"}},       true,  "slogan = new, showSlogan = true"},
        {"a sub-channel",    {{"subsid", 7}, {"slogan", "new"}},    false, ""},
    };
    // clang-format on
    information()->requestAdvertisementsInfo();
    // Loads "cur" as the current slogan with ifAllChannel "1", so a row that changes only one of
    // the two slogan keys takes the other from here.
    ASSERT_TRUE(answer(lastRequest("channelSlogan"),
                       R"([{"channelCustomSlogan":{"text":"cur","ifAllChannel":"1"}}])"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The bus, HTTP and log records are reset per row so each row counts only its own ticket
        // requests and log lines.
        gt::reset();
        kzbase::testing::clearLog();
        setting()->applySetting(row.data);
        EXPECT_EQ(loginCalls().size(), row.ticket ? 1 : 0);
        // An empty logged text means the row checks only whether a ticket was asked for.
        if (*row.logged) {
            EXPECT_TRUE(log.contains(row.logged));
        }
    }
}

TEST_F(ChannelSetting, WithoutTheSignKeyNoSloganIsSent) {
    // Replaces the ready config with one that has no sign key.
    configCenter->makeReady({});
    information();
    setting()->applySetting({{"sid", 5}, {"slogan", "hi"}});
    // A ticket is still asked for; the missing key shows only after the ticket arrives.
    const uint cookie = gt::busCalls().last().args[0].toUInt();
    gt::fireBusSignal("MainframeService", "queryTicket", {cookie, "TK"});
    EXPECT_EQ(gt::httpCalls().size(), 1) << "only the game list";
    EXPECT_TRUE(log.contains("no slogan sign key"));
}

// ---- The guild game list ----

const QByteArray kGameList = R"(<list>
  <item id="1" name="early"/>
  <group id="2"><item id="3" name="Ａ"/><item name="B" id="4"/></group>
  <group id="5"><item name="C"/><item id="6"/></group>
  <group id="0"><item id="7" name="D"/>
</list>)";

TEST_F(ChannelSetting, TheGameListIsFiledByGroupPlainOrGzipped) {
    // clang-format off
    const struct { const char* name; QByteArray body; } rows[] = {
        {"plain",   kGameList},
        {"gzipped", QByteArray::fromStdString(kzutility::testing::gzip(kGameList.toStdString()))},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gt::reset();
        // A setting made after the reset, so its game list request is the answer with index 0; it
        // is deleted at the end of the row.
        auto* fresh = new LumoChannelSetting(channel);
        ASSERT_TRUE(answer(0, row.body));
        // The full-width "Ａ" comes back as "A", and the item outside any group ("early") is filed
        // nowhere that is asked for here.
        EXPECT_EQ(fresh->getGuildMainGame(10), (QStringList{"A", "B"})) << "group 2 is filed as 10";
        EXPECT_EQ(fresh->getGuildMainGame(5), QStringList{"C"}) << "an item without a name is none";
        EXPECT_EQ(fresh->getGuildMainGame(0), QStringList{"D"}) << "read up to the break";
        // Item ids are not keys: 7 is an item in group 0, not a group, so asking for it gives
        // nothing.
        EXPECT_TRUE(fresh->getGuildMainGame(7).isEmpty());
        delete fresh;
    }
}

TEST_F(ChannelSetting, GameListsThatAreNotRightLeaveNothingOrWhatCameBefore) {
    GuildGames games;
    // The input ends in the middle of an item; the group and the one item read before the break
    // stay.
    lumo::readGuildGames("<group id=\"3\"><item name=\"x\"/><item name=", games);
    EXPECT_EQ(games.size(), 1u);
    EXPECT_EQ(games[3].size(), 1);
    games.clear();
    // Starts with the gzip magic bytes but does not inflate, so it is read as plain text and
    // yields nothing.
    lumo::readGuildGames(QByteArray("\x1F\x8B\x08garbage", 10), games);
    EXPECT_TRUE(games.empty()) << "not gzip after all: read as it is";
    // Five MiB of padding inflates past the 4 MiB limit named in the assertion, so none of its
    // contents get filed.
    const std::string bomb = kzutility::testing::gzip("<group id=\"1\"><item name=\"x\"/></group>" +
                                                      std::string(5 * 1024 * 1024, ' '));
    lumo::readGuildGames(QByteArray::fromStdString(bomb), games);
    EXPECT_TRUE(games.empty()) << "more than 4 MiB inflated: not read as inflated";
}

TEST_F(ChannelSetting, AnUnknownGroupStaysUnknown) {
    setting();
    ASSERT_TRUE(answer(0, kGameList));
    EXPECT_TRUE(setting()->getGuildMainGame(9).isEmpty());
    // Asking twice checks that the first ask does not add group 9 as an empty entry.
    EXPECT_TRUE(setting()->getGuildMainGame(9).isEmpty()) << "not made by the first ask";
}

// ---- Nickname and keyboard ----

TEST_F(ChannelSetting, ChangesTheNickAndCommitsIt) {
    // An empty nick is refused before anything is written or sent.
    EXPECT_FALSE(setting()->changeMyNick(""));
    EXPECT_TRUE(services.myInfo->textWrites.calls().isEmpty());
    EXPECT_TRUE(loginCalls().isEmpty());

    // A change writes the text, commits it, and only then adds the nick to the recent ones.
    EXPECT_TRUE(setting()->changeMyNick("Lark"));
    EXPECT_EQ(services.myInfo->textWrites.calls(), QStringList{"setText(nick,Lark)"});
    EXPECT_EQ(services.myInfo->writer->calls.calls(), QStringList{"commit"});
    EXPECT_EQ(loginCalls(), QStringList{"addToRecentNick [Lark]"});

    // With no writer the text is still set, but the change is not committed, the result is false
    // and no recent nick is added.
    services.myInfo->writer = nullptr;
    EXPECT_FALSE(setting()->changeMyNick("Owl"));
    EXPECT_EQ(services.myInfo->textWrites.calls().size(), 2) << "written, not committed";
    EXPECT_EQ(loginCalls().size(), 1);
}

TEST_F(ChannelSetting, KeyboardTypes) {
    // clang-format off
    const struct { quint32 type; const char* call; } rows[] = {
        {1, "keyboardSwitch(9,1)"},
        {2, "keyboardSwitch(9,0)"},
        {3, "keyboardMode(9,0)"},
        {4, ""},
        {0, ""},
    };
    // clang-format on
    setting();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        client.manager->calls.clear();
        // Types 1 and 2 switch the keyboard on and off for the given id, 3 sets mode 0, and any
        // other type makes no call.
        setting()->changeKeyboardType(9, row.type);
        EXPECT_EQ(managerCalls().join(';'), row.call);
    }
}

}  // namespace
