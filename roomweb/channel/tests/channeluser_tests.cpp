// "ChannelUser": its members, the defaults before initialize() and after leaving, the
// own user's facts, VIP facts, the tree row, cards and chats, muting and volumes, the
// client's signals and the IM service's answers.
#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QSignalSpy>
#include <functional>
#include <memory>

#include "gexfw/testing.h"
#include "roomweb/channel/lumochanneluser.h"
#include "roomweb/channel/tests/userfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

class ChannelUser : public UserTest {
protected:
    // Deleting the parent here also deletes the object that channelUser() made as its child. It
    // runs before UserTest's own destructor, so the object is gone before anything the base class
    // tears down.
    ~ChannelUser() override { parent.reset(); }

    // The object as the channel makes it.
    LumoChannelUser* channelUser() {
        // Made on first use and then reused for the rest of the test, even when a test installs a
        // new client between calls. The raw pointer is never deleted here because the parent owns
        // it.
        if (!m_user)
            m_user = new LumoChannelUser(parent.get(), ::getComRoot());
        return m_user;
    }
    // The bus calls after "isBuddy", as "method [args]".
    static QStringList cardCalls() {
        QStringList calls;
        for (const gt::BusCall& call : gt::busCalls()) {
            // Dropped because the card path asks isBuddy on the bus first, which would otherwise
            // head every expected list; the buddy case still shows its effect through openChatWnd.
            if (call.method == "isBuddy")
                continue;
            QStringList args;
            // A list argument is flattened to "[a,b,...]" and any other argument to its text. So
            // openChatWnd called with 50002, 0, true and an empty string reads "openChatWnd
            // [50002,0,true,]".
            for (const QVariant& arg : call.args)
                args << (arg.type() == QVariant::List ? "[" + arg.toStringList().join(',') + "]"
                                                      : arg.toString());
            calls << call.method + " [" + args.join(',') + "]";
        }
        return calls;
    }

    // Parent of the object under test; besides owning it, it holds the "ChannelUser" property that
    // the object sets on it.
    std::unique_ptr<QObject> parent = std::make_unique<QObject>();

private:
    LumoChannelUser* m_user = nullptr;  // the parent's child
};

TEST_F(ChannelUser, MembersInTheirPageOrder) {
    // As moc writes them: qreal is double and quint32 uint.
    const QStringList expected{
        "selfInfoCompleted()",
        "myInfoChanged()",
        "allUsersLoaded()",
        "usersInfosResponse(QString)",
        "on_channelLeft(int,uint,uint)",
        "initialize()",
        "getMyUid()",
        "getMyImid()",
        "getMyRole()",
        "getSid()",
        "getSubSid(double)",
        "getCurSubSid()",
        "getASid()",
        "getMyNick()",
        "getUserNick(double)",
        "getUserGender(double)",
        "getUserIsBindPhone(double)",
        "getUserLumoId(double)",
        "getUserSpeakVolume(double)",
        "getUserIgnoreVoice(double)",
        "getUserInfo(double)",
        "getUserVipInfo(double)",
        "getMyPhoto()",
        "getUserRole(double)",
        "getVipLevel(double)",
        "showUserInfo(uint,double)",
        "muteSpeaker(double)",
        "speakerValue(double,uint)",
        "asynQueryUsersInfos(QVariantList,bool,QStringList)",
        "getLoginType()",
    };
    const QMetaObject& meta = LumoChannelUser::staticMetaObject;
    QStringList members;
    // Starting at methodOffset() leaves out QObject's own methods, so only what LumoChannelUser
    // declares is compared, in moc's order with the signals first.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        members << QString::fromLatin1(meta.method(i).methodSignature());
    EXPECT_EQ(members, expected);
    EXPECT_EQ(channelUser()->objectName(), "ChannelUser");
    // Making the object names it "ChannelUser" and also stores it on its parent under a dynamic
    // property of that name.
    EXPECT_EQ(parent->property("ChannelUser").value<QObject*>(), channelUser());
}

