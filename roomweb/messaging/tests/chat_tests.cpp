// The chat object "ChannelMessage": its wiring at the join, the client's notices as
// pages' signals, sends with the current bubble, the taskbar flash, the image address
// cache, history, private chats, fonts, pastes through the client and the other-message
// subscription.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <functional>

#include "gexfw/framewindow.h"
#include "roomweb/messaging/lumochannelmessageutility.h"
#include "roomweb/messaging/tests/chatfixture.h"
#include "tests/support/qtprint.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

using Chat = ChatTest;

// The chat object's subscriptions, "event>slot" in order.
QStringList subscriptionsOf(const ct::DebusHelper& debus, const QObject* receiver) {
    // Keeps registration order, so comparing the result with a list checks both which events are
    // wired and in what order.
    QStringList out;
    for (const ct::DebusHelper::Subscription& s : debus.subscriptions) {
        if (s.receiver == receiver)
            out << QString::fromStdString(s.event + ">" + s.slot);
    }
    return out;
}

// The five subscriptions made when the channel is joined, in order. A chat object made before the
// join has a channelBeenJoined subscription ahead of these.
const QStringList kWiredEvents = {
    "myselfMessageArrived>on_myselfMessageArrived",
    "messageCheckArrived>on_messageCheckArrived",
    "ChannelChatAntiTips>on_channelChatAntiTips",
    "historyMessageArrived>on_publicHistoryMessageArrived",
    "historyMessageResult>on_publicHistoryMessageResult",
};

// Type defaults to 1; the flash test uses type 3 to tell private messages that flash from those
// that do not.
LumoMessageData textMessage(const QString& text, int type = 1) {
    LumoMessageData data;
    data.msgType = type;
    data.properties.insert(LumoChannelMessage::KFullText, text);
    return data;
}

// Wraps a message so it can be passed as a debus event argument.
QVariant record(const LumoMessageData& data) {
    return QVariant::fromValue(data);
}

// The "fullText" of the map that a signal's first argument holds.
QString fullTextOf(const QSignalSpy& spy, int index = 0) {
    // Reads the "fullText" entry of the map in the first argument of the recorded emission at
    // index.
    return spy.at(index).at(0).toMap().value("fullText").toString();
}

// Before the join the object only waits for channelBeenJoined, and messages from the logic are not
// forwarded. Each join logs "first load..." again, but the five event subscriptions and the one
// public receiver are made only once, so a second join neither doubles them nor doubles any
// emission.
TEST_F(Chat, WaitsForTheJoinThenWiresOnceAndStartsTheBubblesAtEveryJoin) {
    LumoChannelMessage& m = message();
    EXPECT_EQ(m.objectName(), "ChannelMessage");
    EXPECT_EQ(m.parent(), &channel);
    EXPECT_EQ(m.utility()->parent(), &m);
    EXPECT_EQ(subscriptionsOf(*client.debus, &m),
              QStringList{"channelBeenJoined>on_channelJoined"});
    QSignalSpy published(&m, &LumoChannelMessage::publicMessageArrived);
    QSignalSpy mine(&m, &LumoChannelMessage::myselfPublicMessageArrived);
    // Raises the logic's public-message signal directly, as the client would.
    chat.logic->publicMessageSignal()(textMessage("early"));
    EXPECT_EQ(published.count(), 0) << "nothing reaches pages before the join";

    for (int join = 1; join <= 2; ++join) {
        fireJoined();
        EXPECT_EQ(subscriptionsOf(*client.debus, &m),
                  QStringList{"channelBeenJoined>on_channelJoined"} + kWiredEvents);
        EXPECT_EQ(chat.logic->publicReceivers(), 1u);
        // The log count equals the join number: one "first load..." after the first join, two
        // after the second.
        EXPECT_EQ(log.find("first load...").size(), size_t(join)) << "the bubbles start each time";
    }
    chat.logic->publicMessageSignal()(textMessage("hello"));
    // A named debus event, checking that its connection was not made twice.
    client.debus->fire("ChannelService", "myselfMessageArrived", {record(textMessage("me"))});
    ASSERT_EQ(published.count(), 1);
    EXPECT_EQ(fullTextOf(published), "hello");
    ASSERT_EQ(mine.count(), 1) << "a second join does not double the named events";
    EXPECT_EQ(fullTextOf(mine), "me");
}

