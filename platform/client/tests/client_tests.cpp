#include <gtest/gtest.h>

#include <QObject>
#include <climits>
#include <cstdint>
#include <cstring>

#include "client/testing.h"

namespace ct = client::testing;

namespace {

class ClientTest : public ::testing::Test {
protected:
    // The member initialiser installs the client before each test body runs.
    ct::Client client = ct::installClient();
};

TEST_F(ClientTest, RootAndManagerAnswerFromTheSameTable) {
    IKZComRoot* root = getComRoot();
    ASSERT_TRUE(root);
    // All three routes to the service must yield the same object.
    comptr<IUnk> viaRoot, viaMgr, viaName;
    root->getService("com.lumo.channelservice", viaRoot);
    comMgr()->getService("com.lumo.channelservice", viaMgr);
    comMgr()->getServiceByName("com.lumo.channelservice", viaName);
    ASSERT_TRUE(viaRoot);
    EXPECT_EQ(viaRoot.get(), viaMgr.get());
    EXPECT_EQ(viaRoot.get(), viaName.get());

    IUnk* found = nullptr;
    // Returns 0 on success and hands out a referenced pointer, which is released at once.
    EXPECT_EQ(root->queryService("com.lumo.channelservice", 0, &found), 0);
    ASSERT_EQ(found, viaRoot.get());
    found->Release();
    // An unknown name gives a nonzero result and sets found to null.
    EXPECT_NE(root->queryService("com.lumo.none", 0, &found), 0);
    EXPECT_EQ(found, nullptr);

    // After removal, getService overwrites viaMgr with null.
    ct::removeService("com.lumo.channelservice");
    comMgr()->getService("com.lumo.channelservice", viaMgr);
    EXPECT_FALSE(viaMgr);
}

TEST_F(ClientTest, BagsAnswerTypedValuesByNameId) {
    comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
    NAME_ID nick = insert_name_id(L"strNickname");
    NAME_ID uid = insert_name_id(L"dwUid");
    NAME_ID raw = insert_name_id(L"strPluginExtent");
    bag->setString(L"strNickname", L"Mo").setUInt64(L"dwUid", 1ull << 40);
    // Raw values keep embedded NUL bytes, so the length is 2 and not 0.
    bag->setRaw(L"strPluginExtent", std::string("\0\1", 2));
    EXPECT_EQ(bag->has(nick), 1);
    EXPECT_STREQ(bag->getString(nick), L"Mo");
    EXPECT_EQ(bag->getUInt64(uid), 1ull << 40);
    // 1 << 40 has all its low 32 bits clear, so the 32-bit getter reads 0; the string getter reads
    // null for a non-string field.
    EXPECT_EQ(bag->getUInt32(uid), 0u) << "the low 32 bits";
    EXPECT_EQ(bag->getString(uid), nullptr);
    uint32_t length = 0;
    const uint8_t* bytes = bag->getRaw(raw, length);
    ASSERT_EQ(length, 2u);
    EXPECT_EQ(bytes[1], 1);
    bag->remove(L"strNickname");
    EXPECT_EQ(bag->has(nick), 0);
    // An update's bag marks what changed, present or not.
    EXPECT_EQ(bag->isChanged(uid), 0);
    // markChanged returns the bag for chaining. It marks names whether or not they hold a value,
    // since strNickname was removed above.
    bag->markChanged(L"dwUid").markChanged(L"strNickname");
    EXPECT_EQ(bag->isChanged(uid), 1);
    EXPECT_EQ(bag->isChanged(nick), 1);
    EXPECT_EQ(bag->isChanged(raw), 0);
}

TEST_F(ClientTest, TheUserListAnswersTheRelatedChannelAndRecordsTheQuestion) {
    comptr<ILumoChannelUserList> users;
    comptr<IUnk> service;
    comMgr()->getService("com.lumo.channelservice", service);
    void* raw = nullptr;
    ASSERT_TRUE(service->QueryInterface("ILumoChannelUserList_UUID", &raw));
    users.attach(static_cast<ILumoChannelUserList*>(raw));
    // Answers relatedChannelAnswer, which starts at 0, whatever the arguments are, and records
    // each sid asked about.
    EXPECT_EQ(users->relatedChannel(88002, 0, 0), 0u);
    client.users->relatedChannelAnswer = 88010;
    EXPECT_EQ(users->relatedChannel(88003, 0, 0), 88010u);
    EXPECT_EQ(client.users->relatedChannelQueries.calls(), (std::vector<uint32_t>{88002, 88003}));
}

TEST_F(ClientTest, SideValuesStayApartFromTheFieldOfTheSameName) {
    NAME_ID ignore = insert_name_id(L"bIsIgnoreVoice");
    ct::PropBag& bag = client.users->addUser(7);
    bag.setBool(L"bIsIgnoreVoice", true);
    // Setting the field of the same name adds no side value.
    EXPECT_EQ(bag.hasSideValue(ignore), 0);
    bag.setSideValue(ignore, 150);
    EXPECT_EQ(bag.getSideValue(ignore), 150u);
    EXPECT_EQ(bag.getBool(ignore), 1) << "the field keeps its own value";
}

TEST_F(ClientTest, TheCheckerHandsOutTheUserListWhoseVoiceCallsAreKept) {
    comptr<IUnk> service;
    comMgr()->getService("com.lumo.channelservice", service);
    void* raw = nullptr;
    ASSERT_TRUE(service->QueryInterface(kz_interface_id<ILumoChannelRulerChecker>::text(), &raw));
    comptr<ILumoChannelRulerChecker> checker;
    checker.attach(static_cast<ILumoChannelRulerChecker*>(raw));
    ASSERT_TRUE(checker->QueryInterface(kz_interface_id<ILumoChannelUserList>::text(), &raw));
    comptr<ILumoChannelUserList> list;
    list.attach(static_cast<ILumoChannelUserList*>(raw));
    EXPECT_EQ(list.get(), static_cast<ILumoChannelUserList*>(client.users.get()));

    client.users->addUser(7);
    list->setIgnoreVoice(7, true);
    // Uid 8 is not in the list, yet the call is still recorded.
    list->setIgnoreVoice(8, true);
    list->setUserSpeakerVolume(7, 150);
    // This call goes to the voice information object, so it does not appear among the user list's
    // voiceCalls.
    client.voice->setUserVoiceIgnored(7, true);
    EXPECT_EQ(client.users->voiceCalls,
              (std::vector<std::string>{"setIgnoreVoice(7, 1)", "setIgnoreVoice(8, 1)",
                                        "setUserSpeakerVolume(7, 150)"}));
    EXPECT_EQ(client.users->users[7]->getBool(insert_name_id(L"bIsIgnoreVoice")), 1);
    EXPECT_EQ(client.voice->calls, (std::vector<std::string>{"setUserVoiceIgnored(7, 1)"}));

    // Without a user list, the checker no longer hands one out.
    client.ruler->userList = nullptr;
    EXPECT_FALSE(checker->QueryInterface(kz_interface_id<ILumoChannelUserList>::text(), &raw));
}

class Probe : public QObject {
    Q_OBJECT
public:
    QString text;
public slots:
    // The slot takes quint32, quint64 and QString, which makes fire convert the plain int and
    // char-text arguments.
    void on_tips(quint32 type, quint64 uid, QString t) {
        text = QString("%1 %2 %3").arg(type).arg(uid).arg(t);
    }
};

TEST_F(ClientTest, EventArgumentsAreConvertedToTheSlotsTypes) {
    Probe probe;
    client.debus->subscribe("ChannelService", "ChannelChatAntiTips", &probe, "on_tips");
    // fire returns how many slots it called.
    EXPECT_EQ(client.debus->fire("ChannelService", "ChannelChatAntiTips", {2, 70001, "stop"}), 1);
    EXPECT_EQ(probe.text, "2 70001 stop");
    EXPECT_EQ(client.debus->fire("ChannelService", "ChannelChatAntiTips", {2}), 0)
        << "a slot takes all arguments or none";
}

TEST(ClientBuilder, SetsUpTheChannelItsUsersAndTheOwnUser) {
    // Each users entry is {uid, nick, points, role}, and the points and role may be left out. The
    // users sit in the last sub-channel given, so dwPid reads 88002.
    ct::Client client = ct::ClientBuilder()
                            .channel(88001, 520)
                            .subChannel(88002, 7)
                            .templateName(7, L"Entertainment")
                            .users({{50001, L"Morning Lark", 1200, 25}, {50002, L"Evening Owl"}})
                            .user({50003, L"Night Jar"})
                            .me(50001)
                            .component(L"D:/lumo/131330/")
                            .install();
    comptr<IUnk> service;
    getComRoot()->getService("com.lumo.channelservice", service);
    ASSERT_TRUE(service);
    EXPECT_EQ(client.channel->getSid(), 88001u);
    EXPECT_EQ(client.channel->getAsid(), 520u);
    EXPECT_EQ(client.channel->getSubSid(), 88002u);
    comptr<IPropBagWrapper> sub = client.channel->getSubChannelInfo(88002);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->getUInt32(insert_name_id(L"dwTemplateId")), 7u);
    std::wstring name;
    client.templates->getTemplateName(7, name);
    EXPECT_EQ(name, L"Entertainment");
    EXPECT_EQ(client.auth->myUid(), 50001u);
    EXPECT_EQ(client.users->users.size(), 3u);
    comptr<IPropBagWrapper> me = client.users->getUserInfo(50001);
    ASSERT_TRUE(me);
    EXPECT_STREQ(me->getString(insert_name_id(L"strNickname")), L"Morning Lark");
    EXPECT_EQ(me->getUInt64(insert_name_id(L"dwUid")), 50001u);
    EXPECT_EQ(me->getUInt32(insert_name_id(L"dwUinfoJifen")), 1200u);
    EXPECT_EQ(me->getUInt32(insert_name_id(L"dwPid")), 88002u);
    EXPECT_EQ(me->getUInt32(insert_name_id(L"dwRole")), 25u);
    EXPECT_EQ(client.users->getUserRole(50001, 88002), 25);
    // A user given without a role answers role 0.
    EXPECT_EQ(client.users->getUserRole(50002, 88002), 0) << "no role given";
    EXPECT_EQ(client.component->componentPath(), L"D:/lumo/131330/");
    EXPECT_EQ(client.component->componentDir(), L"D:/lumo/131330/");
    // The version number is read from the name of the last folder in the component path: "131330/"
    // gives 131330.
    EXPECT_EQ(client.component->versionNumber(), 131330u) << "named by its version folder";
}

