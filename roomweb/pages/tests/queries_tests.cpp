// The Utility object's channel, user and VIP queries and the user-information replies.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "gexfw/testing.h"
#include "roomweb/pages/tests/utilityfixture.h"

namespace ct = client::testing;

namespace {

struct PrettyNumberCase {
    quint32 number;
    // Whether the VIP service is asked about the number at all.
    bool looked;
};

// Only 1 to 131072 are looked up. Texts exist for 0 and 131073 too, yet both return an empty map
// without any call, so the refusal comes from the range and not from the lookup.
TEST_F(UtilityTest, PrettyNumbersFromOneTo131072) {
    LumoUtilityApi* utility = start();
    for (quint32 n : {0u, 1u, 131072u, 131073u}) {
        services.vipMisc->texts[n] = {
            {L"icon14", L"a.png"}, {L"clickUrl", L"http://v.example/1"}, {L"tooltip", L"t"}};
    }
    // clang-format off
    const PrettyNumberCase cases[] = {
        {0, false}, {1, true}, {131072, true}, {131073, false},
    };
    // clang-format on
    for (const PrettyNumberCase& c : cases) {
        SCOPED_TRACE(c.number);
        services.vipMisc->calls.clear();
        const QVariantMap data = utility->getLianghaoData(c.number);
        if (!c.looked) {
            EXPECT_EQ(data, QVariantMap());
            EXPECT_TRUE(services.vipMisc->calls.calls().isEmpty());
            continue;
        }
        // icon14 and tooltip pass through under new keys, and the click URL gets "-pindao"
        // appended.
        EXPECT_EQ(data, (QVariantMap{{"imgPath", "a.png"},
                                     {"url", "http://v.example/1-pindao"},
                                     {"tooltip", "t"}}));
        // Three text lookups in this order, each with 6 first and the number second.
        EXPECT_EQ(services.vipMisc->calls.calls(),
                  (QStringList{QStringLiteral("text(6,%1,icon14)").arg(c.number),
                               QStringLiteral("text(6,%1,clickUrl)").arg(c.number),
                               QStringLiteral("text(6,%1,tooltip)").arg(c.number)}));
    }
    EXPECT_TRUE(log.contains("getLianghaoData: 131072 a.png http://v.example/1-pindao t"));
    EXPECT_EQ(log.find("getLianghaoData: 0").size(), 1u) << "the refused number is logged too";
}

TEST_F(UtilityTest, PrettyNumberInfoWithCodeZeroOnlyWhenTheClientHasIt) {
    LumoUtilityApi* utility = start();
    // With no info for the number, the reply is code -1 alone.
    EXPECT_EQ(utility->getVipPrettyNumInfo(88), (QVariantMap{{"code", -1}}));
    auto info = ct::make<ct::PrettyNumInfo>();
    info->texts = {
        {L"tipsUrl", L"https://v.example/tips"}, {L"width", L"120"}, {L"height", L"abc"}};
    services.vipMisc->infos[88] = info;
    const QVariantMap data = utility->getVipPrettyNumInfo(88);
    // Width and height are read as unsigned numbers, and "abc" gives 0; cleared texts give an
    // empty tipsUrl and zeros, still with code 0.
    EXPECT_EQ(
        data,
        (QVariantMap{
            {"code", 0}, {"tipsUrl", "https://v.example/tips"}, {"width", 120u}, {"height", 0u}}));
    EXPECT_TRUE(log.contains("getVipPrettyNumInfo: https://v.example/tips"));
    info->texts.clear();
    EXPECT_EQ(utility->getVipPrettyNumInfo(88),
              (QVariantMap{{"code", 0}, {"tipsUrl", ""}, {"width", 0u}, {"height", 0u}}));
}

struct ColourCase {
    bool window;
    bool isPublic;
    quint32 written;  // 0: the client leaves the colour
    const char* text;
};

// Both public cases give #808080, with or without the window. A private message gives #00425e when
// no window service is registered; with a window it takes the stored colour without its top byte,
// so 0x80123456 becomes #123456.
TEST_F(UtilityTest, NickColoursAsTheClientChoosesThem) {
    LumoUtilityApi* utility = start();
    // clang-format off
    const ColourCase cases[] = {
        {false, true,  0,           "#808080"},
        {false, false, 0,           "#00425e"},
        {true,  true,  0,           "#808080"},
        {true,  false, 0x80123456u, "#123456"},
    };
    // clang-format on
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case registers either the window or a null pointer for the service.
        ct::setServiceInterface<ILumoChannelWindow>(
            "com.lumo.channelservice",
            c.window ? entry.channelWindow : comptr<ct::ChannelWindow>());
        entry.channelWindow->nickColours.clear();
        if (c.written)
            entry.channelWindow->nickColours[{3, kOtherUid}] = c.written;
        EXPECT_EQ(utility->getMessageNickColor(double(kOtherUid), c.isPublic), c.text);
    }
    // The window was last asked about the same key 3 and uid pair that the test writes the colour
    // under.
    EXPECT_EQ(entry.channelWindow->calls.calls().last(),
              QStringLiteral("request(0,[3,%1,colour])").arg(kOtherUid));
}