// When the app has already joined, construction wires the events at once and never subscribes to
// channelBeenJoined.
TEST_F(Chat, AJoinedChannelWiresAtConstruction) {
    joinApp();
    LumoChannelMessage& m = message();
    EXPECT_EQ(subscriptionsOf(*client.debus, &m), kWiredEvents);
    EXPECT_EQ(chat.logic->publicReceivers(), 1u);
    EXPECT_TRUE(log.contains("first load..."));
}

// Each notice of the client, as the pages' signal it becomes.
TEST_F(Chat, TheClientsNoticesReachPagesAsSignals) {
    // Each row raises one notice from the client and gives the page signal's exact arguments.
    // QVariant types are compared too: a uid arrives as qreal 50002.0 and the anti-tips type as
    // uint.
    LumoChannelMessage& m = joined();
    struct Row {
        const char* signal;
        std::function<void()> raise;
        QVariantList expected;  // a map argument is compared by its "fullText" only
    };
    const Row rows[] = {
        {SIGNAL(sendResult(QVariantMap)),
         [&] {
             // The send result's four fields become the map keys level, code, description and
             // args.
             chat.logic->sendResultSignal()({2, 1234, "refused", {"a", 1}});
         },
         {QVariantMap{{"level", 2},
                      {"code", 1234},
                      {"description", "refused"},
                      {"args", QVariantList{"a", 1}}}}},
        {SIGNAL(publicMessageArrived(QVariantMap)),
         [&] { chat.logic->publicMessageSignal()(textMessage("pub")); },
         {"pub"}},
        {SIGNAL(privateMessageArrived(QVariantMap)),
         [&] { chat.logic->privateMessageSignal()(textMessage("priv")); },
         {"priv"}},
        {SIGNAL(publicMessageAppended(QVariantMap)),
         [&] { chat.logic->publicMessageAppendedSignal()(textMessage("pub+")); },
         {"pub+"}},
        {SIGNAL(privateMessageAppended(QVariantMap)),
         [&] { chat.logic->privateMessageAppendedSignal()(textMessage("priv+")); },
         {"priv+"}},
        {SIGNAL(otherMessageArrived(QVariantMap)),
         [&] { chat.logic->otherMessageSignal()(textMessage("other")); },
         {"other"}},
        {SIGNAL(safetyNotice(QString, QString, QString)),
         [&] { chat.logic->safetyNoticeSignal()("tip", "https://l.example/", "more"); },
         {"tip", "https://l.example/", "more"}},
        {SIGNAL(imageUrlReceived(QString, qreal)),
         [&] { client.channel->deliverImageUrl(L"http://i.example/a.png", 50002); },
         {"http://i.example/a.png", 50002.0}},
        {SIGNAL(privateReport(qreal, quint32, qreal, QString)),
         [&] { chat.report->deliverReport(50002, kSid, 50003, L"垃圾"); },
         {50002.0, kSid, 50003.0, QString::fromUtf8("垃圾")}},
        {SIGNAL(privateAutoReport()), [&] { chat.report->deliverAutoReport(); }, {}},
        {SIGNAL(chatAntiTips(QVariantMap)),
         [&] {
             // The uid is sent as quint64 and must reach the page's map as a double.
             client.debus->fire("ChannelService", "ChannelChatAntiTips",
                                {3u, QVariant::fromValue<quint64>(50002), "slow down"});
         },
         {QVariantMap{{"type", 3u}, {"uid", 50002.0}, {"text", "slow down"}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.signal);
        // The spy is made from the SIGNAL() text, so the signature in each row must match the
        // declared signal exactly.
        QSignalSpy spy(&m, row.signal);
        row.raise();
        ASSERT_EQ(spy.count(), 1);
        QVariantList got = spy.at(0);
        // When the row expects a string but the signal carries a map, only the map's fullText is
        // compared.
        if (!row.expected.isEmpty() && row.expected.at(0).userType() == QMetaType::QString &&
            got.at(0).userType() == QMetaType::QVariantMap)
            got[0] = got.at(0).toMap().value("fullText");
        ASSERT_EQ(got.size(), row.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got.at(i), row.expected.at(i)) << "argument " << i;
            // QVariant equality can convert between types, so comparing userType as well catches,
            // say, an int where a uint is expected.
            EXPECT_EQ(got.at(i).userType(), row.expected.at(i).userType()) << "argument " << i;
        }
    }
}

// The current bubble id is added as "bubbleId" (uint). For sendPublicMessage3 it replaces the
// page's value when a bubble is current: the page's 1 becomes 5 and other keys such as x stay.
// When no bubble is current, the page's 1 is kept as an int. With no bubble and no page value, the
// map stays empty. A refused send also asks lastSendError and returns its code.
TEST_F(Chat, PublicMessagesCarryTheCurrentBubble) {
    struct Row {
        const char* name;
        quint32 current;
        int form;  // 0 the quick reply slot, 1 sendPublicMessage, 3 sendPublicMessage3
        QVariantMap param;
        bool accepted;
        const char* sent;
        int result;
    };
    const Row rows[] = {
        {"bubble 7", 7, 1, {}, true, "sendPublicMessage(hi,,{bubbleId=7(uint)})", 0},
        {"no bubble", 0, 1, {}, true, "sendPublicMessage(hi,,{})", 0},
        {"the quick reply", 7, 0, {}, true, "sendPublicMessage(hi,,{bubbleId=7(uint)})", 0},
        {"the page's 1 under 5",
         5,
         3,
         {{"bubbleId", 1}, {"x", "y"}},
         true,
         "sendPublicMessage(hi,add,{bubbleId=5(uint),x=y(QString)})",
         0},
        {"the page's 1 under none",
         0,
         3,
         {{"bubbleId", 1}},
         true,
         "sendPublicMessage(hi,add,{bubbleId=1(int)})",
         0},
        {"refused", 7, 1, {}, false, "sendPublicMessage(hi,,{bubbleId=7(uint)})", 1234},
    };
    // The second field, 1234, is the code that a refused send returns.
    chat.logic->lastError = {1, 1234, "too fast", {}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Stored before joined(), and the ASSERT confirms that the object's bubble reports this
        // id.
        storeCurrentBubble(row.current);
        LumoChannelMessage& m = joined();
        ASSERT_EQ(m.bubble()->currentBubbleId(), row.current);
        chat.logic->sendAnswer = row.accepted;
        chat.logic->calls.clear();
        // The result is checked only for the forms that return one; the quick-reply slot returns
        // nothing.
        int result = -2;
        if (row.form == 0)
            QMetaObject::invokeMethod(&m, "_on_chatQuickReplySignal", Q_ARG(QString, "hi"));
        else if (row.form == 1)
            result = m.sendPublicMessage("hi");
        else
            result = m.sendPublicMessage3("hi", "add", row.param);
        QStringList expected{row.sent};
        // A refused send is followed by a lastSendError call on the logic, in that order.
        if (!row.accepted)
            expected << "lastSendError";
        EXPECT_EQ(chat.logic->calls.calls(), expected);
        if (row.form != 0) {
            EXPECT_EQ(result, row.result);
        }
    }
}

// A private send carries the default font and #000000. sendNormalMessage builds a QFont from the
// family, pixelSize, weight and italic keys and gives the colour in lowercase hex. A pixelSize of
// 0 with italic false leaves the default font. An unparsable colour is recorded as "invalid".
// sendPrivateMessage returns privateAnswer unchanged, and a normalAnswer of 3 makes
// sendNormalMessage return false.
TEST_F(Chat, SendsWithAFontAndPrivateSends) {
    LumoChannelMessage& m = message();
    chat.messageEx->privateAnswer = 9;
    EXPECT_EQ(m.sendPrivateMessage(50002, "yo"), 9);
    QFont font;
    font.setFamily("Arial");
    font.setPixelSize(14);
    font.setWeight(75);
    font.setItalic(true);
    EXPECT_TRUE(m.sendNormalMessage(
        "a", {{"family", "Arial"}, {"pixelSize", 14}, {"weight", 75}, {"italic", true}},
        "#FF0000"));
    chat.messageEx->normalAnswer = 3;
    EXPECT_FALSE(m.sendNormalMessage("b", {{"pixelSize", 0}, {"italic", false}}, "no colour"));
    EXPECT_EQ(chat.messageEx->calls.calls(),
              QStringList({"sendPrivateMessage(50002,yo," + QFont().toString() + ",#000000)",
                           "sendNormalMessage(a," + font.toString() + ",#ff0000)",
                           "sendNormalMessage(b," + QFont().toString() + ",invalid)"}));
}

// With both services removed, sends return -1, booleans return false, lists and maps come back
// empty, and the void calls make no debus call. pasteData still returns the clipboard text because
// it reads the clipboard itself.
TEST_F(Chat, WithoutTheClientsInterfacesEveryCallAnswersItsNeutralValue) {
    LumoChannelMessage& m = joined();
    ct::removeService("com.lumo.channelservice");
    ct::removeService("com.lumo.commonservice");
    EXPECT_EQ(m.sendPublicMessage("x"), -1);
    EXPECT_EQ(m.sendPublicMessage3("x", "", {}), -1);
    EXPECT_EQ(m.sendPrivateMessage(1, "x"), -1);
    EXPECT_FALSE(m.sendNormalMessage("x", {}, "#000000"));
    EXPECT_FALSE(m.autoReplyEnable());
    EXPECT_EQ(m.getCacheMessage(), QVariantList());
    EXPECT_EQ(m.getInputFontStyle(), QVariantMap());
    EXPECT_EQ(m.getfontStyle("Chat"), QVariantMap());
    QGuiApplication::clipboard()->setText("still pasted");
    EXPECT_EQ(m.pasteData2(1), QVariantMap());
    EXPECT_EQ(m.pasteData(), (QVariantMap{{"msg", "still pasted"}, {"err", QVariantList()}}));
    m.openChatWnd(5, "x");
    m.sendChatMsg(5, "x");
    m.getPublicHistoryMessage(1, 2, 3, 4, 5);
    m.reportUserByPrivateChat(5);
    m.startPrivateChatTo(5);
    m.handleLink("k", "v");
    m.sendImageUrl("u");
    m.registerOtherMessage(5);
    m.unregisterOtherMessage(5);
    EXPECT_TRUE(client.debus->calls.empty());
}

// A type-3 private message flashes the frame's taskbar entry only when the window is minimised or
// not in front, and only when the flag is not 1. A flash uses FLASHW_TRAY, 4 flashes and timeout
// 0.
TEST_F(Chat, APrivateMessageFlashesTheTaskbarWhileTheWindowIsMinimisedOrBehind) {
    GexFrameWindow frame;
    const HWND handle = frame.nativeHandle();
    comptr<ct::ChannelWindow> window = ct::make<ct::ChannelWindow>();
    window->frame = &frame;
    // The frame is reached through the channel window service, so this registration is what lets
    // the chat find the handle.
    ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", window);
    // A second window that takes the foreground in the "behind" rows.
    GexFrameWindow other;
    LumoChannelMessage& m = joined();
    QSignalSpy arrived(&m, &LumoChannelMessage::privateMessageArrived);
    enum State { Front, Minimised, Behind };
    struct Row {
        const char* name;
        State state;
        quint32 flag;
        int type;
        bool flashes;
    };
    const Row rows[] = {
        {"in front", Front, 0, 3, false},  {"minimised", Minimised, 0, 3, true},
        {"behind", Behind, 0, 3, true},    {"flag 1", Minimised, 1, 3, false},
        {"flag 2", Minimised, 2, 3, true}, {"another type", Behind, 0, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShowWindow(handle, row.state == Minimised ? SW_MINIMIZE : SW_RESTORE);
        SetForegroundWindow(row.state == Behind ? other.nativeHandle() : handle);
        m.privateChatDisbleMsg(row.flag);
        // Counts are taken before each message, so every row checks only its own flash and
        // emission.
        const size_t before = win32::testing::flashCalls().size();
        const int heard = arrived.count();
        chat.logic->privateMessageSignal()(textMessage("psst", row.type));
        EXPECT_EQ(arrived.count(), heard + 1);
        const std::vector<win32::testing::FlashCall> calls = win32::testing::flashCalls();
        ASSERT_EQ(calls.size(), before + (row.flashes ? 1 : 0));
        if (row.flashes) {
            EXPECT_EQ(calls.back().window, handle);
            EXPECT_EQ(calls.back().flags, DWORD(FLASHW_TRAY));
            EXPECT_EQ(calls.back().count, 4u);
            EXPECT_EQ(calls.back().timeout, 0u);
        }
    }
    // Without a frame the message still arrives but nothing flashes, even while the window is
    // minimised.
    window->frame = nullptr;
    ShowWindow(handle, SW_MINIMIZE);
    m.privateChatDisbleMsg(0);
    const size_t before = win32::testing::flashCalls().size();
    chat.logic->privateMessageSignal()(textMessage("psst", 3));
    EXPECT_EQ(win32::testing::flashCalls().size(), before) << "no frame, no flash";
}

// The cache keeps the first 399 addresses in arrival order, and a repeated address neither adds
// nor moves. The 400th address trims the cache to the newest 200 (201 to 400). An address dropped
// by that trim, like 3, is appended again at the end.
TEST_F(Chat, TheImageAddressCacheKeepsTheNewest200OnceItHolds400) {
    LumoChannelMessage& m = joined();
    const auto url = [](int n) { return QStringLiteral("http://i.example/%1.png").arg(n); };
    const auto urls = [&](int first, int last) {
        QVariantList out;
        for (int n = first; n <= last; ++n)
            out << url(n);
        return out;
    };
    for (int n = 1; n <= 399; ++n)
        client.channel->deliverImageUrl(url(n).toStdWString(), n);
    client.channel->deliverImageUrl(url(5).toStdWString(), 5);
    EXPECT_EQ(m.getImageUrlCache(), urls(1, 399)) << "a repeated address neither adds nor moves";
    client.channel->deliverImageUrl(url(400).toStdWString(), 400);
    EXPECT_EQ(m.getImageUrlCache(), urls(201, 400));
    client.channel->deliverImageUrl(url(3).toStdWString(), 3);
    EXPECT_EQ(m.getImageUrlCache().last(), url(3)) << "a dropped address comes back as new";
}

TEST_F(Chat, HistoryCollectsUntilItsResult) {
    LumoChannelMessage& m = joined();
    // The timestamp must go to the client as a quint64 (ULongLong), and the counts as unsigned
    // values.
    m.getPublicHistoryMessage(kSid, kSubSid, 1700000000000ull, 20, 1);
    ASSERT_EQ(client.debus->calls.size(), 1u);
    const ct::DebusHelper::Call& call = client.debus->calls.back();
    EXPECT_EQ(call.service + "/" + call.iface + "/" + call.method,
              "ChannelService/IChannel/getChannelPublicHistoryMessage");
    EXPECT_EQ(call.args, (QVariantList{kSid, kSubSid,
                                       QVariant::fromValue<quint64>(1700000000000ull), 20u, 1u}));
    EXPECT_EQ(call.args.at(2).userType(), QMetaType::ULongLong);

    QSignalSpy result(&m, &LumoChannelMessage::sigPublicHistoryMessageResult);
    // Messages that arrive before the result are collected, not emitted one by one.
    for (const char* text : {"one", "two", "three"})
        client.debus->fire("ChannelService", "historyMessageArrived", {record(textMessage(text))});
    // The result carries the collected maps in arrival order. A declared count of 5 against 3
    // received is logged once at level 1 under the LumoChannelMessage tag.
    client.debus->fire("ChannelService", "historyMessageResult",
                       {kSid, kSubSid, 0u, "ok", 5u, true});
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result.at(0).at(0), kSid);
    EXPECT_EQ(result.at(0).at(3), "ok");
    const QVariantList maps = result.at(0).at(4).toList();
    ASSERT_EQ(maps.size(), 3);
    EXPECT_EQ(maps.at(2).toMap().value("fullText"), "three");
    EXPECT_TRUE(result.at(0).at(5).toBool());
    const auto lines = log.find("count:");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].textUtf8(), "历史消息数量异常：  count:5, 实际：3");
    EXPECT_EQ(lines[0].tag, "LumoChannelMessage");
    EXPECT_EQ(lines[0].level, 1);
    EXPECT_EQ(lines[0].function, "LumoChannelMessage::on_publicHistoryMessageResult");

    // Nothing arrived since the last result, so the list is empty, showing the collection is
    // cleared after each result. A count of 0 matches 0, so nothing is logged.
    client.debus->fire("ChannelService", "historyMessageResult", {kSid, 1u, 0u, "", 0u, false});
    ASSERT_EQ(result.count(), 2);
    EXPECT_EQ(result.at(1).at(4).toList(), QVariantList());
    EXPECT_EQ(log.find("count:").size(), 1u) << "a count that matches is not logged";
}