// The per-member questions answer from the user list taken by initialize() only.
TEST_F(ChannelUser, DefaultsBeforeInitializeAndAfterLeaving) {
    // Gives the other member one value per question that differs from its fallback, so each case
    // below can tell the listed answer from the default.
    user(kOtherUid)
        .setByte(L"btSex", 1)
        .setBool(L"bIsBindMobile", true)
        .setUInt64(L"dwLumoId", 9000000001ull)
        .setSide(L"bIsIgnoreVoice", 30)
        .setBool(L"bIsIgnoreVoice", true)
        .setUInt32(L"dwRole", 150)
        .setByte(L"btVipLevel", 3);
    // The getters take uids as doubles, so the member's uid is converted once here.
    const double other = double(kOtherUid);
    // Each case pairs the listed answer with the fallback. For example, gender falls back to 2,
    // volume to 100, role and VIP level to 0, and the VIP map keeps one key instead of three.
    const struct {
        const char* name;
        std::function<QVariant(LumoChannelUser*)> ask;
        QVariant withList;
        QVariant without;
    } cases[] = {
        // clang-format off
        {"nick",       [=](LumoChannelUser* u) { return u->getUserNick(other); },        "Evening Owl", ""},
        {"gender",     [=](LumoChannelUser* u) { return u->getUserGender(other); },      1,             2},
        {"phone",      [=](LumoChannelUser* u) { return u->getUserIsBindPhone(other); }, true,          false},
        {"number",     [=](LumoChannelUser* u) { return u->getUserLumoId(other); },      9000000001ull, 0ull},
        {"volume",     [=](LumoChannelUser* u) { return u->getUserSpeakVolume(other); }, 30u,           100u},
        {"ignored",    [=](LumoChannelUser* u) { return u->getUserIgnoreVoice(other); }, true,          false},
        {"role",       [=](LumoChannelUser* u) { return u->getUserRole(other); },        150u,          0u},
        {"VIP level",  [=](LumoChannelUser* u) { return u->getVipLevel(other); },        3u,            0u},
        {"own nick",   [=](LumoChannelUser* u) { return u->getMyNick(); },               "Morning Lark", ""},
        {"row",        [=](LumoChannelUser* u) { return u->getUserInfo(other).value("uid"); }, other, QVariant()},
        {"VIP keys",   [=](LumoChannelUser* u) { return u->getUserVipInfo(other).size(); }, 3,          1},
        // clang-format on
    };
    LumoChannelUser* u = channelUser();
    auto check = [&](const char* when, bool listed) {
        SCOPED_TRACE(when);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.ask(u), listed ? c.withList : c.without);
        }
    };
    check("before initialize", false);
    EXPECT_TRUE(u->initialize());
    check("initialized", true);
    // Leaving the channel drops the taken list, so every question falls back again until the next
    // initialize(). The second initialize() shows that the list can be taken anew.
    ct::fireChannelLeft(*client.debus, kSid, kSubSid);
    check("after leaving", false);
    EXPECT_TRUE(u->initialize());
    check("initialized again", true);
}

TEST_F(ChannelUser, OwnUsersFacts) {
    client.auth->login = 3;
    client.channel->asid = 520;
    user(kMyUid).setUInt32(L"dwRole", 200);
    user(kOtherUid).setUInt32(L"dwPid", 88007);
    services.myInfo->setKeyText(L"customHeadPhotoURL", L"https://photo.example/me.png");
    // The IM id comes from the bus as a quint64, and getMyImid() hands it on as the double 777.0.
    gt::setBusAnswer("ImService", "IMessenger", "getImId", QVariant::fromValue<quint64>(777));
    LumoChannelUser* u = channelUser();
    u->initialize();
    EXPECT_EQ(u->getMyUid(), double(kMyUid));
    EXPECT_EQ(u->getMyImid(), 777.0);
    EXPECT_EQ(u->getMyRole(), 200u);
    EXPECT_EQ(u->getSid(), kSid);
    EXPECT_EQ(u->getCurSubSid(), kSubSid);
    EXPECT_EQ(u->getASid(), 520u);
    // A member's sub-channel is read from its dwPid field, so the 88007 set above is what comes
    // back.
    EXPECT_EQ(u->getSubSid(double(kOtherUid)), 88007u);
    EXPECT_EQ(u->getSubSid(-1), 0u) << "a uid below 0 is 0, which is nobody";
    EXPECT_EQ(u->getMyPhoto(), "https://photo.example/me.png");
    EXPECT_EQ(u->getLoginType(), 3);

    // Removing the common service and clearing the bus answers after initialize() zeroes uid, IM
    // id, photo and login type. This shows these are looked up on each call rather than kept from
    // initialize().
    ct::removeService("com.lumo.commonservice");
    gt::reset();
    EXPECT_EQ(u->getMyUid(), 0.0);
    EXPECT_EQ(u->getMyImid(), 0.0);
    EXPECT_EQ(u->getMyPhoto(), "");
    EXPECT_EQ(u->getLoginType(), 0);
}

