// The channel's page operations: channel and join information, the right-hand panel's
// signed address, sub-channels, styles, roles, joins and chat groups, and the small
// functions other channel objects call.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "gexfw/testing.h"
#include "kzbase/testing.h"
#include "roomweb/channel/channelfunctions.h"
#include "roomweb/channel/tests/channelfixture.h"
#include "roomweb/messaging/lumochannellegacyui.h"
#include "tests/support/qtprint.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

// Service name under which the channel logic, info, manager and window interfaces are installed,
// and later replaced with empty ones, in these tests.
const char kChannelService[] = "com.lumo.channelservice";
// Expected start of every right-panel address built from a ticket.
const QString kLoginJump = "https://login.lumo.example/lgn/jump/authentication.do";
// The panel page rightPanelUrl returns when no h5.ini value overrides it.
const QString kTemplatePage = "https://web.lumo.example/channel_template_pc201910/index.html";

class ChannelOperations : public ChannelTest {
protected:
    // FromId 30 later appears as fromid in the panel address; style 1 is named "Admin"; join info
    // is keyed by integers, and the entries for keys 9 and -1 never reach getChannelInfo's
    // joinInfo.
    ChannelOperations() {
        client.config->texts[L"FromId"] = L"30";
        client.channel->name = QString::fromUtf8("大厅");
        client.channel->style = 1;
        client.channel->asid = 520;
        logic->joinInfo = {{0, kSid}, {3, "ud"}, {8, "menu"}, {9, "beyond"}, {-1, "below"}};
        ct::setServiceInterface<ILumoChannelLogic>(kChannelService, logic);
    }

    // Ticket requests are tagged with the channel's pointer as an integer; requested() builds the
    // text the ticket service records for such a request.
    uintptr_t requester() { return reinterpret_cast<uintptr_t>(channel()); }
    QString requested() { return QStringLiteral("request(%1)").arg(quint64(requester())); }
    QStringList managerCalls() { return client.manager->calls.calls(); }

    // zabTicket among these services records ticket requests and delivers tickets to the requester
    // tag a test chooses.
    ct::PageServices pages = ct::installPageServices();
    comptr<ct::ChannelLogic> logic = ct::make<ct::ChannelLogic>();
};

// getChannelInfo merges the channel record, the current channel's huge flag and the named join
// keys, and requests one ticket; rightPanelUrl stays empty until a ticket arrives.
TEST_F(ChannelOperations, ChannelInfoSummarisesAndAsksForTheTicket) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the value and its
    // ULongLong type show the score is kept as a 64-bit unsigned integer.
    client.channel->addSubChannel(kSid).setUInt64(L"dw64JiFen", 9007199254740993ull);
    client.channel->current = ct::make<ct::PropBag>();
    client.channel->current->setSide(L"bHugeChannel", 1);
    const QVariantMap info = channel()->getChannelInfo();
    const QVariantMap expected = {
        {"sid", kSid},
        {"asid", 520u},
        {"subsid", kSubSid},
        {"name", QString::fromUtf8("大厅")},
        {"channelStyle", "Admin"},
        {"channelJifen", QVariant::fromValue<quint64>(9007199254740993ull)},
        {"rightPanelUrl", ""},
        {"isHugeChannel", true},
        // Keys outside 0 to 8 have no name.
        {"joinInfo", QVariantMap{{"KSid", kSid}, {"KUserData", "ud"}, {"KEntrance", "menu"}}},
    };
    EXPECT_EQ(info, expected);
    EXPECT_EQ(info.value("channelJifen").userType(), QMetaType::ULongLong);
    EXPECT_EQ(pages.zabTicket->calls.calls(), QStringList{requested()});
}