// The code picks the reason name; 0 and 8 give none. For code 6, a CPROP_NeedStopPrivatChat of
// "-1" makes the stop not real and takes the tip from formated_error_string, while "abc" counts as
// a real stop. A null bag becomes an empty map.
TEST_F(Chat, PrivateChatStopsAndStarts) {
    LumoChannelMessage& m = joined();
    struct Row {
        int code;
        std::vector<std::pair<std::wstring, std::wstring>> bag;  // empty: no bag
        const char* reason;
        bool realStop;
        const char* tip;
    };
    const Row rows[] = {
        {6,
         {{L"CPROP_NeedStopPrivatChat", L"-1"}, {L"formated_error_string", L"t"}},
         "KMgrRejectGuestPrivateChat",
         false,
         "t"},
        {6, {{L"CPROP_NeedStopPrivatChat", L"abc"}}, "KMgrRejectGuestPrivateChat", true, ""},
        {1, {{L"CPROP_NeedStopPrivatChat", L"0"}}, "KVisitorLimit", true, ""},
        {2, {}, "KChatUserBeenLeft", true, ""},
        {3, {}, "KWantChatUserBeenLeft", true, ""},
        {4, {}, "KApplyPrivateUserClosed", true, ""},
        {5, {}, "KGuestPrivateChatTooFast", true, ""},
        {7, {}, "KMgrSelfRejectGuestPrivateChat", true, ""},
        {0, {}, "", true, ""},
        {8, {{L"uid", L"50002"}}, "", true, ""},
    };
    QSignalSpy stopped(&m, &LumoChannelMessage::privateChatStopped);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const IPropBagPtr bag = row.bag.empty() ? IPropBagPtr() : ct::namedBag(row.bag);
        chat.privateChat->deliverStopped(bag, row.code);
        ASSERT_EQ(stopped.count(), 1);
        // takeFirst empties the spy, so each row can expect exactly one emission.
        const QVariantList args = stopped.takeFirst();
        EXPECT_EQ(args.at(0).toMap(), m._propBagToMap(bag));
        EXPECT_EQ(args.at(1), row.reason);
        EXPECT_EQ(args.at(2), row.realStop);
        EXPECT_EQ(args.at(3), row.tip);
    }

    // The started bag becomes a map in which the uid reads as a double and the nick as a string; a
    // null bag gives an empty map.
    QSignalSpy started(&m, &LumoChannelMessage::privateChatStarted);
    chat.privateChat->deliverStarted(ct::namedBag({{L"uid", L"50002"}, {L"nick", L"Owl"}}));
    chat.privateChat->deliverStarted(IPropBagPtr());
    ASSERT_EQ(started.count(), 2);
    EXPECT_EQ(started.at(0).at(0).toMap(), (QVariantMap{{"uid", 50002.0}, {"nick", "Owl"}}));
    EXPECT_EQ(started.at(1).at(0).toMap(), QVariantMap());

    // Both calls are forwarded unchanged, and autoReplyEnable returns the auto-reply service's
    // enabled flag.
    m.startPrivateChatTo(50002);
    m.reportUserByPrivateChat(50003);
    chat.autoReply->enabled = true;
    EXPECT_TRUE(m.autoReplyEnable());
    EXPECT_EQ(chat.privateChat->calls.calls(), QStringList{"start(50002)"});
    EXPECT_EQ(chat.report->calls.calls(), QStringList{"report(50003)"});
}