// Connections answer sends on the connection opened last when they echo; tickets may be
// answered inside the request, on the signal every requester shares.
TEST_F(ClientTest, PageServicesEchoDataAndAnswerTicketsInsideTheRequest) {
    ct::PageServices services = ct::installPageServices();
    struct Receiver : sigslot::has_slots {
        void onData(uint32_t id, const std::string& bytes) {
            seen.push_back(std::to_string(id) + ":" + bytes);
        }
        void onTicket(uintptr_t requester, const std::wstring& ticket) {
            seen.push_back(std::to_string(requester) + ":" +
                           QString::fromStdWString(ticket).toStdString());
        }
        std::vector<std::string> seen;
    } receiver;
    services.commonConnection->dataSignal().connect(&receiver, &Receiver::onData);
    services.zabTicket->ticketArrived().connect(&receiver, &Receiver::onTicket);

    // This send comes before echo and open, so it is recorded but never delivered.
    services.commonConnection->send(0, "quiet");
    services.commonConnection->echo = true;
    services.commonConnection->open(1);
    // The echo goes out with the id of the connection opened last (1), not the send's 0, which
    // gives "1:ab".
    services.commonConnection->send(0, "ab");
    // Not answered, because answersInside is still false; only request 5 is answered inside the
    // request, with "T".
    services.zabTicket->requestTicket(4);
    services.zabTicket->answersInside = true;
    services.zabTicket->answerInside = L"T";
    services.zabTicket->requestTicketWithContext(5, "ctx");

    EXPECT_EQ(receiver.seen, (std::vector<std::string>{"1:ab", "5:T"}));
    EXPECT_EQ(services.commonConnection->calls.calls(),
              (QStringList{"send(0,quiet)", "open(1)", "send(0,ab)"}));
    EXPECT_EQ(services.zabTicket->calls.calls(), (QStringList{"request(4)", "request(5,ctx)"}));
}