// The VIP map always carries dwUid as a double, plus only the VIP fields the record holds. A uid
// of 0 stands for the own user, whose map also gets bIsVip (false when the record lacks it); a uid
// not in the list gets dwUid alone.
TEST_F(ChannelUser, VipInfoHoldsTheFactsTheRecordHas) {
    const struct {
        const char* name;
        double uid;
        std::function<void(ct::PropBag&)> fill;
        QVariantMap expected;
    } cases[] = {
        // clang-format off
        {"own user, no VIP facts", 0, [](ct::PropBag&) {},
         {{"dwUid", double(kMyUid)}, {"bIsVip", false}}},
        {"own user by uid",        double(kMyUid), [](ct::PropBag& b) { b.setBool(L"bIsVip", true).setByte(L"btVipLevel", 3); },
         {{"dwUid", double(kMyUid)}, {"bIsVip", true}, {"btVipLevel", 3u}}},
        {"every fact",             double(kMyUid), [](ct::PropBag& b) {
             b.setByte(L"btVipLevel", 0).setUInt32(L"dwBrilliantVipGrade", 5).setBool(L"bVipFace", true)
              .setUInt32(L"dwVipChannelTop", 2).setBool(L"bVipChannelPurpleName", false)
              .setBool(L"bVipChannelRedName", true); },
         {{"dwUid", double(kMyUid)}, {"bIsVip", false}, {"btVipLevel", 0u}, {"dwBrilliantVipGrade", 5u},
          {"bVipFace", true}, {"dwVipChannelTop", 2u}, {"bVipChannelPurpleName", false},
          {"bVipChannelRedName", true}}},
        {"a member not listed",    12345, [](ct::PropBag&) {}, {{"dwUid", 12345.0}}},
        // clang-format on
    };
    LumoChannelUser* u = channelUser();
    u->initialize();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case swaps in a fresh record for the own user, so facts set by an earlier case
        // cannot carry over into the next.
        comptr<ct::PropBag> fresh = ct::make<ct::PropBag>();
        client.users->users[kMyUid] = fresh;
        c.fill(*fresh);
        // Byte and uint fields come back as unsigned ints, e.g. btVipLevel 3 as 3u. A level of 0
        // is still listed because the record holds it.
        EXPECT_EQ(u->getUserVipInfo(c.uid), c.expected);
    }
}

TEST_F(ChannelUser, UserInfoIsTheTreeRowOfTheMemberOrOfTheOwnUser) {
    LumoChannelUser* u = channelUser();
    u->initialize();
    const QVariantMap mine = u->getUserInfo(0);
    // Uid 0 selects the own row, which has 37 keys; its uid and displayNickname come from the own
    // record.
    EXPECT_EQ(mine.size(), 37);
    EXPECT_EQ(mine.value("uid").toDouble(), double(kMyUid));
    EXPECT_EQ(mine.value("displayNickname").toString(), "Morning Lark");
    EXPECT_EQ(u->getUserInfo(double(kOtherUid)).value("nickname").toString(), "Evening Owl");
    // A uid missing from the list gives an empty map, not a row of defaults.
    EXPECT_TRUE(u->getUserInfo(12345).isEmpty());
}

// One showUserInfo case. setUp adjusts the freshly installed client, opened is the expected
// return, calls lists the bus calls as cardCalls() writes them, and rulerCalls lists what the
// channel checker recorded.
struct CardCase {
    const char* name;
    uint64_t uid;
    quint32 sid;
    std::function<void(ct::Client&)> setUp;
    bool opened;
    QStringList calls;
    QStringList rulerCalls;
};