// The purpose names map to setting indices Chat 1, Broadcast 2 and BubbleChat 3. Any other text,
// including lowercase or qualified names, asks index -1. Each lookup asks for the font and the
// colour once. Only index 2 was set here, so the other rows get the default font and #000000.
TEST_F(Chat, FontStylesByPurposeName) {
    LumoChannelMessage& m = message();
    QFont big;
    big.setPixelSize(20);
    chat.setting->fonts[2] = big;
    chat.setting->colours[2] = QColor(0x12, 0x34, 0x56);
    chat.setting->inputFont = big;
    chat.setting->inputColour = QColor(Qt::red);
    const struct {
        const char* purpose;
        int asked;
    } rows[] = {{"Chat", 1},  {"Broadcast", 2}, {"BubbleChat", 3},
                {"chat", -1}, {"", -1},         {"LumoChannelMessage::Chat", -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.purpose);
        chat.setting->calls.clear();
        const QVariantMap style = m.getfontStyle(row.purpose);
        EXPECT_EQ(chat.setting->calls.calls(),
                  QStringList({QStringLiteral("font(%1)").arg(row.asked),
                               QStringLiteral("color(%1)").arg(row.asked)}));
        EXPECT_EQ(style.value("font").value<QFont>(), row.asked == 2 ? big : QFont());
        EXPECT_EQ(style.value("color"), row.asked == 2 ? "#123456" : "#000000");
    }
    // The input style returns the input font and its colour in lowercase hex.
    EXPECT_EQ(m.getInputFontStyle(), (QVariantMap{{"font", big}, {"color", "#ff0000"}}));
}