// The utility object's services: a nick colour written through the address the request
// carries, user counts from the users' sub-channels, pretty-number texts of kind 6 only,
// banned words masked, replies and ratings on signals every asker shares.
TEST(ClientUtility, UtilityServicesAnswerFromWhatTestsSet) {
    constexpr uint64_t kMyUid = 50001;
    constexpr uint64_t kOtherUid = 50002;
    constexpr uint32_t kSubSid = 88002;
    ct::Client client = ct::ClientBuilder()
                            .channel(88001)
                            .subChannel(kSubSid)
                            .users({{kMyUid, L"a"}, {kOtherUid, L"b"}, {50003, L"c"}})
                            .me(kMyUid)
                            .install();
    ct::UtilityServices services = ct::installUtilityServices(client);
    ct::EntryServices entry = ct::installEntryServices();
    // The key is {the int first argument, uid}, matching what request reads from args[0] and
    // args[1].
    entry.channelWindow->nickColours[{3, kOtherUid}] = 0xFF112233u;
    uint32_t colour = 0;
    entry.channelWindow->request(0, QVariantList{3, QVariant::fromValue<quint64>(kOtherUid),
                                                 QVariant::fromValue(static_cast<void*>(&colour))});
    EXPECT_EQ(colour, 0xFF112233u);
    entry.channelWindow->request(0, QVariantList{3, QVariant::fromValue<quint64>(kMyUid),
                                                 QVariant::fromValue(static_cast<void*>(&colour))});
    EXPECT_EQ(colour, 0xFF112233u) << "left as it was for a uid without a colour";
    EXPECT_EQ(entry.channelWindow->calls.calls().first(),
              QStringLiteral("request(0,[3,%1,colour])").arg(kOtherUid));
    // INT_MIN and UINT64_MAX cover the widest numbers appendNumber writes: the lowest negative and
    // all 20 unsigned digits.
    entry.channelWindow->request(
        -7, QVariantList{INT_MIN, QStringLiteral("x"), QVariant::fromValue<quint64>(UINT64_MAX)});
    EXPECT_EQ(entry.channelWindow->calls.calls().last(),
              "request(-7,[-2147483648,x,18446744073709551615])")
        << "numbers and texts as they are";

    // All three built users sit in kSubSid, and none sit in sub-channel 1.
    EXPECT_EQ(client.users->getUserCount(kSubSid), 3u);
    EXPECT_EQ(client.users->getUserCount(1), 0u);
    comptr<ILumoChannelManager> manager;
    client.channel->getChannelManager(manager);
    // installUtilityServices pointed the channel at its manager.
    EXPECT_EQ(manager.get(), services.channelManager.get());

    services.vipMisc->texts[5][L"tooltip"] = L"t";
    std::wstring text;
    services.vipMisc->getPrettyNumText(text, 6, 5, L"tooltip");
    EXPECT_EQ(text, L"t");
    // Kind 7 is not answered, and since out is cleared first, the earlier "t" is gone.
    services.vipMisc->getPrettyNumText(text, 7, 5, L"tooltip");
    EXPECT_EQ(text, L"");

    services.keywordFilter->words = {L"ab"};
    KeywordText out;
    services.keywordFilter->filter(L"filter", {8, L"xabyab"}, out);
    EXPECT_EQ(out.text, L"x**y**");
    EXPECT_EQ(out.kind, 8);

    struct Receiver : sigslot::has_slots {
        void onReply(uint32_t res, const std::string& json, const std::string& context) {
            seen.push_back(std::to_string(res) + ":" + json + ":" + context);
        }
        void onRating(const QString& url, int status) {
            seen.push_back(url.toStdString() + ":" + std::to_string(status));
        }
        std::vector<std::string> seen;
    } receiver;
    services.userInfoQuery->userInfoReplied().connect(&receiver, &Receiver::onReply);
    services.urlChecker->urlChecked().connect(&receiver, &Receiver::onRating);
    services.userInfoQuery->queryUsersInfo({1, 2}, true, {"nick"}, "9");
    // Replies and ratings arrive only when the test emits them through reply and rate;
    // queryUsersInfo just records.
    services.userInfoQuery->reply(0, "{}", "9");
    services.urlChecker->rate("http://a/", 3);
    EXPECT_EQ(receiver.seen, (std::vector<std::string>{"0:{}:9", "http://a/:3"}));
    EXPECT_EQ(services.userInfoQuery->calls.calls(), QStringList{"query({1,2},1,{nick},9)"});
}

