// "ChannelInformation": its start, network status, template progress, the template
// button, client facts and settings, commands, windows at a place, logo facts and the
// debugging answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

#include "gexfw/framewindow.h"
#include "roomweb/channel/tests/informationfixture.h"
#include "tests/support/qtprint.h"
#include "win32/testing.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

using ChannelInformation = InformationTest;

// The values of the first argument of every emission of the spy.
template <typename T>
QList<T> firstArguments(const QSignalSpy& spy) {
    // Values are taken in emission order, so callers compare the sequence as well as the values;
    // only one-argument signals are read this way.
    QList<T> values;
    for (const QList<QVariant>& emission : spy)
        values << emission.at(0).value<T>();
    return values;
}

// The object is published as a property of the channel under its own object name, and that
// property must point back to the same object.
TEST_F(ChannelInformation, IsNamedAndSetOnTheChannel) {
    EXPECT_EQ(information()->objectName(), "ChannelInformation");
    EXPECT_EQ(channel->property("ChannelInformation").value<QObject*>(), information());
}

// The list fixes both the set and the order of the methods the class itself declares, from
// methodOffset on, since QObject's own methods come before it; adding, removing, renaming or
// reordering a signal, slot or invokable changes this list and must be reflected here.
TEST_F(ChannelInformation, MembersInTheirPageOrder) {
    // As moc writes them: quint32 is uint, qreal double, INT8 signed char.
    const QStringList expected{
        "netStatusUpdate(uint)",
        "changeTemplateProgress(uint)",
        "templateComponentsVisible(bool)",
        "templateMessageTip(QVariantMap)",
        "specialFlagInfoArrived(QString,QString,QString)",
        "medalInfoChanged(QVariantList)",
        "channelLogoInfoChanged(QVariantMap)",
        "favorStatusChanged(bool)",
        "homePageInfoArrived(QString)",
        "sloganInfoArrived(QString,QString,QString)",
        "notJumpToHomePage(QString)",
        "on_getSigChannelTable(int,IPropBagList*,IUnk*)",
        "on_getSigGetPing(uint32_t)",
        "on_getSigGetSpeakerRtt(uint64_t,uint32_t)",
        "onChannelTemplateChanged(uint,uint,uint,uint)",
        "onSelfInfoLoaded()",
        "onMyUinfoChanged(IPropBagList*)",
        "onCurrentSubChannelChanged(uint32_t)",
        "on_sigRulerCheckerArrived(uintptr_t)",
        "on_channel_templateChanged(uint,uint,uint,uint)",
        "on_template_download_completed_not_force()",
        "on_getTemplateDependsLoadSignal(QString,uint,int,int,ILumoTemplateSupport::Stage)",
        "on_component_loading(QString,uint,ILumoTemplateSupport::Stage,ILumoComStoreTaskPtr)",
        "on_component_install_state(QString,int,int,int)",
        "on_component_install_completed(QString,int,QString)",
        "on_httpGetGuildGloryInfoDone(bool)",
        "on_httpGetSpecialFlagInfoDone(bool)",
        "on_httpGetSloganInfoDone(bool)",
        "on_httpQueryGuildInfoDone(bool)",
        "on_homePageZABTicketArrived(uintptr_t,std::wstring)",
        "on_updateSloganInfo(uint32_t,bool,QString)",
        "http_getSloganInfo()",
        "onChangeFavorChannel(IPropBagWrapper*)",
        "getPing()",
        "getSpeakerRtt(double)",
        "changeTemplate(uint,uint,uint,uint)",
        "triggerTemplateComponentsVisible()",
        "getTemplateId()",
        "requestSpecialFlagInfo()",
        "requestGuildGloaryInfo()",
        "requestHomePageInfo()",
        "requestHomePageInfoExt(QString,QString)",
        "requestAdvertisementsInfo()",
        "requestChannelLogoInfo()",
        "requestHomePageActive()",
        "getConfigShareShowStatus()",
        "setConfigShareShown()",
        "getOnlinePeople()",
        "getFavorStatus()",
        "sendCommand(QVariantMap)",
        "openUrlNativeBroswer(QString)",
        "copyChannelId()",
        "getSubChannelUsrCount()",
        "getCurrentSubChannelName()",
        "popAppCenter(uint,uint,uint,uint)",
        "onLumoGameHall()",
        "onOpenVideo(uint,uint)",
        "queryDebugInfo()",
        "_updateTemplateLoadState(signed char)"};
    const QMetaObject* meta = information()->metaObject();
    QStringList members;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        members << meta->method(i).methodSignature();
    EXPECT_EQ(members, expected);
}