// pasteData returns the clipboard's plain text with no errors. pasteData2 asks the logic to paste,
// returns its text and error codes, and adds the picture addresses to the cache at once.
// imageUrlReceived fires only after the event loop runs, once per address with uid 0.
TEST_F(Chat, PastesThroughTheClientAnnounceItsPicturesAfterTheCall) {
    LumoChannelMessage& m = message();
    QGuiApplication::clipboard()->setText("plain");
    EXPECT_EQ(m.pasteData(), (QVariantMap{{"msg", "plain"}, {"err", QVariantList()}}));
    chat.logic->pasteText = "t";
    chat.logic->pasteErrors = {2, 5};
    chat.logic->pasteImageUrls = QStringList{"http://i.example/1.png", "http://i.example/2.png"};
    QSignalSpy announced(&m, &LumoChannelMessage::imageUrlReceived);
    EXPECT_EQ(m.pasteData2(3), (QVariantMap{{"msg", "t"}, {"err", QVariantList{2, 5}}}));
    EXPECT_EQ(chat.logic->calls.calls(), QStringList{"paste(3)"});
    EXPECT_EQ(m.getImageUrlCache(),
              (QVariantList{"http://i.example/1.png", "http://i.example/2.png"}));
    EXPECT_EQ(announced.count(), 0) << "not before the call returns";
    QCoreApplication::processEvents();
    ASSERT_EQ(announced.count(), 2);
    EXPECT_EQ(announced.at(0), (QVariantList{"http://i.example/1.png", 0.0}));
    EXPECT_EQ(announced.at(1), (QVariantList{"http://i.example/2.png", 0.0}));
}