TEST_F(ClientTest, TheChannelTellsOfLeavingAndKeepsWhetherTheWindowClosed) {
    struct Receiver : sigslot::has_slots {
        void onWillLeave() { seen.push_back("will leave"); }
        void onReady(bool ready) { seen.push_back(ready ? "ready" : "not ready"); }
        std::vector<std::string> seen;
    } receiver;
    ILumoChannelInfomation& info = *client.channel;
    info.willLeaveSignal().connect(&receiver, &Receiver::onWillLeave);
    info.leaveReadySignal().connect(&receiver, &Receiver::onReady);
    // The deliver helpers emit the signals in the order called, passing the ready flag through.
    client.channel->deliverWillLeave();
    client.channel->deliverLeaveReady(false);
    client.channel->deliverLeaveReady(true);
    EXPECT_EQ(receiver.seen, (std::vector<std::string>{"will leave", "not ready", "ready"}));
    EXPECT_FALSE(info.isLeaveByWindowClose());
    // The setter writes the channel's leaveByWindowClose field directly.
    info.setLeaveByWindowClose(true);
    EXPECT_TRUE(client.channel->leaveByWindowClose);
}

// The position of a virtual operation in its interface's table. Under the Itanium C++ ABI
// (GCC and Clang here) a pointer to a virtual member holds 1 plus the operation's byte
// offset in the table.
template <typename C, typename F>
size_t slotOf(F C::*member) {
    // Mirrors the two words of a member-function pointer: the function word and the
    // this-adjustment.
    struct Raw {
        uintptr_t ptr;
        ptrdiff_t adjust;
    };
    // Refuses to build where a member-function pointer is not exactly these two words.
    static_assert(sizeof member == sizeof(Raw));
    Raw raw;
    std::memcpy(&raw, &member, sizeof raw);
    // Only meaningful for virtual members, where ptr is odd. With 8-byte pointers, ptr 65 gives
    // (65 - 1) / 8 = slot 8.
    return (raw.ptr - 1) / sizeof(void*);
}

// Slots that the plug-in's callers count on, as the headers declare them.
TEST(ClientInterfaces, OperationsSitInTheirSlots) {
    struct Case {
        const char* name;
        size_t slot;
        size_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {"InfoName",             slotOf(&ILumoChannelInfomation::getName),              8},
        {"InfoStyle",            slotOf(&ILumoChannelInfomation::getStyle),             9},
        {"InfoSubSidChanged",    slotOf(&ILumoChannelInfomation::subSidChanged),        10},
        {"InfoStyleChanged",     slotOf(&ILumoChannelInfomation::styleChanged),         13},
        {"InfoChanged",          slotOf(&ILumoChannelInfomation::channelInfoChanged),   25},
        {"InfoCurrentChannel",   slotOf(&ILumoChannelInfomation::currentChannel),       33},
        {"InfoChannelManager",   slotOf(&ILumoChannelInfomation::getChannelManager),    35},
        {"InfoInChannelAlready", slotOf(&ILumoChannelInfomation::inChannelAlready),     75},
        {"CheckerSubject",       slotOf(&ILumoChannelRulerChecker::setSubject),         4},
        {"CheckerPush",          slotOf(&ILumoChannelRulerChecker::canPushToMultiMai),  10},
        {"CheckerKick",          slotOf(&ILumoChannelRulerChecker::canKickFromMultiMai), 11},
        {"CheckerDropUser",      slotOf(&ILumoChannelRulerChecker::canDropUser),        26},
        {"CheckerDragUser",      slotOf(&ILumoChannelRulerChecker::canDragUser),        27},
        {"CheckerDrag",          slotOf(&ILumoChannelRulerChecker::canDrag),            29},
        {"CheckerDrop",          slotOf(&ILumoChannelRulerChecker::canDrop),            30},
        {"CheckerLimit",         slotOf(&ILumoChannelRulerChecker::isLimitSeeAndAddFriend), 81},
        {"ManagerBag",           slotOf(&ILumoChannelManager::getChannelBag),           4},
        {"ManagerRole",          slotOf(&ILumoChannelManager::changeUserRole),          6},
        {"ManagerMakeUserAs",    slotOf(&ILumoChannelManager::makeUserAs),              10},
        {"ManagerStyle",         slotOf(&ILumoChannelManager::setChannelStyle),         12},
        {"ManagerCreate",        slotOf(&ILumoChannelManager::createSubChannel),        13},
        {"ManagerDestroy",       slotOf(&ILumoChannelManager::destroySubChannel),       14},
        {"WindowFrame",          slotOf(&ILumoChannelWindow::getChannelFrameWindow),    4},
        {"WindowContextMenu",    slotOf(&ILumoChannelWindow::createContextMenu),        5},
        {"WindowRequest",        slotOf(&ILumoChannelWindow::request),                  22},
        {"BagSideValue",         slotOf(&IPropBagWrapper::getSideValue),                20},
        {"UsersSubSid",          slotOf(&ILumoChannelUserList::getUserSubSid),          7},
        {"UsersAllLoaded",       slotOf(&ILumoChannelUserList::allUsersLoaded),         15},
        {"UsersSelfComplete",    slotOf(&ILumoChannelUserList::selfInfoCompleted),      16},
        {"UsersChanged",         slotOf(&ILumoChannelUserList::usersInfoChanged),       17},
        {"UsersVolume",          slotOf(&ILumoChannelUserList::setUserSpeakerVolume),   34},
        {"ChangeHasRecord",      slotOf(&IUserInfoChange::hasRecord),                   4},
        {"ChangeRecord",         slotOf(&IUserInfoChange::record),                      7},
        {"AuthLoginType",        slotOf(&ILumoAuthentication::loginType),               17},
        {"OfficialUid",          slotOf(&ILumoCheckOfficialUser::isOfficialUid),        4},
        {"OfficialNumber",       slotOf(&ILumoCheckOfficialUser::isOfficialNumber),     5},
        {"AudioSetting",         slotOf(&IChannelAudioLogic::audioSetting),             11},
        {"WriterSetText",        slotOf(&IPropBagWriter::setText),                      6},
        {"AddonBoxWindow",       slotOf(&ILumoAddonBox::boxWindow),                     7},
        {"AddonBoxNewItem",      slotOf(&ILumoAddonBoxEx::newItem),                     8},
        {"OnAirCardData",        slotOf(&ILumoOnAirCard::cardData),                     17},
        {"UserInfoQuery",        slotOf(&ILumoImQueryUserInfo::queryUsersInfo),         26},
        {"UserInfoReplied",      slotOf(&ILumoImQueryUserInfo::userInfoReplied),        27},
        {"ManagerApplySettings", slotOf(&ILumoChannelManager::applySettings),           11},
        {"ManagerKeyboardSwitch", slotOf(&ILumoChannelManager::setKeyboardSwitch),      25},
        {"ManagerKeyboardMode",  slotOf(&ILumoChannelManager::setKeyboardMode),         26},
        {"MyInfoCommit",         slotOf(&IMyInfoWritter::commit),                       4},
        {"HomePageActive",       slotOf(&ILumoChannelHomePage::isActive),               4},
        {"SloganUpdated",        slotOf(&ILumoChannelSlogan::sloganUpdated),            4},
        {"ListFavorite",         slotOf(&ILumoChannelListInfo::isFavorite),             4},
        {"ListAdded",            slotOf(&ILumoChannelListInfo::favoriteAdded),          5},
        {"ListRemoved",          slotOf(&ILumoChannelListInfo::favoriteRemoved),        6},
        {"UrlHelperOpen",        slotOf(&ILumoUrlhelper::openWebPage),                  20},
        {"TicketHandle",         slotOf(&ILumoTicketSimulator::handleTicket),           5},
        {"LogicExtraInfo",       slotOf(&ILumoChannelMessageLogic::extraInfoSignal),    19},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Names the failing case in the report, since the slots alone are just numbers.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slot, c.expected);
    }
}

