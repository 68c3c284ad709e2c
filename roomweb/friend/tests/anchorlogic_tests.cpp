// The broadcaster bridge over the channel's links: its announcements, answers and login
// tickets as the broadcaster receives them, and what it makes of any text.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "roomweb/core/jsonhelper.h"
#include "roomweb/friend/logic/lumoanchorlogic.h"
#include "roomweb/friend/tests/friendobjectsfixture.h"
#include "tests/support/realclock.h"

namespace {

// The own user, the channel and the sub-channel as every announcement carries them.
const std::string kWho = R"("uid":50001,"sid":88001,"ssid":88002)";
// The announcement starts with the broadcaster's name and a space, then the JSON text. The
// announcement texts below are built the same way.
const std::string kInit = R"(caster {"cmd":"initChannelReq",)" + kWho + R"(,"client":"caster"})";

// `cookie` is pasted as raw JSON, so published(1, "9999") gives the answer with publish 1 and
// cookie 9999.
std::string published(int publish, const std::string& cookie) {
    return R"(caster {"cmd":"queryPublishInfoResp","publish":)" + std::to_string(publish) +
           R"(,"cookie":)" + cookie + "}";
}

// Objects and arrays in turn, `depth` of them, the outermost a channel question.
std::string nested(unsigned depth) {
    // Example: nested(2) gives {"cmd":"queryChannelInfoReq","a":[0]}, where even levels open an
    // object with a cmd and odd levels open an array. The text holds one question at the outermost
    // level whatever the depth.
    std::string text;
    for (unsigned level = 0; level < depth; ++level)
        text += level % 2 ? "[" : R"({"cmd":"queryChannelInfoReq","a":)";
    text += "0";
    for (unsigned level = depth; level-- > 0;)
        text += level % 2 ? "]" : "}";
    return text;
}

class AnchorTest : public FriendObjectTest {
protected:
    // The bridge is given the fake links as its channel and the name "caster", so every text it
    // sends lands in links.sent.
    AnchorTest() {
        bridge->setIpcCopyData(&links);
        bridge->setClientName(QStringLiteral("caster"));
    }
    // Texts sent since the last call.
    std::vector<std::string> takeSent() { return std::exchange(links.sent, {}); }
    // Looks up the first QTimer child of the bridge, which these tests treat as the retry timer.
    QTimer* retryTimer() const { return bridge->findChild<QTimer*>(); }

    FakeLinks links;
    std::unique_ptr<LumoAnchorLogic> bridge = std::make_unique<LumoAnchorLogic>();
};

TEST_F(AnchorTest, APublicationAnnouncesTheChannelEverySecondUntilTheBroadcasterAnswers) {
    bridge->setExpectCameraResolution(1280, 720);
    // The clock is started before publishing, so the check below measures the real time from the
    // first announcement to the second.
    const QElapsedTimer clock = realclock::startPastAHalfSecond();
    bridge->publishVideo(true, LumoAnchorLogic::kCameraName);
    EXPECT_EQ(takeSent(), (std::vector<std::string>{kInit, published(1, "9999")}));
    ASSERT_TRUE(retryTimer()->isActive());
    EXPECT_EQ(retryTimer()->interval(), 1000);
    EXPECT_FALSE(retryTimer()->isSingleShot());
    // By the real clock, the broadcaster hears the next announcement no sooner than a
    // second later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !links.sent.empty(); }, 3000));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_EQ(takeSent(), std::vector<std::string>{kInit});

    // The answer stops the retry timer, then brings the camera request, with the size set above,
    // and a log line with the result.
    links.deliver(R"({"cmd":"initChannelRsp","result":3})");
    EXPECT_FALSE(retryTimer()->isActive());
    EXPECT_EQ(takeSent(),
              std::vector<std::string>{
                  R"(caster {"cmd":"expectCameraResolutionReq","width":1280,"height":720})"});
    EXPECT_TRUE(log.contains("initChannelRsp, result=3"));
}

TEST_F(AnchorTest, TheCameraIsAskedForOnlyWithASizeInBothDirections) {
    // Each round sets the name again because a size with a zero or negative side must bring no
    // camera request after the answer.
    for (const QSize& size : {QSize(0, 720), QSize(1280, 0), QSize(-1, -1)}) {
        bridge->setClientName(QStringLiteral("caster"));
        bridge->setExpectCameraResolution(size.width(), size.height());
        bridge->publishVideo(true, LumoAnchorLogic::kCameraName);
        takeSent();
        links.deliver(R"({"cmd":"initChannelRsp","result":0})");
        EXPECT_TRUE(takeSent().empty()) << size.width() << "x" << size.height();
    }
}

TEST_F(AnchorTest, StoppingTellsTheBroadcasterBeforeItsNameIsForgotten) {
    // Without a broadcaster name, neither stopping nor switching cameras sends anything.
    bridge->publishVideo(false, QString());
    bridge->publishVideo(true, QStringLiteral("another camera"));
    EXPECT_TRUE(takeSent().empty()) << "never published";
    EXPECT_EQ(bridge->getClientName(), QString());

    bridge->setClientName(QStringLiteral("caster"));
    bridge->publishVideo(true, LumoAnchorLogic::kCameraName);
    takeSent();
    // Switching to another camera while publishing ends the publication: the broadcaster hears
    // publish 0, and then the retry stops and the name is cleared.
    bridge->publishVideo(true, QStringLiteral("another camera"));
    EXPECT_EQ(takeSent(), std::vector<std::string>{published(0, "9999")});
    EXPECT_FALSE(retryTimer()->isActive());
    EXPECT_EQ(bridge->getClientName(), QString());
    EXPECT_FALSE(bridge->isPublishing());
}

TEST_F(AnchorTest, PublicationQuestionsAreAnsweredWithTheirCookie) {
    QSignalSpy asked(bridge.get(), &LumoAnchorLogic::videoPublishStatusReq);
    // Before any publication the answer is publish 0 with the asked cookie, and
    // videoPublishStatusReq is not raised.
    links.deliver(R"({"cmd":"queryPublishInfoReq","cookie":5})");
    EXPECT_EQ(takeSent(), std::vector<std::string>{published(0, "5")});
    EXPECT_TRUE(asked.isEmpty());

    bridge->publishVideo(true, LumoAnchorLogic::kCameraName);
    takeSent();
    // 4294967295 is 2^32 - 1; it must reach both the answer and the signal unchanged.
    links.deliver(R"({"cmd":"queryPublishInfoReq","cookie":4294967295})");
    EXPECT_EQ(takeSent(), std::vector<std::string>{published(1, "4294967295")})
        << "a cookie of 2^31 and above goes back as it came";
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toUInt(), 4294967295u);