TEST_F(Chat, CallsHandedToTheClient) {
    LumoChannelMessage& m = message();
    comptr<ct::ServiceConnection> connection = ct::make<ct::ServiceConnection>();
    ct::setServiceInterface<ILumoServiceConnectionEx>("com.lumo.serviceconnection", connection);
    // Both calls pass 2, the given id and {31} to the service connection.
    m.registerOtherMessage(77);
    m.unregisterOtherMessage(77);
    EXPECT_EQ(connection->calls.calls(),
              QStringList({"subscribe(2,77,{31})", "unsubscribe(2,77,{31})"}));

    // Only a positive uid reaches the client: the calls with 0 and -4 make none. openChatWnd goes
    // to IMessenger with a quint64 uid, 0, true and the text, and sendChatMsg goes to ImService.
    m.openChatWnd(50002, "hi");
    m.sendChatMsg(50003, "yo");
    m.openChatWnd(0, "nobody");
    m.sendChatMsg(-4, "nobody");
    ASSERT_EQ(client.debus->calls.size(), 2u);
    EXPECT_EQ(client.debus->calls[0].method, "openChatWnd");
    EXPECT_EQ(client.debus->calls[0].iface, "IMessenger");
    EXPECT_EQ(client.debus->calls[0].args,
              (QVariantList{QVariant::fromValue<quint64>(50002), 0, true, "hi"}));
    EXPECT_EQ(client.debus->calls[0].args.at(0).userType(), QMetaType::ULongLong);
    EXPECT_EQ(client.debus->calls[1].service, "ImService");
    EXPECT_EQ(client.debus->calls[1].method, "sendChatMsg");

    // Forwarded to the logic unchanged and in call order.
    m.handleLink("user", "50002");
    m.sendImageUrl("http://i.example/a.png");
    EXPECT_EQ(chat.logic->calls.calls(),
              QStringList({"handleLink(user,50002)", "sendImageUrl(http://i.example/a.png)"}));

    // getCacheMessage converts the logic's cached messages to maps and keeps their order.
    LumoMessageData cached = textMessage("old");
    chat.logic->cachedMessages = {cached, textMessage("older")};
    const QVariantList maps = m.getCacheMessage();
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(maps.at(1).toMap().value("fullText"), "older");
}

}  // namespace