// Each lookup of the back-end connection makes a connection of its own, which serves the
// app id set on it.
TEST_F(ClientTest, BackEndsMakeAConnectionPerLookupPlayedByAppId) {
    // Page services are installed too, so the back-end connections can be shown to differ from
    // innerConnection.
    ct::PageServices pages = ct::installPageServices();
    ct::BackEnds& backEnds = ct::installBackEnds();
    // open returns openAnswer, so first->open(1) gives 7.
    backEnds.openAnswer = 7;
    // Each call does a fresh lookup and takes over the reference that QueryInterface added.
    const auto lookUp = [] {
        comptr<IUnk> service;
        getComRoot()->getService("com.lumo.serviceconnection", service);
        void* raw = nullptr;
        EXPECT_TRUE(
            service->QueryInterface(kz_interface_id<ILumoServiceConnectionEx>::text(), &raw));
        comptr<ILumoServiceConnectionEx> connection;
        connection.attach(static_cast<ILumoServiceConnectionEx*>(raw));
        return connection;
    };
    comptr<ILumoServiceConnectionEx> first = lookUp(), second = lookUp();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), static_cast<ILumoServiceConnectionEx*>(pages.innerConnection.get()));
    // Each connection serves the app id set on it; sends and deliveries are matched by that id.
    first->setId(15444);
    second->setId(15555);
    EXPECT_EQ(first->open(1), 7u);

    std::vector<std::string> sinkSaw;
    // The sink sees every later send together with the sender's app id, embedded NUL bytes
    // included ("15444:a\0b" is 9 bytes).
    backEnds.setSendSink([&](uint32_t appId, const std::string& bytes) {
        sinkSaw.push_back(std::to_string(appId) + ":" + bytes);
    });
    first->send(7, std::string("a\0b", 3));
    second->send(1, "c");
    // sent() keeps only the bytes sent by the connection with that app id.
    EXPECT_EQ(backEnds.sent(15444), std::vector<std::string>({std::string("a\0b", 3)}));
    EXPECT_EQ(sinkSaw, std::vector<std::string>({std::string("15444:a\0b", 9), "15555:c"}));

    struct Receiver : sigslot::has_slots {
        void onData(uint32_t id, const std::string& bytes) {
            seen.push_back(std::to_string(id) + ":" + bytes);
        }
        std::vector<std::string> seen;
    } receiver;
    first->dataSignal().connect(&receiver, &Receiver::onData);
    EXPECT_TRUE(backEnds.deliver(15444, "x"));
    // No connection carries app id 1, so nothing is delivered.
    EXPECT_FALSE(backEnds.deliver(1, "y")) << "no such service";
    EXPECT_EQ(receiver.seen, std::vector<std::string>({"7:x"}));

    // reset drops every connection and puts openAnswer back to 1.
    ct::reset();
    EXPECT_TRUE(backEnds.connections().empty());
    EXPECT_EQ(backEnds.openAnswer, 1u);
}