TEST_F(UtilityTest, UserNumberAndSubChannelCount) {
    LumoUtilityApi* utility = start();
    // The number is 64-bit and printed in full; a record with no number gives "0", and no record
    // at all gives an empty string.
    client.users->addUser(kOtherUid).setUInt64(L"dwLumoId", 9000000001ull);
    EXPECT_EQ(utility->getLumoNumber(double(kOtherUid)), "9000000001");
    EXPECT_EQ(utility->getLumoNumber(kMyUid), "0") << "a record without a number";
    EXPECT_EQ(utility->getLumoNumber(123), "") << "no record";
    // The count follows the client's current sub-channel: moving it to 88003 gives 0.
    EXPECT_EQ(utility->getSubChannelUserCount(), 3u);
    client.channel->subSid = 88003;
    EXPECT_EQ(utility->getSubChannelUserCount(), 0u);
}

struct AuthCase {
    const char* name;
    bool manager;
    bool bag;
    bool hasAuthenticated;
    bool authenticated;
    uint8_t type;
    bool result;
};

// True only in the first case: a channel manager, a property bag for kSid with bAuthenticated
// present and true, and btType 0. Any one of these missing or different gives false.
TEST_F(UtilityTest, AuthenticatedGameChannelIsOfTypeZero) {
    LumoUtilityApi* utility = start();
    // clang-format off
    const AuthCase cases[] = {
        {"authenticated, type 0", true,  true,  true,  true,  0, true},
        {"authenticated, type 1", true,  true,  true,  true,  1, false},
        {"not authenticated",     true,  true,  true,  false, 0, false},
        {"no such field",         true,  true,  false, false, 0, false},
        {"no bag",                true,  false, false, false, 0, false},
        {"no manager",            false, false, false, false, 0, false},
    };
    // clang-format on
    for (const AuthCase& c : cases) {
        SCOPED_TRACE(c.name);
        services.channelManager->channels.clear();
        // A null manager means the client has none to ask.
        client.channel->manager = c.manager ? services.channelManager.get() : nullptr;
        if (c.bag) {
            ct::PropBag& bag = services.channelManager->addChannel(kSid);
            bag.setByte(L"btType", c.type);
            if (c.hasAuthenticated)
                bag.setBool(L"bAuthenticated", c.authenticated);
        }
        EXPECT_EQ(utility->isAuthGameChannel(), c.result);
    }
    // The bag is requested for kSid with 0 and 1 as further arguments.
    EXPECT_EQ(services.channelManager->calls.calls().last(),
              QStringLiteral("bag(%1,0,1)").arg(kSid));
}

TEST_F(UtilityTest, FileDataPrefersTheVipFace) {
    LumoUtilityApi* utility = start();
    services.vipFace->faces[L"k1"] = {L"k1", L"tip", L"faces/k1.gif", L"thumb"};
    services.vipFace->files[L"faces/k1.gif"] = "VIP";
    services.gameSmilies->files[L"k1"] = "GAME";
    services.gameSmilies->files[L"k2"] = "GAME2";
    // Replies are the file's bytes in base64, so "VIP" becomes VklQ and "GAME2" becomes R0FNRTI=.
    // The VIP face's file wins over a game smiley with the same key, and without the VIP service
    // the smiley's GAME is returned.
    EXPECT_EQ(utility->getFileData("k1"), "VklQ");
    EXPECT_EQ(utility->getFileData("k2"), "R0FNRTI=") << "a game emoticon when no face has it";
    EXPECT_EQ(utility->getFileData("k3"), "");
    ct::removeService("com.lumo.vipservice");
    EXPECT_EQ(utility->getFileData("k1"), "R0FNRQ==");
}

TEST_F(UtilityTest, VipSignFaceWhenTheBusGivesAPicture) {
    LumoUtilityApi* utility = start();
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    // Only s1 gets a non-null pixmap; a null pixmap counts as no sign face, and so does an empty
    // answer function.
    gexfw::testing::setBusAnswer(
        "ImService", "IMessenger", "getVipSignaturePixmap", [&](const QVariantList& args) {
            return args.value(0).toString() == "s1" ? QVariant::fromValue(picture)
                                                    : QVariant::fromValue(QPixmap());
        });
    EXPECT_TRUE(utility->isVipSignFace("s1"));
    EXPECT_FALSE(utility->isVipSignFace("s2"));
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "getVipSignaturePixmap",
                                 std::function<QVariant(const QVariantList&)>());
    EXPECT_FALSE(utility->isVipSignFace("s1"));
}