TEST_F(ChannelOperations, ChannelInfoWithoutTheClientsServices) {
    // Without the top channel's record and the current channel the two are left out / false.
    QVariantMap info = channel()->getChannelInfo();
    EXPECT_FALSE(info.contains("channelJifen"));
    EXPECT_EQ(info.value("isHugeChannel"), false);

    // Without the info service only joinInfo remains and no ticket is requested;
    // getChannelInfoWithOutRightPannel then returns nothing at all.
    pages.zabTicket->calls.clear();
    ct::setServiceInterface<ILumoChannelInfomation>(kChannelService, comptr<ct::ChannelInfo>());
    info = channel()->getChannelInfo();
    EXPECT_EQ(info.keys(), QStringList{"joinInfo"});
    EXPECT_TRUE(pages.zabTicket->calls.calls().isEmpty());
    EXPECT_TRUE(channel()->getChannelInfoWithOutRightPannel().isEmpty());

    // Without the logic service joinInfo goes too, leaving an empty map.
    ct::setServiceInterface<ILumoChannelLogic>(kChannelService, comptr<ct::ChannelLogic>());
    EXPECT_TRUE(channel()->getChannelInfo().isEmpty());
}

TEST_F(ChannelOperations, ChannelInfoWithoutThePanelAsksForNoTicket) {
    // The same channel fields as getChannelInfo, without joinInfo, score or huge flag;
    // rightPanelUrl stays empty because no ticket is requested.
    const QVariantMap info = channel()->getChannelInfoWithOutRightPannel();
    EXPECT_EQ(info.keys(),
              QStringList({"asid", "channelStyle", "name", "rightPanelUrl", "sid", "subsid"}));
    EXPECT_EQ(info.value("rightPanelUrl"), "");
    EXPECT_TRUE(pages.zabTicket->calls.calls().isEmpty());
}