// When sid is 0, the checker's limit call gets 88002 in first place, while a given sid such as 5
// goes through unchanged. The card itself gets 0 as its second argument in every case.
TEST_F(ChannelUser, ShowUserInfoOpensTheCardOrTheChat) {
    const QString other = QString::number(kOtherUid);
    const QString owl = "Evening Owl";
    // clang-format off
    const CardCase cases[] = {
        {"the own user", kMyUid, 0, [](ct::Client&) {}, true,
         {QStringLiteral("showUserInfoFrame [%1,0,,]").arg(kMyUid)}, {}},
        {"a buddy", kOtherUid, 0, [](ct::Client&) {
             // A true isBuddy answer sends the request to a chat window instead of the card, and
             // the checker is not asked.
             gt::setBusAnswer("ImService", "IMessenger", "isBuddy", true); }, true,
         {"openChatWnd [" + other + ",0,true,]"}, {}},
        {"a stranger the channel hides", kOtherUid, 0, [](ct::Client& c) { c.ruler->answers[81] = true; }, false,
         {}, {"limit(88002,88001)"}},
        {"a stranger", kOtherUid, 0, [](ct::Client&) {}, true,
         {"showUserInfoFrame [" + other + ",0,0x10000073,]"}, {"limit(88002,88001)"}},
        {"a stranger in a given channel", kOtherUid, 5, [](ct::Client&) {}, true,
         {"showUserInfoFrame [" + other + ",0,0x10000073,]"}, {"limit(5,88001)"}},
        {"a manager", kOtherUid, 0, [](ct::Client& c) {
             // With the checker's answer at 81 set, a stranger's card is refused after one limit
             // call. A role of 101 on either side opens it without asking the checker, while a
             // role of 100 does not.
             c.ruler->answers[81] = true;
             c.users->addUser(kOtherUid).setUInt32(L"dwRole", 101); }, true,
         {"showUserInfoFrame [" + other + ",0,0x10000073,]"}, {}},
        {"seen by a manager", kOtherUid, 0, [](ct::Client& c) {
             c.ruler->answers[81] = true;
             c.users->addUser(kMyUid).setUInt32(L"dwRole", 101); }, true,
         {"showUserInfoFrame [" + other + ",0,0x10000073,]"}, {}},
        {"role 100 is no manager", kOtherUid, 0, [](ct::Client& c) {
             c.ruler->answers[81] = true;
             c.users->addUser(kOtherUid).setUInt32(L"dwRole", 100); }, false,
         {}, {"limit(88002,88001)"}},
        {"anonymous", kOtherUid, 0, [](ct::Client& c) {
             // An anonymous member with an empty nick gets the card with init info built from its
             // record. The id 42 and points 20 come across, and fixed texts fill the empty nick
             // and sign.
             c.users->addUser(kOtherUid).setBool(L"bAnnoyUid", true).setString(L"strNickname", L"")
                 .setUInt64(L"dwLumoId", 42).setUInt32(L"dwUinfoJifen", 20); }, true,
         {"showUserInfoFrameWithInitInfo [" + other + QStringLiteral(u",0,[true,42,Lumo - 游客,Enjoy Lumo!,9,20],0x10000073]")}, {}},
        {"anonymous with a nick", kOtherUid, 0, [](ct::Client& c) {
             // With a nick in the list, that nick and the record's sign are used in the init info
             // instead of the fixed texts.
             c.users->addUser(kOtherUid).setBool(L"bAnnoyUid", true).setString(L"strSign", L"Hi"); }, true,
         {"showUserInfoFrameWithInitInfo [" + other + ",0,[true,0," + owl + ",Hi,1,0],0x10000073]"}, {}},
        {"nobody", 12345, 0, [](ct::Client&) {}, false, {}, {}},
        {"no checker", kOtherUid, 0, [](ct::Client&) {
             // A null checker makes showUserInfo return false before any bus call.
             ct::setServiceInterface<ILumoChannelRulerChecker>("com.lumo.channelservice",
                                                               comptr<ct::ChannelRulerChecker>()); }, false,
         {}, {}},
    };
    // clang-format on
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reinstalls client, services and bus record, yet channelUser() keeps returning
        // the object made in the first case. So it has to find the current client on every call.
        client = usualClient().install();
        services = ct::installUserServices();
        gt::reset();
        c.setUp(client);
        EXPECT_EQ(channelUser()->showUserInfo(c.sid, double(c.uid)), c.opened);
        EXPECT_EQ(cardCalls(), c.calls);
        EXPECT_EQ(client.ruler->calls.calls(), c.rulerCalls);
    }
    // Written for the "given channel" case, the only one with sid 5.
    EXPECT_TRUE(log.contains("showUserInfo sid = 5 ,uid = 50002"));
}