TEST_F(UtilityTest, FilteredMessageFromTheKeywordFilter) {
    LumoUtilityApi* utility = start();
    services.keywordFilter->words = {L"bad"};
    // The keyword becomes as many asterisks as it has letters, through one filter call carrying 8.
    EXPECT_EQ(utility->getFilterMsg("a bad word"), "a *** word");
    EXPECT_EQ(services.keywordFilter->calls.calls(), QStringList{"filter(filter,8,a bad word)"});
}

// ---- User information ----

TEST_F(UtilityTest, QueriesCarryTheObjectsIdentityAndUidsAsTheHelperGivesThem) {
    // Two objects get different identities and both register as receivers; deleting one drops it.
    // Uids are converted before sending: -1 and NaN become 0, 1e20 saturates to the largest 64-bit
    // value, the string 77 becomes 77, 3.9 truncates to 3, and true is sent as 1.
    LumoUtilityApi* first = start();
    LumoUtilityApi* second = make();
    EXPECT_NE(first->identity(), second->identity());
    EXPECT_EQ(services.userInfoQuery->receivers(), 2u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    first->queryUsersInfosByWebDb({50002.0, -1.0, nan, 1e20, "77", 3.9}, true, {"nick", "sign"});
    EXPECT_EQ(services.userInfoQuery->calls.calls(),
              QStringList{QStringLiteral("query({50002,0,0,18446744073709551615,77,3},1,"
                                         "{nick,sign},%1)")
                              .arg(first->identity())});
    delete second;
    EXPECT_EQ(services.userInfoQuery->receivers(), 1u);
}

struct ReplyCase {
    const char* name;
    std::string json;
    std::string page;  // empty: as sent
};

// Replies go to the object whose identity string matches exactly. Text that parses as JSON is
// passed on as sent; other text is unescaped once, with backslash-quote becoming a quote and a
// double backslash becoming one. Nesting 256 deep still parses but 257 deep does not, so only the
// deeper case loses its escapes; 200000 open brackets are not JSON but hold nothing to unescape.
TEST_F(UtilityTest, RepliesReachTheirObjectOnlyUnescapedWhenNotJson) {
    LumoUtilityApi* utility = start();
    LumoUtilityApi* other = make();
    QSignalSpy arrived(utility, &LumoUtilityApi::userInfoArrived);
    QSignalSpy otherArrived(other, &LumoUtilityApi::userInfoArrived);
    const std::string mine = std::to_string(utility->identity());
    // clang-format off
    const ReplyCase cases[] = {
        {"escaped once more",   R"({\"a\":\"b\"})",   R"({"a":"b"})"},
        {"valid, left as is",   R"({"n":"a\"b"})",    R"({"n":"a\"b"})"},
        {"valid backslash",     R"({"n":"x\\"})",     R"({"n":"x\\"})"},
        {"double backslashes",  R"({\"p\":\"c:\\\\d\"})", R"({"p":"c:\\d"})"},
        {"UTF-8",               "{\"n\":\"\xe4\xb8\xad\"}", "{\"n\":\"中\"}"},
        {"deeply nested",       std::string(200000, '['), ""},
        {"nested 257 deep",     std::string(257, '[') + R"("a\"b")" + std::string(257, ']'),
                                std::string(257, '[') + R"("a"b")" + std::string(257, ']')},
        {"nested 256 deep",     std::string(256, '[') + R"("a\"b")" + std::string(256, ']'), ""},
    };
    // clang-format on
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        arrived.clear();
        services.userInfoQuery->reply(7, c.json, mine);
        ASSERT_EQ(arrived.size(), 1);
        EXPECT_EQ(arrived[0][0].toUInt(), 7u);
        // The reply's bytes are read as UTF-8, so the three-byte sequence arrives as one
        // character.
        EXPECT_EQ(arrived[0][1].toString(),
                  QString::fromStdString(c.page.empty() ? c.json : c.page));
    }
    EXPECT_EQ(otherArrived.size(), 0) << "replies for another object are left alone";
    arrived.clear();
    // An identity with a suffix, an empty one and the other object's identity all miss this
    // object; only the last reaches the other one.
    services.userInfoQuery->reply(1, "{}", mine + "a");
    services.userInfoQuery->reply(1, "{}", "");
    services.userInfoQuery->reply(1, "{}", std::to_string(other->identity()));
    EXPECT_EQ(arrived.size(), 0);
    EXPECT_EQ(otherArrived.size(), 1);
}

}  // namespace