// The user services: the user list's signals, forms and nicks, the managers handed out
// with a reference per receiver, who speaks, texts by key and official accounts.
TEST_F(ClientTest, UserServicesAnswerFromWhatTestsSet) {
    struct Receiver : sigslot::has_slots {
        void onManagers(int kind, IPropBagList* list, IUnk* other) {
            kinds.push_back(kind);
            // Each delivery passes the receiver a reference of its own. Attaching without adding
            // and letting the comptr fall out of scope gives it back, which the reference-count
            // checks below rely on.
            comptr<IPropBagList> l;
            l.attach(list);
            comptr<IUnk> o;
            o.attach(other);
        }
        void onSpeaking(QList<uint64_t> uids) { speaking = uids; }
        std::vector<int> kinds;
        QList<uint64_t> speaking;
    };
    ct::UserServices services = ct::installUserServices();
    client.users->addUser(7).setString(L"strNickname", L"Mo").setUInt32(L"dwPid", 5);
    // The sub-channel is read from the user's dwPid; an unknown user gives 0.
    EXPECT_EQ(client.users->getUserSubSid(7, 1), 5u);
    EXPECT_EQ(client.users->getUserSubSid(8, 1), 0u);
    EXPECT_EQ(client.users->getNickText(7), L"Mo");
    EXPECT_EQ(client.users->getNickText(8), L"");
    // Forms 1 and 2 answer true and form 3 false, and every form asked for is recorded.
    EXPECT_TRUE(client.users->getUserData(7, 1));
    EXPECT_TRUE(client.users->getUserData(7, 2));
    EXPECT_FALSE(client.users->getUserData(7, 3));
    EXPECT_EQ(client.users->userDataForms.calls(), (std::vector<int>{1, 2, 3}));

    Receiver a, b;
    client.channel->managerListChanged().connect(&a, &Receiver::onManagers);
    client.channel->managerListChanged().connect(&b, &Receiver::onManagers);
    comptr<ct::PropBagList> list = ct::make<ct::PropBagList>();
    list->add().setUInt64(L"dwUid", 7);
    comptr<ct::PropBagList> other = ct::make<ct::PropBagList>();
    client.channel->deliverManagerListChanged(2, list.get(), other.get());
    EXPECT_EQ(a.kinds, (std::vector<int>{2}));
    EXPECT_EQ(b.kinds, (std::vector<int>{2}));
    // Both receivers were handed a reference and released it, so only the test's own remains.
    EXPECT_EQ(list->refCount(), 1u) << "each receiver gave its reference back";
    EXPECT_EQ(other->refCount(), 1u);
    client.channel->deliverManagerListChanged(1, list.get(), nullptr);
    EXPECT_EQ(list->refCount(), 1u);
    // The current manager list stays empty until the managers field is set, regardless of what was
    // delivered.
    EXPECT_FALSE(client.channel->currentManagerList());
    client.channel->managers = list;
    EXPECT_EQ(client.channel->currentManagerList().get(), list.get());

    client.voice->speakingUsersChanged().connect(&a, &Receiver::onSpeaking);
    // deliverSpeaking both stores the list and emits it, so the later queries answer from the same
    // list.
    client.voice->deliverSpeaking({7, 9});
    EXPECT_EQ(a.speaking, (QList<uint64_t>{7, 9}));
    EXPECT_TRUE(client.voice->isUserSpeaking(9));
    EXPECT_FALSE(client.voice->isUserSpeaking(8));
    EXPECT_EQ(client.voice->speakingUsers(), (QList<uint64_t>{7, 9}));

    services.myInfo->setKeyText(L"customHeadPhotoURL", L"u");
    comptr<IUnk> common;
    comMgr()->getService("com.lumo.commonservice", common);
    void* mine = nullptr;
    ASSERT_TRUE(common->QueryInterface(kz_interface_id<IPropBagWrapper>::text(), &mine));
    EXPECT_EQ(mine, static_cast<IPropBagWrapper*>(services.myInfo.get()));
    // Gives back the reference that QueryInterface added.
    services.myInfo->Release();
    EXPECT_STREQ(services.myInfo->getTextByKey(L"customHeadPhotoURL"), L"u");
    EXPECT_EQ(services.myInfo->getTextByKey(L"other"), nullptr);
    services.official->uids = {7};
    services.official->numbers = {900};
    EXPECT_TRUE(services.official->isOfficialUid(7));
    // Uids and numbers are checked against separate sets, so 900 counts only as a number.
    EXPECT_FALSE(services.official->isOfficialUid(900));
    EXPECT_TRUE(services.official->isOfficialNumber(900));
}

TEST(ClientCommands, UrlHelperAndMessageLogicRecordWhatReachesThem) {
    ct::installClient();
    ct::CommandServices services = ct::installCommandServices();
    comptr<IUnk> common;
    getComRoot()->getService("com.lumo.commonservice", common);
    void* raw = nullptr;
    ASSERT_TRUE(common->QueryInterface(kz_interface_id<ILumoUrlhelper>::text(), &raw));
    comptr<ILumoUrlhelper> helper;
    helper.attach(static_cast<ILumoUrlhelper*>(raw));
    // The URL is recorded exactly as passed, still percent-encoded.
    helper->openWebPage(L"https%3A%2F%2Fa", 0, 0);
    EXPECT_EQ(services.urlHelper->calls.calls(), QStringList{"open(https%3A%2F%2Fa,0,0)"});
    // Emitting the signal directly is enough for the message logic to record it.
    services.messageLogic->extraInfoSignal()(QStringLiteral("link:1"));
    EXPECT_EQ(services.messageLogic->calls.calls(), QStringList{"extraInfo(link:1)"});
}