TEST_F(ChannelUser, AnswersOfTheImServiceReachPagesByTheObjectsKey) {
    LumoChannelUser* u = channelUser();
    LumoChannelUser second(parent.get(), ::getComRoot());
    // initialize() runs twice on purpose: the receiver count at the end shows the second call adds
    // no connection.
    u->initialize();
    u->initialize();
    second.initialize();
    QSignalSpy answers(u, &LumoChannelUser::usersInfosResponse);
    QSignalSpy secondAnswers(&second, &LumoChannelUser::usersInfosResponse);

    // Uids may be doubles or numeric strings; the negative one is sent as 0, and the field names
    // pass through as given.
    u->asynQueryUsersInfos({double(kOtherUid), QString("50003"), -5}, true, {"nick", "sex"});
    // Each object tags its query with its own context key, and replies are routed by that key, so
    // the second object's key must differ.
    const std::string key = services.userInfoQuery->lastContext;
    EXPECT_EQ(
        services.userInfoQuery->calls.calls(),
        QStringList{
            QString("query({50002,50003,0},0,{nick,sex},%1)").arg(QString::fromStdString(key))});
    second.asynQueryUsersInfos({1}, false, {});
    const std::string secondKey = services.userInfoQuery->lastContext;
    EXPECT_NE(key, secondKey);

    // Of the six replies, only three reach u. A code of 1, the second object's key and a key with
    // an extra prefix are dropped. A repeat is delivered again, and the two invalid UTF-8 bytes
    // arrive as two replacement characters.
    services.userInfoQuery->reply(0, "{\"a\":1}", key);
    services.userInfoQuery->reply(0, "again", key);
    services.userInfoQuery->reply(1, "failed", key);
    services.userInfoQuery->reply(0, "\xff\xfe", key);
    services.userInfoQuery->reply(0, "theirs", secondKey);
    services.userInfoQuery->reply(0, "nobody's", "x" + key);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0][0].toString(), "{\"a\":1}");
    EXPECT_EQ(answers[1][0].toString(), "again");
    EXPECT_EQ(answers[2][0].toString(), QString(2, QChar(0xFFFD)));
    ASSERT_EQ(secondAnswers.size(), 1);
    EXPECT_EQ(secondAnswers[0][0].toString(), "theirs");
    EXPECT_EQ(services.userInfoQuery->receivers(), 2u) << "initialize() twice connects once";
}

// A null IM query service leaves initialize() working but sends no query.
TEST_F(ChannelUser, WithoutTheImServiceNothingIsAsked) {
    ct::setServiceInterface<ILumoImQueryUserInfo>("com.lumo.commonservice",
                                                  comptr<ct::UserInfoQuery>());
    LumoChannelUser* u = channelUser();
    u->initialize();
    u->asynQueryUsersInfos({1}, false, {"nick"});
    EXPECT_TRUE(services.userInfoQuery->calls.calls().isEmpty());
}

TEST_F(ChannelUser, TheClientsSignalsReachPagesOnceEach) {
    LumoChannelUser* u = channelUser();
    QSignalSpy loaded(u, &LumoChannelUser::allUsersLoaded);
    QSignalSpy complete(u, &LumoChannelUser::selfInfoCompleted);
    QSignalSpy changed(u, &LumoChannelUser::myInfoChanged);
    u->initialize();
    u->initialize();
    // Each client signal reaches the page once even though initialize() ran twice, so the second
    // call does not connect again.
    client.users->allUsersLoaded()();
    client.users->selfInfoCompleted()();
    comptr<ct::UserInfoChange> change = ct::make<ct::UserInfoChange>();
    // A change with no record is ignored, and so is a null change; only the one carrying the other
    // member's record counts.
    client.users->usersInfoChanged()(change.get());
    change->bag = client.users->users[kOtherUid];
    client.users->usersInfoChanged()(change.get());
    client.users->usersInfoChanged()(nullptr);
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(complete.size(), 1);
    EXPECT_EQ(changed.size(), 1) << "only a change that carries a record";
    EXPECT_EQ(client.debus->subscriptions.size(), 2u) << "each initialize() subscribes";
}

// muteSpeaker flips the member's ignore flag on each call. Both flips and the volume reach the
// client's user list in call order.
TEST_F(ChannelUser, MuteTwiceRestoresAndVolumesAreKeptForTheMember) {
    LumoChannelUser* u = channelUser();
    u->initialize();
    u->muteSpeaker(double(kOtherUid));
    EXPECT_TRUE(u->getUserIgnoreVoice(double(kOtherUid)));
    u->muteSpeaker(double(kOtherUid));
    EXPECT_FALSE(u->getUserIgnoreVoice(double(kOtherUid)));
    u->speakerValue(double(kOtherUid), 40);
    EXPECT_EQ(u->getUserSpeakVolume(double(kOtherUid)), 40u);
    EXPECT_EQ(client.users->voiceCalls,
              (std::vector<std::string>{"setIgnoreVoice(50002, 1)", "setIgnoreVoice(50002, 0)",
                                        "setUserSpeakerVolume(50002, 40)"}));
    EXPECT_TRUE(log.contains("speakerValue uid=50002 ,volume = 40"));
}

// With a null root, initialize() still returns true but nothing is taken: answers fall back, no
// subscription is made and no query is sent.
TEST_F(ChannelUser, WithoutARootNothingIsTaken) {
    LumoChannelUser rootless(parent.get(), nullptr);
    EXPECT_TRUE(rootless.initialize());
    EXPECT_EQ(rootless.getUserGender(double(kOtherUid)), 2);
    EXPECT_TRUE(client.debus->subscriptions.empty());
    rootless.asynQueryUsersInfos({1}, false, {});
    EXPECT_TRUE(services.userInfoQuery->calls.calls().isEmpty());
}

}  // namespace