    // Each answer carries its own cookie, 6 and then 7. The refusal clears the name but leaves the
    // bridge publishing.
    bridge->publishVideoResp(6, true, LumoAnchorLogic::kCameraName);
    bridge->publishVideoResp(7, false, LumoAnchorLogic::kCameraName);
    EXPECT_EQ(takeSent(), (std::vector<std::string>{published(1, "6"), published(0, "7")}));
    EXPECT_EQ(bridge->getClientName(), QString()) << "a refusal forgets the broadcaster";
    EXPECT_TRUE(bridge->isPublishing());
}

TEST_F(AnchorTest, ChannelQuestionsAreAnswered) {
    links.deliver(R"({"cmd":"queryChannelInfoReq","cookie":12})");
    EXPECT_EQ(takeSent(), std::vector<std::string>{R"(caster {"cmd":"queryChannelInfoResp",)" +
                                                   kWho + R"(,"cookie":12})"});
}

TEST_F(AnchorTest, LoginTicketsGoOutPerCookieInTheOrderTheyArriveAndAreNeverLogged) {
    // Cookie 1 is asked twice while it still waits, so only three ticket requests are expected, in
    // arrival order.
    links.deliver(R"({"cmd":"queryLoginInfoReq","cookie":1})");
    links.deliver(R"({"cmd":"queryLoginInfoReq","cookie":2})");
    links.deliver(R"({"cmd":"queryLoginInfoReq","cookie":1})");
    links.deliver(R"({"cmd":"queryLoginInfoReq","cookie":3000000000})");
    EXPECT_EQ(zabTicket->calls.calls(),
              (QStringList{"request(1)", "request(2)", "request(3000000000)"}))
        << "a waiting cookie asks for no second ticket";
    EXPECT_TRUE(takeSent().empty());

    zabTicket->deliver(2, L"T2");
    zabTicket->deliver(1, L"T1");
    zabTicket->deliver(1, L"again");
    // A cookie of 2^40 + 3 has 3 as its low 32 bits. It must not be taken for cookie 3000000000's
    // or any waiting request, so it yields no text.
    zabTicket->deliver(uintptr_t(1) << 40 | 3, L"another component's");
    zabTicket->deliver(3000000000u, L"T3");
    const std::string login = R"(caster {"cmd":"queryLoginInfoResp","uid":50001,"ticket":)";
    EXPECT_EQ(takeSent(), (std::vector<std::string>{login + R"("T2","cookie":2})",
                                                    login + R"("T1","cookie":1})",
                                                    login + R"("T3","cookie":3000000000})"}));
    // The delivered ticket text must never appear in any log line.
    for (const std::string& text : log.texts())
        EXPECT_EQ(text.find("T1"), std::string::npos) << text;
}

TEST_F(AnchorTest, ATicketGoesToNoLinkWithoutTheBroadcastersName) {
    links.deliver(R"({"cmd":"queryLoginInfoReq","cookie":1})");
    // The ticket arrives after the name is cleared, so the waiting question gets no answer.
    bridge->setClientName(QString());
    zabTicket->deliver(1, L"T1");
    EXPECT_TRUE(takeSent().empty());
}