// The add-on box's buttons and window, the on-air card's photo source, and the
// user-information query's head-picture notices.
TEST(ClientAddons, BoxButtonsCardPhotosAndHeadPictures) {
    ct::installClient();
    ct::AddonServices services = ct::installAddonServices();
    comptr<IUnk> ex;
    getComRoot()->getService("com.lumo.channelserviceex", ex);
    void* raw = nullptr;
    ASSERT_TRUE(ex->QueryInterface(kz_interface_id<ILumoAddonBoxEx>::text(), &raw));
    comptr<ILumoAddonBoxEx> box;
    box.attach(static_cast<ILumoAddonBoxEx*>(raw));
    ILumoAddonBoxItem* item = box->newItem(1, 2);
    ASSERT_TRUE(item);
    // The item records its own calls, apart from the box's calls.
    item->setSortOrder(100);
    int clicks = 0;
    QObject::connect(services.boxEx->items.front().get(), &ct::AddonBoxItem::clicked,
                     [&] { ++clicks; });
    services.boxEx->items.front()->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(services.boxEx->calls.calls(), QStringList{"newItem(1,2)"});
    EXPECT_EQ(services.boxEx->items.front()->calls.calls(), QStringList{"order(100)"});
    // With makesItems cleared, newItem returns null.
    services.boxEx->makesItems = false;
    EXPECT_FALSE(box->newItem(1, 2));

    ct::OnAirCardData& data = *services.card->data;
    QObject receiver;
    // The SIGNAL and SLOT macros prefix the signatures with 2 and 1, and Qt::UniqueConnection is
    // 0x80, which is where the 128 in the recorded text comes from.
    EXPECT_TRUE(data.connectSignal(SIGNAL(multiPhotoUpdated(UID_T, const QStringList&)), &receiver,
                                   SLOT(deleteLater()), Qt::UniqueConnection));
    EXPECT_EQ(data.connections(SIGNAL(multiPhotoUpdated(UID_T, const QStringList&))), 1);
    // An unknown signal is refused, but the attempt is still recorded.
    EXPECT_FALSE(data.connectSignal(SIGNAL(noSuchSignal()), &receiver, SLOT(deleteLater()),
                                    Qt::AutoConnection));
    data.queryPhotos(7, 0);
    EXPECT_EQ(
        data.calls.calls(),
        (QStringList{"connect(2multiPhotoUpdated(UID_T, const QStringList&),1deleteLater(),128)",
                     "connect(2noSuchSignal(),1deleteLater(),0)", "query(7,0)"}));
    EXPECT_EQ(services.card->cardData(), &data);

    struct Receiver : sigslot::has_slots {
        void onHead(uint64_t uid) { uids.push_back(uid); }
        std::vector<uint64_t> uids;
    } heads;
    // Made directly, so no service registration is involved. headReceivers counts the connections
    // on both head signals, which gives 2.
    comptr<ct::UserInfoQuery> query = ct::make<ct::UserInfoQuery>();
    query->customHeadImageDownloaded().connect(&heads, &Receiver::onHead);
    query->dynamicHeadImageDownloaded().connect(&heads, &Receiver::onHead);
    query->customHeadArrived(5);
    query->dynamicHeadArrived(6);
    EXPECT_EQ(heads.uids, (std::vector<uint64_t>{5, 6}));
    EXPECT_EQ(query->headReceivers(), 2u);
}

// The checker and the manager hand out the channel service's channel information; the
// add-on handler is found through the service's plain interface.
TEST_F(ClientTest, TheBulletinsServicesAnswerByQuery) {
    ct::BulletinServices services = ct::installBulletinServices();
    // The checker and the manager must both hand out the client's channel object itself.
    for (IUnk* object :
         {static_cast<IUnk*>(static_cast<ILumoChannelRulerChecker*>(client.ruler.get())),
          static_cast<IUnk*>(static_cast<ILumoChannelManager*>(client.manager.get()))}) {
        void* raw = nullptr;
        ASSERT_TRUE(object->QueryInterface(kz_interface_id<ILumoChannelInfomation>::text(), &raw));
        comptr<ILumoChannelInfomation> info;
        info.attach(static_cast<ILumoChannelInfomation*>(raw));
        EXPECT_EQ(info.get(), static_cast<ILumoChannelInfomation*>(client.channel.get()));
    }
    // Clearing answersChannelInfo makes the checker refuse the channel-information interface.
    client.ruler->answersChannelInfo = false;
    void* none = nullptr;
    EXPECT_FALSE(
        client.ruler->QueryInterface(kz_interface_id<ILumoChannelInfomation>::text(), &none));
    client.ruler->selectChannel(5, 0, 0);
    client.manager->setBulletin(5, L"Hello");
    EXPECT_EQ(client.ruler->calls.calls(), QStringList{"select(5,0,0)"});
    EXPECT_EQ(client.manager->calls.calls(), QStringList{"setBulletin(5,Hello)"});

    comptr<IUnk> service;
    getComRoot()->getService("com.lumo.channelservice", service);
    void* raw = nullptr;
    ASSERT_TRUE(service->QueryInterface(kz_interface_id<IChannelAddonHandler>::text(), &raw));
    comptr<IChannelAddonHandler> handler;
    handler.attach(static_cast<IChannelAddonHandler*>(raw));
    // The bulletin ids come back in the order they were set, not sorted.
    services.addons->panel->ids = {4, 2};
    QList<quint32> ids;
    handler->addonPanel()->getBulletinIds(ids);
    handler->addonPanel()->actOnButton("settingButton");
    EXPECT_EQ(ids, (QList<quint32>{4, 2}));
    EXPECT_EQ(services.addons->panel->calls.calls(), QStringList{"button(settingButton)"});
}