// Each ping is compared with the one delivered before it, not with the last one reported: 100 is
// reported, 104 (+4), 108 (+4) and 113 (+5) are not, and 119 (+6) is. A change of exactly five is
// therefore never reported.
TEST_F(ChannelInformation, PingsTellOnlyChangesOfMoreThanFive) {
    QSignalSpy status(information(), &LumoChannelInformation::netStatusUpdate);
    for (uint32_t ping : {100u, 104u, 108u, 113u, 119u})
        client.channel->deliverPing(ping);
    EXPECT_EQ(firstArguments<quint32>(status), (QList<quint32>{100, 119}))
        << "each value is compared with the one before";
    // The other uid's RTT of 300 is ignored; uid 0's 113 differs from the last ping, 119, by 6 and
    // is reported.
    client.channel->deliverSpeakerRtt(kOtherUid, 300);
    client.channel->deliverSpeakerRtt(0, 113);
    EXPECT_EQ(firstArguments<quint32>(status), (QList<quint32>{100, 119, 113}))
        << "only the watched speaker, uid 0, counts";
}

TEST_F(ChannelInformation, WithoutThePingSignalNothingIsConnectedOrRefreshed) {
    // Without the ping signal no connection is made, so deliveries are not heard and getPing
    // returns the channel's current value, 42, without calling it.
    client.channel->pingOffered = false;
    client.channel->ping = 42;
    QSignalSpy status(information(), &LumoChannelInformation::netStatusUpdate);
    client.channel->deliverPing(100);
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(information()->getPing(), 42);
    EXPECT_TRUE(client.channel->calls.calls().isEmpty());
    client.channel->pingOffered = true;
    // getSpeakerRtt takes the uid as a double; it asks the channel to refresh that uid and returns
    // the stored value, 7.
    client.channel->rtts[kOtherUid] = 7;
    EXPECT_EQ(information()->getSpeakerRtt(double(kOtherUid)), 7);
    EXPECT_EQ(client.channel->calls.calls(), QStringList{"refreshSpeakerRtt(50002)"});
}

// ---- Template progress ----

struct ProgressCase {
    // The name becomes the test's parameter name; events run after the load has begun, and
    // progress lists the values expected from them alone.
    const char* name;
    std::function<void(ct::ComStoreTask&, ct::TemplateSupport&)> events;
    QList<quint32> progress;
};

class TemplateProgress : public InformationTest,
                         public ::testing::WithParamInterface<ProgressCase> {};

// The current sub-channel switches to template 77, whose component "T" starts loading.
TEST_P(TemplateProgress, FollowsTheTemplateLoad) {
    // information() is made before the template change fires so that it is connected; the change
    // binds it to template 77 on the own sub-channel, the Downloading load of "T" reports 0, and
    // the spy is then cleared.
    const ProgressCase& c = GetParam();
    information();
    ct::fireTemplateChanged(*client.debus, kSid, kSubSid, kTemplateId, 77);
    auto task = ct::make<ct::ComStoreTask>();
    QSignalSpy progress(information(), &LumoChannelInformation::changeTemplateProgress);
    entry.comStore->templates->load("T", 77, ILumoTemplateSupport::Downloading, task.get());
    ASSERT_EQ(firstArguments<quint32>(progress), QList<quint32>{0});
    progress.clear();
    c.events(*task, *entry.comStore->templates);
    EXPECT_EQ(firstArguments<quint32>(progress), c.progress);
}