// Before a publication, after it ended and after a refusal, no broadcaster is named:
// the questions of any link go unanswered.
TEST_F(AnchorTest, QuestionsGoToNoLinkWithoutTheBroadcastersName) {
    // Three ways of ending up without a name: clearing it, publishing then stopping, and
    // publishing then being refused.
    const std::vector<std::function<void()>> forget = {
        [&] { bridge->setClientName(QString()); },
        [&] {
            bridge->publishVideo(true, LumoAnchorLogic::kCameraName);
            bridge->publishVideo(false, QString());
        },
        [&] {
            bridge->publishVideo(true, LumoAnchorLogic::kCameraName);
            bridge->publishVideoResp(3, false, LumoAnchorLogic::kCameraName);
        },
    };
    for (size_t way = 0; way < forget.size(); ++way) {
        SCOPED_TRACE(way);
        bridge->setClientName(QStringLiteral("caster"));
        forget[way]();
        ASSERT_EQ(bridge->getClientName(), QString());
        takeSent();
        // Each kind of question and answer is tried, and none may produce a text while no name is
        // set.
        links.deliver(R"({"cmd":"queryChannelInfoReq","cookie":12})");
        links.deliver(R"({"cmd":"queryPublishInfoReq","cookie":5})");
        links.deliver(R"({"cmd":"initChannelRsp","result":0})");
        bridge->publishVideoResp(6, true, LumoAnchorLogic::kCameraName);
        EXPECT_EQ(takeSent(), std::vector<std::string>{});
    }
}

TEST_F(AnchorTest, AnyTextIsReadWithoutHarm) {
    std::vector<std::string> commands;
    QObject::connect(bridge.get(), &LumoAnchorLogic::commandArrived, bridge.get(),
                     [&](std::string cmd, const rapidjson::Document&) { commands.push_back(cmd); });
    // clang-format off
    const struct {
        const char* name;
        std::string text;
        bool parsed;
        std::vector<std::string> sent;
    } rows[] = {
        {"no cmd",            R"({"cookie":1})",                           true,  {}},
        {"not JSON",          "queryLoginInfoReq",                         false, {}},
        {"array",             R"(["queryChannelInfoReq"])",                true,  {}},
        {"cmd not a text",    R"({"cmd":7})",                              true,  {}},
        {"unknown cmd",       R"({"cmd":"dance"})",                        true,  {}},
        {"cookie not a number", R"({"cmd":"queryPublishInfoReq","cookie":"x"})", true,
                                {published(0, "0")}},
        {"negative cookie",   R"({"cmd":"queryPublishInfoReq","cookie":-1})", true,
                                {published(0, "0")}},
        {"deep",              std::string(100000, '['),                    false, {}},
        {"as deep as the limit", nested(lumo::kJsonMaxDepth),             true,
                                {R"(caster {"cmd":"queryChannelInfoResp",)" + kWho + R"(,"cookie":0})"}},
        {"one level deeper",  nested(lumo::kJsonMaxDepth + 1),             false, {}},
        {"deeper, then closed", nested(296),                               false, {}},
        {"far deeper, then closed", nested(5001),                          false, {}},
        {"size fields",       R"({"cmd":"expectCameraResolutionRsp","width":"a","height":9})",
                                true, {}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        commands.clear();
        // The log is cleared per row, so the invalid-parameter check looks only at this row's
        // text.
        kzbase::testing::clearLog();
        links.deliver(row.text);
        EXPECT_EQ(commands.size(), row.parsed ? 1u : 0u);
        EXPECT_EQ(log.contains("参数无效: json="), !row.parsed);
        EXPECT_EQ(takeSent(), row.sent);
    }
    // No row may have asked for a login ticket. Afterwards a well-formed size answer must still be
    // read and logged.
    EXPECT_TRUE(zabTicket->calls.calls().isEmpty());
    links.deliver(R"({"cmd":"expectCameraResolutionRsp","width":640,"height":480})");
    EXPECT_TRUE(log.contains("expectCameraResolutionRsp, width=640, height=480"));
}

TEST_F(AnchorTest, AMissingNameIsLoggedOnceAPublication) {
    bridge->setClientName(QString());
    // Two publications, each with two forced retries, must log the missing name once each, and no
    // announcement may go out.
    for (int publication = 1; publication <= 2; ++publication) {
        bridge->publishVideo(true, LumoAnchorLogic::kCameraName);
        bridge->on_retryInitChannel();
        bridge->on_retryInitChannel();
        EXPECT_EQ(log.find("m_clientName is empty.").size(), size_t(publication));
    }
    for (const std::string& text : takeSent())
        EXPECT_EQ(text.find("initChannelReq"), std::string::npos) << text;
}

TEST_F(AnchorTest, WithoutTheTicketServiceTheBridgeCannotBeMade) {
    // With that service removed from the client, making the bridge must throw, and the exception's
    // message is checked word for word.
    client::testing::removeService("com.lumo.commoncomponentlevelservice");
    try {
        LumoAnchorLogic missing;
        FAIL() << "made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid service or interface!");
    }
}

}  // namespace