TEST_F(ClientTest, InformationServicesAnswerAndRecordWhatTheyAreAsked) {
    ct::InformationServices services = ct::installInformationServices();
    comptr<IPropBagWrapper> myInfo;
    comptr<IUnk> common;
    getComRoot()->getService("com.lumo.commonservice", common);
    void* raw = nullptr;
    ASSERT_TRUE(common->QueryInterface(kz_interface_id<IPropBagWrapper>::text(), &raw));
    myInfo.attach(static_cast<IPropBagWrapper*>(raw));
    // Writes are stored and readable at once, and each is recorded as setText(key,value).
    myInfo->setTextByKey(L"nick", L"Lark");
    EXPECT_STREQ(myInfo->getTextByKey(L"nick"), L"Lark");
    EXPECT_EQ(services.myInfo->textWrites.calls(), QStringList{"setText(nick,Lark)"});
    raw = nullptr;
    ASSERT_TRUE(myInfo->QueryInterface(kz_interface_id<IMyInfoWritter>::text(), &raw));
    static_cast<IMyInfoWritter*>(raw)->commit();
    // Gives back the reference that QueryInterface added to the writer.
    static_cast<IMyInfoWritter*>(raw)->Release();
    EXPECT_EQ(services.myInfo->writer->calls.calls(), QStringList{"commit"});
    // Without a writer, the query for IMyInfoWritter fails.
    services.myInfo->writer = nullptr;
    EXPECT_FALSE(myInfo->QueryInterface(kz_interface_id<IMyInfoWritter>::text(), &raw));

    client.ruler->setCurrentChannel(5);
    // Answers false until namedAnswers holds the question; each ask is recorded, so two asks give
    // two entries.
    EXPECT_FALSE(client.ruler->mayChangeTemplate());
    client.ruler->namedAnswers["mayChangeTemplate"] = true;
    EXPECT_TRUE(client.ruler->mayChangeTemplate());
    EXPECT_EQ(client.ruler->calls.calls(),
              (QStringList{"setCurrent(5)", "ask(mayChangeTemplate)", "ask(mayChangeTemplate)"}));

    auto settings = ct::make<ct::SettingsBag>();
    settings->setText(L"name", L"x");
    // The settings bag's contents are recorded as key=value inside the call.
    client.manager->applySettings(5, settings.get());
    client.manager->setKeyboardSwitch(5, true);
    client.manager->setKeyboardMode(5, 0);
    EXPECT_EQ(client.manager->calls.calls(),
              (QStringList{"applySettings(5,name=x)", "keyboardSwitch(5,1)", "keyboardMode(5,0)"}));

    client.channel->refreshPing();
    client.channel->refreshSpeakerRtt(7);
    client.channel->changeTemplate();
    client.channel->rtts[7] = 30;
    EXPECT_EQ(client.channel->getSpeakerRtt(7), 30);
    // A speaker without an entry in rtts answers 0.
    EXPECT_EQ(client.channel->getSpeakerRtt(8), 0);
    EXPECT_EQ(client.channel->calls.calls(),
              (QStringList{"refreshPing", "refreshSpeakerRtt(7)", "changeTemplate"}));
}

TEST(ClientReset, DropsEveryServiceRootInterfaceAndTheOperationConnection) {
    ct::Client client = ct::installClient();
    comptr<ct::OpConnection> connection = ct::make<ct::OpConnection>();
    ct::installOpConnection(connection.get());

    // reset must drop the services, the root interface and the operation connection registered
    // above.
    ct::reset();

    comptr<IUnk> service;
    getComRoot()->getService("com.lumo.commonservice", service);
    EXPECT_FALSE(service);
    void* info = nullptr;
    EXPECT_FALSE(
        getComRoot()->QueryInterface(kz_interface_id<IKZComponentMiscInfo>::text(), &info));
    IUnk* made = nullptr;
    EXPECT_FALSE(coCreateComInstance("com.lumo.opconnection", nullptr, &made));
    // Every reference the client's registrations held has been released.
    EXPECT_EQ(client.channel->refCount(), 1u) << "only the test holds the channel now";
}

TEST(ClientServiceCentre, IsNamedInTheEnvironmentUntilReset) {
    // The service-centre option publishes its connection string and node key through environment
    // variables whose names include kRegistryNodeKey.
    ct::Client client = ct::ClientBuilder().serviceCentre().install();
    const QByteArray connection = qgetenv(
        ("LumoServiceCenterConnectionString1.0_" + std::to_string(ct::kRegistryNodeKey)).c_str());
    EXPECT_TRUE(connection.startsWith("lumorpc:")) << connection.constData();
    EXPECT_EQ(qgetenv("regnodekey_{0DBE9D6F-6373-4611-BED8-E6BB62B1228B}"),
              QByteArray::number(ct::kRegistryNodeKey));

    ct::reset();
    // reset unsets both variables, not only the services.
    EXPECT_FALSE(qEnvironmentVariableIsSet("regnodekey_{0DBE9D6F-6373-4611-BED8-E6BB62B1228B}"));
    EXPECT_FALSE(qEnvironmentVariableIsSet(
        ("LumoServiceCenterConnectionString1.0_" + std::to_string(ct::kRegistryNodeKey)).c_str()));
}

}  // namespace

#include "client_tests.moc"