using S = ILumoTemplateSupport::Stage;
// clang-format off
const ProgressCase kProgressCases[] = {
    {"InstallState",       [](auto& t, auto&) { emit t.install_status("T", 2, 4, 4); }, {50}},
    {"TotalZeroCountsAs1", [](auto& t, auto&) { emit t.install_status("T", 1, 0, 2); }, {50}},
    {"StepsPastTheTotalStayAt100", [](auto& t, auto&) { emit t.install_status("T", 8, 4, 4); }, {100}},
    {"HugeCountsDoNotOverflow", [](auto& t, auto&) { emit t.install_status("T", 70000, 1, 70000); }, {100}},
    {"NegativeCountsStayAt0", [](auto& t, auto&) { emit t.install_status("T", -3, 4, 4); }, {0}},
    {"AnotherTemplatesState", [](auto& t, auto&) { emit t.install_status("U", 2, 4, 4); }, {}},
    {"DependenciesAlone",  [](auto&, auto& s) { s.dependsLoad("T", 77, 3, 3, S::Loaded); }, {1}},
    {"DependenciesPartly", [](auto&, auto& s) { s.dependsLoad("T", 77, 1, 3, S::Loaded); }, {1}},
    {"AnotherTemplatesDependencies", [](auto&, auto& s) { s.dependsLoad("T", 78, 3, 3, S::Loaded); }, {}},
    {"InstalledAlone",     [](auto& t, auto&) { emit t.install_complete("T", 0, "/c/T"); }, {99}},
    {"Both",               [](auto& t, auto& s) { s.dependsLoad("T", 77, 3, 3, S::Loaded);
                                                  // Loaded dependencies alone give 1 and a successful
                                                  // install alone gives 99; an install that follows
                                                  // the dependencies gives 100, while a failure code
                                                  // or another name gives nothing.
                                                  emit t.install_complete("T", 0, "/c/T"); }, {1, 100}},
    {"FailureCode2001",    [](auto& t, auto&) { emit t.install_complete("T", 2001, ""); }, {}},
    {"AnotherNameInstalled", [](auto& t, auto&) { emit t.install_complete("U", 0, ""); }, {}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Rows, TemplateProgress, ::testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A Loaded stage without a task reports 99 at once, the same as a completed install without
// dependencies.
TEST_F(ChannelInformation, ALoadWithoutATaskCountsAsInstalled) {
    information();
    ct::fireTemplateChanged(*client.debus, kSid, kSubSid, kTemplateId, 77);
    QSignalSpy progress(information(), &LumoChannelInformation::changeTemplateProgress);
    entry.comStore->templates->load("T", 77, ILumoTemplateSupport::Loaded, nullptr);
    EXPECT_EQ(firstArguments<quint32>(progress), QList<quint32>{99});
}

// A change on sub-channel 99999 rather than kSubSid does not bind template 77: later loads give no
// progress, the id mismatch is logged, and changeTemplate is not called.
TEST_F(ChannelInformation, TemplateChangesOfOtherSubChannelsAreIgnoredAndLogged) {
    information();
    ct::fireTemplateChanged(*client.debus, kSid, 99999, kTemplateId, 77);
    QSignalSpy progress(information(), &LumoChannelInformation::changeTemplateProgress);
    entry.comStore->templates->load("T", 77, ILumoTemplateSupport::Loaded, nullptr);
    entry.comStore->templates->dependsLoad("T", 77, 1, 1, ILumoTemplateSupport::Loaded);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(log.contains("on_getTemplateDependsLoadSignal: m_uChannelTemplateId != id"));
    EXPECT_TRUE(client.channel->calls.calls().isEmpty()) << "not ours: no template change";
}

// Equal old and new ids (7, 7) give no call; different ids give one changeTemplate.
TEST_F(ChannelInformation, ATemplateChangeOfTheOwnSubChannelChangesTheTemplate) {
    information();
    ct::fireTemplateChanged(*client.debus, kSid, kSubSid, 7, 7);
    EXPECT_TRUE(client.channel->calls.calls().isEmpty()) << "the same template";
    ct::fireTemplateChanged(*client.debus, kSid, kSubSid, 7, 8);
    EXPECT_EQ(client.channel->calls.calls(), QStringList{"changeTemplate"});
}

// The not-forced download signal gives exactly one tip, with code 0, type 0 and a fixed message
// text.
TEST_F(ChannelInformation, ADownloadNotForcedTellsThePage) {
    QSignalSpy tip(information(), &LumoChannelInformation::templateMessageTip);
    client.debus->fire("ChannelService", "templateDownloadCompletedNotForce", {});
    ASSERT_EQ(tip.size(), 1);
    const QVariantMap params = tip[0][0].toMap();
    EXPECT_EQ(params.value("code"), 0);
    EXPECT_EQ(params.value("type"), 0);
    EXPECT_EQ(params.value("message").toString(),
              QString::fromUtf8("模板已升级，请重新进入频道体验最新功能。"));
}

// ---- The template button ----

TEST_F(ChannelInformation, TheButtonWaitsForItsOwnCheck) {
    // With the result signal on offer, the button's answer waits for the asynchronous check
    // started by triggerTemplateComponentsVisible.
    client.ruler->offersCheckResult = true;
    client.ruler->namedAnswers["mayChangeTemplate"] = true;
    QSignalSpy visible(information(), &LumoChannelInformation::templateComponentsVisible);
    // Making the object may already record calls and checks; clearing them leaves only the
    // trigger's prepare and asyncCheck, and the single cookie it leaves pending.
    client.ruler->calls.clear();
    client.ruler->pendingChecks.clear();
    information()->triggerTemplateComponentsVisible();
    EXPECT_EQ(client.ruler->calls.calls(),
              (QStringList{"prepare({16})", "asyncCheck(88002,0,check:16)"}));
    ASSERT_EQ(client.ruler->pendingChecks.size(), 1u);
    const uintptr_t cookie = client.ruler->pendingChecks[0];
    (*client.ruler->checkResult())(cookie + 1);
    EXPECT_TRUE(visible.isEmpty()) << "another requester's answer";
    client.ruler->calls.clear();
    client.ruler->deliverCheckResults();
    EXPECT_EQ(firstArguments<bool>(visible), QList<bool>{true});
    EXPECT_EQ(client.ruler->calls.calls(),
              (QStringList{"setCurrent(88002)", "ask(mayChangeTemplate)"}));
    EXPECT_TRUE(log.contains("_handleTemplateButtonVisible cando = true"));
}

// Without the check signal, the self-info notice and the own sub-channel change each decide at
// once and emit false; the sub-channel change also calls changeTemplate.
TEST_F(ChannelInformation, TheButtonIsDecidedAtOnceWithoutTheCheckSignal) {
    QSignalSpy visible(information(), &LumoChannelInformation::templateComponentsVisible);
    client.users->selfInfoCompleted()();
    client.channel->subSidChanged()(kSubSid);
    EXPECT_EQ(firstArguments<bool>(visible), (QList<bool>{false, false}));
    EXPECT_EQ(client.channel->calls.calls(), QStringList{"changeTemplate"})
        << "the own sub-channel changed";
}

// ---- Facts and settings ----

TEST_F(ChannelInformation, AnswersTheClientsFacts) {
    client.channel->addSubChannel(kSubSid).setString(L"strName", L"Lobby");
    services.homePage->active = true;
    services.channelList->favorites = {kSid};
    EXPECT_EQ(information()->getTemplateId(), kTemplateId);
    EXPECT_EQ(information()->getCurrentSubChannelName(), "Lobby");
    EXPECT_EQ(information()->getSubChannelUsrCount(), 3u);
    EXPECT_TRUE(information()->requestHomePageActive());
    EXPECT_TRUE(information()->getFavorStatus());
    QSignalSpy favour(information(), &LumoChannelInformation::favorStatusChanged);
    // A removal notice, even one with a null bag, makes the favour status be read again; since the
    // list no longer holds kSid, it emits false.
    services.channelList->favorites.clear();
    services.channelList->deliverRemoved(nullptr);
    EXPECT_EQ(firstArguments<bool>(favour), QList<bool>{false});
}

// The 64-bit count is used when it is not -1; otherwise the 32-bit count is used. Either is capped
// at INT32_MAX, so 5000000000 and 4000000000 both give 2147483647.
TEST_F(ChannelInformation, OnlinePeopleFallsBackOnTheOlderCount) {
    // clang-format off
    const struct { const char* name; int64_t count64; uint32_t count32; int expected; } rows[] = {
        {"the 64-bit count",          1234,         9,          1234},
        {"unknown: the 32-bit count", -1,           9,          9},
        {"too large for an int",      5000000000,   9,          INT32_MAX},
        {"a 32-bit count past an int", -1,          4000000000, INT32_MAX},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        client.channel->onlineCount64 = row.count64;
        client.channel->userCount32 = row.count32;
        EXPECT_EQ(information()->getOnlinePeople(), row.expected);
    }
}

// The share setting reads false until set; setting it writes "1". The game hall writes the current
// month and day with notify, in that order after the share write, then hands the page request to
// the simulator.
TEST_F(ChannelInformation, TheShareButtonSettingAndTheGameHall) {
    EXPECT_FALSE(information()->getConfigShareShowStatus());
    information()->setConfigShareShown();
    EXPECT_TRUE(information()->getConfigShareShowStatus());
    information()->onLumoGameHall();
    const QList<gt::SettingWrite> writes = gt::settingWrites();
    ASSERT_EQ(writes.size(), 3);
    EXPECT_EQ(writes[0].tag, "misc/Channel/webShareButtonShown");
    EXPECT_EQ(writes[0].value, "1");
    EXPECT_EQ(writes[1].tag, "config/gamelobby/Math");
    EXPECT_EQ(writes[1].value, QDate::currentDate().toString("MM"));
    EXPECT_EQ(writes[2].tag, "config/gamelobby/day");
    EXPECT_EQ(writes[2].value, QDate::currentDate().toString("dd"));
    EXPECT_TRUE(writes[1].notify && writes[2].notify);
    EXPECT_EQ(page.simulator->calls.calls(),
              QStringList{"handle(qmvp,key=DEFAULT&from=from_channel)"});
}

// ---- Commands ----

TEST_F(ChannelInformation, SendCommandCallsTheChannelServiceByTheTable) {
    // clang-format off
    const struct { const char* name; QVariantMap params; QString call; } rows[] = {
        {"tabJoin", {{"method", "tabJoin"}, {"params", R"({"sid":"1","subId":"2","asid":"3"})"}},
         "asyncJoin [1,2,3]"},
        {"showApplyChannel", {{"method", "showApplyChannel"}, {"params", 42}}, "showApplyChannel [42]"},
        {"tabJoin with malformed params", {{"method", "tabJoin"}, {"params", "{\"sid\":"}}, ""},
        {"tabJoin with an empty object", {{"method", "tabJoin"}, {"params", "{}"}}, ""},
        {"tabJoin with an array", {{"method", "tabJoin"}, {"params", "[1,2]"}}, ""},
        {"no params", {{"method", "tabJoin"}}, ""},
        {"no method", {{"params", 42}}, ""},
        {"another method", {{"method", "leave"}, {"params", 42}}, ""},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The recorded bus calls are cleared so each row sees only its own.
        gt::reset();
        // Only two rows reach the bus: tabJoin with a JSON object carrying sid, subId and asid,
        // sent as asyncJoin with those values in that order, and showApplyChannel with its number.
        // Malformed, empty or array params, a missing key or another method produce no call.
        information()->sendCommand(row.params);
        QStringList calls;
        for (const gt::BusCall& call : gt::busCalls()) {
            QStringList args;
            for (const QVariant& arg : call.args)
                args << arg.toString();
            // Every call must go to the IChannel interface of ChannelService.
            EXPECT_EQ(call.service + "/" + call.iface, "ChannelService/IChannel");
            calls << call.method + " [" + args.join(',') + "]";
        }
        EXPECT_EQ(calls.join(';'), row.call);
    }
}

// Only http and https addresses open, whatever their case, returning true with one recorded open;
// every other scheme, a drive path or an empty string returns false and opens nothing.
TEST_F(ChannelInformation, OnlyWebAddressesOpenInTheBrowser) {
    UrlRecorder browser;
    // clang-format off
    const struct { const char* url; bool opens; } rows[] = {
        {"https://www.lumo.example/a", true},
        {"http://www.lumo.example/b",  true},
        {"HTTPS://www.lumo.example/c", true},
        {"file:///etc/passwd",         false},
        {"lumo://pd-[sid=1]",          false},
        {"C:/Windows/calc.exe",        false},
        {"javascript:alert(1)",        false},
        {"",                           false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        browser.opened.clear();
        EXPECT_EQ(information()->openUrlNativeBroswer(row.url), row.opens);
        EXPECT_EQ(browser.opened.size(), row.opens ? 1 : 0);
    }
}

// The link is built from asid and subSid: asid 123 fills its sid field and subSid 456 its subid.
TEST_F(ChannelInformation, CopiesTheChannelsLink) {
    client.channel->asid = 123;
    client.channel->subSid = 456;
    EXPECT_TRUE(information()->copyChannelId());
    EXPECT_EQ(QApplication::clipboard()->text(), "lumo://pd-[sid=123&subid=456]");
}

// ---- Windows at a place ----

class WindowsAtAPlace : public InformationTest {
protected:
    // The frame sits at (100, 200), sized 800 by 600; the kept sub-windows at 5 and 6 are the
    // chooser and the video. The window heights of 50, 120 and 70 and the cursor at (1000, 700)
    // feed the positions expected below.
    WindowsAtAPlace() {
        gt::setFrameGeometry(&frame, QRect(100, 200, 800, 600));
        entry.channelWindow->frame = &frame;
        entry.channelWindow->keptSubWindows[5] = &chooser;
        entry.channelWindow->keptSubWindows[6] = &video;
        services.addonBox->appCenter = &appCenter;
        chooser.resize(300, 50);
        video.resize(200, 120);
        appCenter.resize(400, 70);
        win32::testing::setCursorPos(1000, 700);
    }
    GexFrameWindow frame;
    GexFrameWindow chooser;
    GexFrameWindow video;
    GexFrameWindow appCenter;
};

// For the chooser at a place: x = frame left + 10, y = frame top + 20 − height 50. A zero second
// argument puts it above the cursor instead: (1000, 700 − 50 − 20) = (1000, 630). The app centre's
// right edge lies at left + 500, so x = left + 500 − 400. The video is centred on x = left + 300
// (half of 200 is 100), and y = top + 40 − 10.
TEST_F(WindowsAtAPlace, OpenAtTheGivenPlaceOrAboveTheCursor) {
    const QRect f = frame.realFrameGeometry();
    // clang-format off
    const struct {
        const char* name;
        std::function<void(LumoChannelInformation*)> open;
        GexFrameWindow* window;
        QPoint at;
    } rows[] = {
        {"template chooser at a place", [](auto* i) { i->changeTemplate(10, 20, 30, 40); }, &chooser,
         {f.left() + 10, f.top() + 20 - 50}},
        {"template chooser without one", [](auto* i) { i->changeTemplate(10, 0, 30, 40); }, &chooser,
         {1000, 700 - 50 - 20}},
        {"app centre at a place", [](auto* i) { i->popAppCenter(10, 20, 500, 40); }, &appCenter,
         {f.left() + 500 - 400, f.top() + 20 - 70}},
        {"app centre without one", [](auto* i) { i->popAppCenter(0, 0, 0, 0); }, &appCenter,
         {1000, 700 - 70 - 20}},
        {"video", [](auto* i) { i->onOpenVideo(300, 40); }, &video,
         {f.left() + 300 - 100, f.top() + 40 - 10}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.window->hide();
        row.open(information());
        EXPECT_TRUE(row.window->isVisible());
        EXPECT_EQ(row.window->pos(), row.at);
    }
}

// Popping twice keeps the window visible, and one deactivation is then enough to hide it.
TEST_F(WindowsAtAPlace, TheAppCentreHidesWhenItLosesActivation) {
    information()->popAppCenter(0, 0, 0, 0);
    information()->popAppCenter(0, 0, 0, 0);
    ASSERT_TRUE(appCenter.isVisible());
    emit appCenter.deactivated();
    EXPECT_FALSE(appCenter.isVisible());
}

// With no kept windows and no app centre, the chooser and app centre log their absence; only those
// two log lines are checked.
TEST_F(WindowsAtAPlace, MissingWindowsAreLogged) {
    entry.channelWindow->keptSubWindows.clear();
    services.addonBox->appCenter = nullptr;
    information()->changeTemplate(1, 1, 1, 1);
    information()->popAppCenter(1, 1, 1, 1);
    information()->onOpenVideo(1, 1);
    EXPECT_TRUE(log.contains("subWin::ChangeTemplate == NULL"));
    EXPECT_TRUE(log.contains("subWin::popAppCenter == NULL"));
}

// ---- Logo facts ----

TEST_F(ChannelInformation, LogoFactsOfTheChannelAndOfItsTableRow) {
    // The kSid row's btType of 0 reads as a game guild, and its points above 32 bits arrive whole.
    client.channel->addSubChannel(kSid)
        .setByte(L"btType", 0)
        .setBool(L"bMedalVioletGolenSession", true)
        .setUInt64(L"dw64JiFen", 5000000000ull)
        .setUInt32(L"dwGuildLogo", 3)
        .setString(L"strGuildLogoUrl", L"https://img.lumo.example/logo.png")
        .setBool(L"bIsLimit", false);
    QSignalSpy logo(information(), &LumoChannelInformation::channelLogoInfoChanged);
    QSignalSpy medals(information(), &LumoChannelInformation::medalInfoChanged);
    information()->requestChannelLogoInfo();
    ASSERT_EQ(logo.size(), 1);
    const QVariantMap facts = logo[0][0].toMap();
    EXPECT_EQ(facts.value("bGameGuild"), true);
    EXPECT_EQ(facts.value("bMedalVioletGuild"), true);
    EXPECT_EQ(facts.value("channelJifen").toULongLong(), 5000000000ull);
    EXPECT_EQ(facts.value("logoIndex").toUInt(), 3u);
    EXPECT_EQ(facts.value("logoUrl"), "https://img.lumo.example/logo.png");
    EXPECT_EQ(facts.value("bLimit"), false);

    auto rows = ct::make<ct::PropBagList>();
    rows->add().setUInt32(L"dwSid", 4242);
    // Kind 2 with only another channel's row, and kind 1 with any row, emit nothing; kind 2 with a
    // row for kSid emits the logo facts again along with one medal update.
    client.channel->channelInfoChanged()(2, rows.get(), nullptr);
    client.channel->channelInfoChanged()(1, rows.get(), nullptr);
    EXPECT_EQ(logo.size(), 1) << "another channel's row, and another kind";
    rows->add().setUInt32(L"dwSid", kSid);
    client.channel->channelInfoChanged()(2, rows.get(), nullptr);
    EXPECT_EQ(logo.size(), 2);
    EXPECT_EQ(medals.size(), 1) << "the local medal is updated first";
}

// ---- Debugging ----

TEST_F(ChannelInformation, DebugInfoOnlyFromTheNumberedVersions) {
    // The module's file name is pointed into a temporary folder that holds the file "~3f2a9c" and
    // the folder "~folder".
    QTemporaryDir folder;
    static int anchor;
    const HMODULE module = win32::testing::moduleOf(&anchor);
    RoomwebApp::setModuleHandle(module);
    win32::testing::overrideModuleFileName(module,
                                           (folder.path() + "/libroomweb.so").toStdString());
    QFile marked(folder.path() + "/~3f2a9c");
    ASSERT_TRUE(marked.open(QIODevice::WriteOnly));
    QDir(folder.path()).mkdir("~folder");
    ct::setRootInterface("IKZComponentMiscInfo_UUID", client.component.get());

    // Version 1999 gives only zeros for version and port; 2100000000 gives the version, the app's
    // debug port, a text ending in the process id, and the file's name as md5, while the folder is
    // passed over.
    client.component->version = 1999;
    EXPECT_EQ(information()->queryDebugInfo(), (QVariantMap{{"version", 0}, {"port", 0}}));

    client.component->version = 2100000000;
    const QVariantMap answer = information()->queryDebugInfo();
    EXPECT_EQ(answer.value("version").toLongLong(), 2100000000);
    EXPECT_EQ(answer.value("port").toInt(), app()->debugPort());
    EXPECT_EQ(answer.value("info").toString(),
              QString::fromUtf8("频道独立, pid:") + QString::number(GetCurrentProcessId()));
    EXPECT_EQ(answer.value("md5"), "~3f2a9c") << "files only";
    // The module handle is cleared so that later tests do not see this one.
    RoomwebApp::setModuleHandle(nullptr);
}

}  // namespace