// Only styles 0, 1 and 2 have names; any other value, such as 3 or -1, gives an empty string, both
// in channel info and from channelStyleName.
TEST_F(ChannelOperations, StyleNamesOfTheChannelInfo) {
    struct Case {
        int style;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {0, "Free"},
        {1, "Admin"},
        {2, "Maixu"},
        {3, ""},
        {-1, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        client.channel->style = c.style;
        EXPECT_EQ(channel()->getChannelInfoWithOutRightPannel().value("channelStyle"), c.name);
        EXPECT_EQ(channelStyleName(c.style), c.name);
    }
}

// The address percent-encodes the ticket and the panel's own address inside it.
TEST_F(ChannelOperations, RightPanelAddressComesWithTheTicket) {
    // The ticket T+/=&x is encoded as T%2B%2F%3D%26x; busiUrl is the panel page with uid 50001,
    // sid 88001, fromid 30, theme 1 and webui 1 appended as a query, then encoded as a whole.
    QSignalSpy urls(channel(), &LumoChannel::rightPanelUrlArrived);
    channel()->getChannelInfo();
    pages.zabTicket->deliver(requester(), L"T+/=&x");
    ASSERT_EQ(urls.count(), 1);
    EXPECT_EQ(urls.first().first().toString(),
              kLoginJump +
                  "?ticket=T%2B%2F%3D%26x&appid=8795&busiUrl="
                  "https%3A%2F%2Fweb.lumo.example%2Fchannel_template_pc201910%2Findex.html"
                  "%3Fuid%3D50001%26sid%3D88001%26fromid%3D30%26theme%3D1%26webui%3D1"
                  "&action=authenticate");
}

TEST_F(ChannelOperations, RightPanelAddressFromTheProgramsIni) {
    QTemporaryDir dir;
    // Points the program path into the temporary directory, so rightPanelUrl reads h5.ini beside
    // it; with no file present the default page comes back.
    win32::testing::overrideModuleFileName(nullptr, dir.path().toStdString() + "/lumo.exe");
    EXPECT_EQ(LumoChannel::rightPanelUrl(), kTemplatePage);
    QFile ini(dir.path() + "/h5.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // "%3A" must not be taken for a place of the address template.
    ini.write("[cfg]\nrightpanelurl=https://panel.test/r?next=a%3Ab\n");
    ini.close();
    EXPECT_EQ(LumoChannel::rightPanelUrl(), "https://panel.test/r?next=a%3Ab");

    QSignalSpy urls(channel(), &LumoChannel::rightPanelUrlArrived);
    channel()->getChannelInfo();
    pages.zabTicket->deliver(requester(), L"T");
    ASSERT_EQ(urls.count(), 1);
    // Inside busiUrl the address's own "%" is encoded again as %25, giving a%253Ab, and the
    // channel query is appended after the address's existing query with a second "?".
    EXPECT_EQ(urls.first().first().toString(),
              kLoginJump +
                  "?ticket=T&appid=8795&busiUrl=https%3A%2F%2Fpanel.test%2Fr%3Fnext%3Da%253Ab"
                  "%3Fuid%3D50001%26sid%3D88001%26fromid%3D30%26theme%3D1%26webui%3D1"
                  "&action=authenticate");

    // An empty value gives the default page again.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[cfg]\nrightpanelurl=\n");
    ini.close();
    EXPECT_EQ(LumoChannel::rightPanelUrl(), kTemplatePage);
}

TEST_F(ChannelOperations, OnlyTicketsForTheChannelMakeAnAddress) {
    QSignalSpy urls(channel(), &LumoChannel::rightPanelUrlArrived);
    channel()->getChannelInfo();
    channel()->getChannelInfo();
    // Two requests, one connection to the shared signal.
    EXPECT_EQ(pages.zabTicket->calls.calls(), QStringList({requested(), requested()}));
    // A delivery counts only when its tag equals the channel's pointer, so tags off by one, or 1,
    // make no address; each matching delivery makes one, even repeated.
    EXPECT_EQ(pages.zabTicket->receivers(), 1u);
    pages.zabTicket->deliver(requester() + 1, L"other");
    pages.zabTicket->deliver(1, L"cookie");
    EXPECT_EQ(urls.count(), 0);
    pages.zabTicket->deliver(requester(), L"a");
    pages.zabTicket->deliver(requester(), L"b");
    EXPECT_EQ(urls.count(), 2);
    // Neither tickets nor addresses are written to the log.
    for (const std::string& text : log.texts())
        EXPECT_EQ(text.find("ticket"), std::string::npos) << text;
}

// The ticket service answers synchronously within the request; one address still comes out, which
// shows the channel is listening before it asks.
TEST_F(ChannelOperations, TicketAnsweredInsideTheRequest) {
    pages.zabTicket->answersInside = true;
    pages.zabTicket->answerInside = L"now";
    QSignalSpy urls(channel(), &LumoChannel::rightPanelUrlArrived);
    channel()->getChannelInfo();
    ASSERT_EQ(urls.count(), 1);
    EXPECT_TRUE(urls.first().first().toString().startsWith(kLoginJump + "?ticket=now&"));
}

// Sub-channels: the template and the name are checked, the name cut, the password hashed.
class CreateSubChannel : public ChannelOperations {
protected:
    // createSubChannel needs a com.lumo.uidpropbag component; each creation returns a new
    // SettingsBag holding one reference for the caller.
    CreateSubChannel() {
        kzbase::testing::setComponentFactory("com.lumo.uidpropbag", [] {
            auto* bag = new ct::SettingsBag;
            bag->AddRef();
            return static_cast<IUnk*>(static_cast<IPropBagWriter*>(bag));
        });
    }
};

// Template 1 is refused while 0 and the two other ids pass; one-character and blank names are
// refused, other names go out as given; a 50-unit name is cut to 40 UTF-16 units, and a surrogate
// pair that would straddle the cut is dropped whole.
TEST_F(CreateSubChannel, TemplateNameAndPasswordTable) {
    const QString units40 = QString(40, 'n');
    const QString units39 = QString(39, 'n');
    // 38 units plus a two-unit pair end exactly at unit 40 and are kept; 39 plus the pair would be
    // 41, so the name is cut to 39.
    const QString units38 = QString(38, 'n');
    const QString smile = QString::fromUtf8("😀");  // a surrogate pair
    struct Case {
        const char* name;
        int templateId;
        QString subName;
        QString password;
        QString sent;  // empty: nothing reaches the manager
    };
    // clang-format off
    const Case cases[] = {
        {"TemplateNotAllowed", 1,          "ab",              "",         ""},
        {"TemplateAllowed",    33554434,   "ab",              "",         "createSubChannel(7,name=ab,password=,templateId=33554434)"},
        {"TemplateZero",       0,          "ab",              "",         "createSubChannel(7,name=ab,password=,templateId=0)"},
        {"OneCharacter",       33554434,   "a",               "",         ""},
        {"TwoSpaces",          33554434,   "  ",              "",         ""},
        {"Empty",              33554434,   "",                "",         ""},
        {"UntrimmedSent",      33554434,   " a ",             "",         "createSubChannel(7,name= a ,password=,templateId=33554434)"},
        {"FiftyUnitsCut",      268435466,  QString(50, 'n'),  "",         "createSubChannel(7,name=" + units40 + ",password=,templateId=268435466)"},
        {"FortyUnitsKept",     268435466,  units40,           "",         "createSubChannel(7,name=" + units40 + ",password=,templateId=268435466)"},
        {"PairEndsAtUnit40",   268435466,  units38 + smile,   "",         "createSubChannel(7,name=" + units38 + smile + ",password=,templateId=268435466)"},
        {"PairAcrossTheCut",   268435466,  units39 + smile,   "",         "createSubChannel(7,name=" + units39 + ",password=,templateId=268435466)"},
        {"AsciiPassword",      33554434,   "ab",              "abc",      "createSubChannel(7,name=ab,password=9098b617171e5464c43a69093fed6963,templateId=33554434)"},
        // Over the password's code-page bytes (C3 DC C2 EB), not "??".
        {"ChinesePassword",    33554434,   "ab",              QString::fromUtf8("密码"), "createSubChannel(7,name=ab,password=d2f0a637706a4ff67f6a21ed070aa25c,templateId=33554434)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.manager->calls.clear();
        channel()->createSubChannel(7, c.subName, c.password, c.templateId);
        // An empty expected text means the manager must see no call at all.
        EXPECT_EQ(managerCalls(), c.sent.isEmpty() ? QStringList() : QStringList{c.sent});
    }
}

// With no manager, or with no bag factory, createSubChannel sends nothing.
TEST_F(CreateSubChannel, NothingWithoutTheBagOrTheManager) {
    ct::setServiceInterface<ILumoChannelManager>(kChannelService, comptr<ct::ChannelManager>());
    channel()->createSubChannel(7, "ab", "", 33554434);
    EXPECT_TRUE(managerCalls().isEmpty());
    ct::setServiceInterface<ILumoChannelManager>(kChannelService, client.manager);
    kzbase::testing::setComponentFactory("com.lumo.uidpropbag", nullptr);
    channel()->createSubChannel(7, "ab", "", 33554434);
    EXPECT_TRUE(managerCalls().isEmpty());
}

// Style names match case-sensitively, so "admin" becomes 0 like "Free"; roles above 150 are
// dropped; double uids are clamped, negative and NaN to 0 and 1e30 to the 64-bit maximum, while
// 2^63 passes exactly.
TEST_F(ChannelOperations, ManagerCallsForStylesRolesAndSubChannels) {
    struct Case {
        const char* name;
        std::function<void(LumoChannel*)> call;
        QStringList sent;
    };
    // clang-format off
    const Case cases[] = {
        {"StyleAdmin",         [](LumoChannel* c) { c->changeChannelStyle(5, "Admin"); },  {"setChannelStyle(5,1)"}},
        {"StyleAdminLower",    [](LumoChannel* c) { c->changeChannelStyle(5, "admin"); },  {"setChannelStyle(5,0)"}},
        {"StyleMaixu",         [](LumoChannel* c) { c->changeChannelStyle(5, "Maixu"); },  {"setChannelStyle(5,2)"}},
        {"StyleFree",          [](LumoChannel* c) { c->changeChannelStyle(5, "Free"); },   {"setChannelStyle(5,0)"}},
        {"Role150",            [](LumoChannel* c) { c->changeUserRole(50002, 150, 9); },   {"changeUserRole(50002,150,9)"}},
        {"Role151",            [](LumoChannel* c) { c->changeUserRole(50002, 151, 9); },   {}},
        {"Role0",              [](LumoChannel* c) { c->changeUserRole(50002, 0, 9); },     {"changeUserRole(50002,0,9)"}},
        {"RoleUidAbove2To63",  [](LumoChannel* c) { c->changeUserRole(9223372036854775808.0, 1000, 9); }, {"changeUserRole(9223372036854775808,1000,9)"}},
        {"RoleUidNegative",    [](LumoChannel* c) { c->changeUserRole(-5, 25, 9); },       {"changeUserRole(0,25,9)"}},
        {"MakeUserAs150",      [](LumoChannel* c) { c->makeUserAs(50002, 150); },          {"makeUserAs(50002,150)"}},
        {"MakeUserAs151",      [](LumoChannel* c) { c->makeUserAs(50002, 151); },          {}},
        {"MakeUserAsNaN",      [](LumoChannel* c) { c->makeUserAs(std::numeric_limits<double>::quiet_NaN(), 20); }, {"makeUserAs(0,20)"}},
        {"MakeUserAsHuge",     [](LumoChannel* c) { c->makeUserAs(1e30, 20); },            {"makeUserAs(18446744073709551615,20)"}},
        {"DestroySubChannel",  [](LumoChannel* c) { c->destroySubChannel(88003); },        {"destroySubChannel(88003)"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.manager->calls.clear();
        c.call(channel());
        EXPECT_EQ(managerCalls(), c.sent);
    }
    // With the manager removed, no case may reach it.
    ct::setServiceInterface<ILumoChannelManager>(kChannelService, comptr<ct::ChannelManager>());
    client.manager->calls.clear();
    for (const Case& c : cases)
        c.call(channel());
    EXPECT_TRUE(managerCalls().isEmpty());
}

// Renders a recorded bus call as service/interface/method[type:value,...]; a QVariantList prints
// an empty value here, so list contents are checked separately.
QString busText(const gexfw::testing::BusCall& call) {
    QStringList args;
    for (const QVariant& a : call.args)
        args << QStringLiteral("%1:%2").arg(QString::fromLatin1(a.typeName()), a.toString());
    return QStringLiteral("%1/%2/%3[%4]")
        .arg(call.service, call.iface, call.method, args.join(QLatin1Char(',')));
}

// All bus calls recorded since the last reset, in call order.
QStringList busTexts() {
    QStringList texts;
    for (const auto& call : gexfw::testing::busCalls())
        texts << busText(call);
    return texts;
}

// Each join first reports entrance and sid, then joins: the no-show join goes through IChannel
// with sid passed twice, data joins through the IAppChannel proxy; an empty entrance becomes
// "ipcwidget", and "%1" in an entrance is passed on unchanged.
TEST_F(ChannelOperations, JoinTemplatesOverTheBus) {
    struct Case {
        const char* name;
        std::function<void(LumoChannel*)> call;
        QStringList calls;
    };
    // clang-format off
    const Case cases[] = {
        {"NoShow", [](LumoChannel* c) { c->joinTemplateNoShow(11, 12); },
         {"ChannelService/IChannel/reportJoinChannelInfo[QString:entrance=ipcwidget&sid=11]",
          "ChannelService/IChannel/asyncJoinNoShow[uint:11,uint:12,uint:11]"}},
        {"WithDataEmptyEntrance", [](LumoChannel* c) { c->joinTemplateWithData(11, 12, "", "u"); },
         {"ChannelService/IChannel/reportJoinChannelInfo[QString:entrance=ipcwidget&sid=11]",
          "ChannelService/IAppChannel/proxyJoinChannel[QString:asyncJoinWithUserData,QString:ipcwidget,uint:11,uint:12,uint:11,QString:u]"}},
        {"WithDataEntrance", [](LumoChannel* c) { c->joinTemplateWithData(11, 12, "game%1", "u"); },
         {"ChannelService/IChannel/reportJoinChannelInfo[QString:entrance=game%1&sid=11]",
          "ChannelService/IAppChannel/proxyJoinChannel[QString:asyncJoinWithUserData,QString:game%1,uint:11,uint:12,uint:11,QString:u]"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded bus calls so each case sees only its own.
        gexfw::testing::reset();
        c.call(channel());
        EXPECT_EQ(busTexts(), c.calls);
    }
}

// Without a service connection component both calls answer -1; with one, 1 on success and 0 when
// the connection refuses, and a uid at the 64-bit maximum passes unchanged.
TEST_F(ChannelOperations, GroupCallsAnswerOneZeroOrMinusOne) {
    EXPECT_EQ(channel()->joinGroup(7, 123), -1);
    EXPECT_EQ(channel()->leaveGroup(7, 123), -1);
    comptr<ct::ServiceConnection> connection = ct::make<ct::ServiceConnection>();
    // The factory returns the same connection with one more reference each time, so every call is
    // recorded on the test's object.
    kzbase::testing::setComponentFactory("com.lumo.serviceconnection", [connection] {
        connection->AddRef();
        return static_cast<IUnk*>(static_cast<ILumoServiceConnectionEx*>(connection.get()));
    });
    EXPECT_EQ(channel()->joinGroup(7, 18446744073709551615ull), 1);
    connection->groupAnswer = false;
    EXPECT_EQ(channel()->leaveGroup(7, 123), 0);
    EXPECT_EQ(connection->calls.calls(),
              QStringList({"joinGroup(7,18446744073709551615)", "leaveGroup(7,123)"}));
}

// Server time comes from the authentication service, join user data from the logic's join key 3,
// and channel user data from a debus call with no arguments; each gives 0 or empty without its
// answer or its service.
TEST_F(ChannelOperations, ServerTimeAndJoinData) {
    client.auth->time = 1700000000;
    EXPECT_EQ(channel()->getServerTime(), 1700000000);
    EXPECT_EQ(channel()->getUserDataOfJoinInfo(), "ud");
    client.debus->setAnswer("ChannelService", "IChannel", "getChannelUserData", "data");
    EXPECT_EQ(channel()->getChannelUserData(), "data");
    ASSERT_EQ(client.debus->calls.size(), 1u);
    EXPECT_TRUE(client.debus->calls[0].args.isEmpty());

    client.debus->answers.clear();
    EXPECT_EQ(channel()->getChannelUserData(), "");
    ct::setServiceInterface<ILumoAuthentication>("com.lumo.commonservice",
                                                 comptr<ct::Authentication>());
    ct::setServiceInterface<ILumoDebusHelper>("com.lumo.commonservice", comptr<ct::DebusHelper>());
    ct::setServiceInterface<ILumoChannelLogic>(kChannelService, comptr<ct::ChannelLogic>());
    EXPECT_EQ(channel()->getServerTime(), 0);
    EXPECT_EQ(channel()->getUserDataOfJoinInfo(), "");
    EXPECT_EQ(channel()->getChannelUserData(), "");
}

// The legacy UI builds the sub-channel's native menu and fires its "joinSubChannel".
TEST_F(ChannelOperations, ChangingSubChannelFiresTheFoldersMenuCommand) {
    // The entry services provide a channel window whose context menu holds the listed action
    // names.
    ct::EntryServices entry = ct::installEntryServices();
    entry.channelWindow->menuActions = QStringList{"viewSubChannelInfo", "joinSubChannel"};
    QSignalSpy menus(channel()->legacyUI().data(), &LumoChannelLegacyUI::sigCreateMenu);
    // changeCurSubSid asks for the sub-channel's TreeFolderContextMenu and triggers its
    // joinSubChannel action; the second argument shows up in no recorded call.
    channel()->changeCurSubSid(88003, "secret");
    EXPECT_EQ(entry.channelWindow->calls.calls(),
              QStringList({"menu(TreeFolderContextMenu,sid=88003)", "triggered(joinSubChannel)"}));
    EXPECT_EQ(menus.count(), 1);
    EXPECT_TRUE(log.contains("getSubChannelContextMenu"));

    // A menu without the command fires nothing; no channel window, no menu.
    entry.channelWindow->calls.clear();
    entry.channelWindow->menuActions = QStringList{"viewSubChannelInfo"};
    channel()->changeCurSubSid(88004, "");
    EXPECT_EQ(entry.channelWindow->calls.calls(),
              QStringList{"menu(TreeFolderContextMenu,sid=88004)"});
    // sigCreateMenu ends at two, one for each call that had a channel window.
    ct::setServiceInterface<ILumoChannelWindow>(kChannelService, comptr<ct::ChannelWindow>());
    entry.channelWindow->calls.clear();
    channel()->changeCurSubSid(88005, "");
    EXPECT_TRUE(entry.channelWindow->calls.calls().isEmpty());
    EXPECT_EQ(menus.count(), 2);
}

// ---- Functions for other channel objects ----

using ChannelFunctions = ChannelTest;

// Each helper becomes one ImService/IMessenger bus call, with uids as qulonglong; isBuddy reads
// the answer as a bool, and an empty answer gives false.
TEST_F(ChannelFunctions, InstantMessagingCommandsOverTheBus) {
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "isBuddy", true);
    EXPECT_TRUE(isBuddy(18446744073709551615ull));
    openChatWnd(5, 2, true, "hi");
    showUserInfoFrame(5, 3, "a", "b");
    showUserInfoFrameWithInitInfo(5, 4, {1, "x"}, "t");
    EXPECT_EQ(
        busTexts(),
        QStringList(
            {"ImService/IMessenger/isBuddy[qulonglong:18446744073709551615]",
             "ImService/IMessenger/openChatWnd[qulonglong:5,uint:2,bool:true,QString:hi]",
             "ImService/IMessenger/showUserInfoFrame[qulonglong:5,uint:3,QString:a,QString:b]",
             "ImService/IMessenger/"
             "showUserInfoFrameWithInitInfo[qulonglong:5,uint:4,QVariantList:,QString:t]"}));
    const QVariantList info = gexfw::testing::busCalls().last().args.at(2).toList();
    EXPECT_EQ(info, (QVariantList{1, "x"}));
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "isBuddy", QVariant());
    EXPECT_FALSE(isBuddy(5));
}

TEST_F(ChannelFunctions, StyleManagerAndFromId) {
    // channelStyleOf reads btStyle from a sub-channel's record and gives 0 when no record exists.
    client.channel->addSubChannel(88003).setByte(L"btStyle", 2);
    EXPECT_EQ(channelStyleOf(88003), 2);
    EXPECT_EQ(channelStyleOf(88009), 0);

    // isSelfManager is true from role 150 upward in the current sub-channel, where an asked sid of
    // 0 means that sub-channel; the role is set only on kSubSid, so 88003 gives false.
    struct Case {
        const char* name;
        int role;
        uint32_t asked;
        bool manager;
    };
    // clang-format off
    const Case cases[] = {
        {"Role150",                 150, kSubSid, true},
        {"Role149",                 149, kSubSid, false},
        {"ZeroMeansTheSubChannel",  200, 0,       true},
        {"OtherChannel",            200, 88003,   false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.users->setRole(kMyUid, kSubSid, c.role);
        EXPECT_EQ(isSelfManager(c.asked), c.manager);
    }

    // configFromId parses FromId as an unsigned 32-bit number; non-numeric text gives 0.
    client.config->texts[L"FromId"] = L"4294967295";
    EXPECT_EQ(configFromId(), 4294967295u);
    client.config->texts[L"FromId"] = L"x1";
    EXPECT_EQ(configFromId(), 0u);
    // Without these services configFromId and channelStyleOf both fall back to 0.
    ct::removeService("com.lumo.commonservice");
    ct::removeService(kChannelService);
    EXPECT_EQ(configFromId(), 0u);
    EXPECT_EQ(channelStyleOf(88003), 0);
}

}  // namespace
