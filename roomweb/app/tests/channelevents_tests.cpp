/*
 * Tests drive a RoomwebApp through channel events on the EntryTest fixture: a command line with
 * -pdid picks the channel, enter() or initCefWeb() starts an entry, and the ct::fire helpers raise
 * joins, leaves and template changes on the client's debus. Each test then checks the app's state,
 * the main browser object, the log, sent reports and crash-reporter calls. Order matters in
 * several checks: a template change reloads only by comparison with the current template and
 * sub-channel, and leaving must tear the entry down before channelLeftSignal is emitted.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "farobject/testing.h"
#include "lumocefcore/reports.h"
#include "roomweb/desktop/systeminfo/hardwaredetect.h"
#include "roomweb/desktop/systeminfo/softwaredetect.h"
#include "roomweb/desktop/videoplayer/videoplayerserverprocess.h"
#include "roomweb/pages/lumoroot.h"
#include "tests/support/entryfixture.h"

namespace ct = client::testing;
namespace ft = farobject::testing;
namespace lt = lumocefcore::testing;

namespace {

const QString kTemplateBase = "https://template.lumo.example/template";

using ChannelEvents = EntryTest;

// One row of the reload table; a curTemplate of 0xFFFFFFFF means no template is set first, so the
// entry keeps its unknown value.
struct ReloadCase {
    const char* name;
    quint32 curTemplate;  // set up in sub-channel 100 before the change
    quint32 subsid;
    quint32 newTemplate;
    bool force;
    bool reload;
};

// The table shows these rules: forced changes reload, a change away from the unknown template does
// not, and a new id reloads. A move to another sub-channel reloads, except for templates 0 and
// 0x2000007.
TEST_F(ChannelEvents, TemplateChangesReloadByTheTable) {
    // clang-format off
    const ReloadCase cases[] = {
        {"first template of the entry", 0xFFFFFFFF, 100, 5, false, false},
        {"new template", 5, 100, 6, false, true},
        {"same template, same sub-channel", 5, 100, 5, false, false},
        {"same template forced", 5, 100, 5, true, true},
        {"plain page kept in another sub-channel", 0, 200, 0, false, false},
        {"plain page forced", 0, 200, 0, true, true},
        {"0x2000007 kept in another sub-channel", 0x2000007, 200, 0x2000007, false, false},
        {"other templates reload in another sub-channel", 7, 200, 7, false, true},
        {"plain page to a template", 0, 200, 9, false, true},
    };
    // clang-format on
    setCommandLine(L"lumo.exe -pdid 100");
    enter();
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts a new entry, so its starting template and main browser do not carry over
        // from the row before.
        app()->initCefWeb();
        if (c.curTemplate != 0xFFFFFFFF)
            app()->_handleTemplateChange(100, c.curTemplate);
        ASSERT_EQ(app()->curTemplateId(), c.curTemplate);
        const auto before = app()->mainBrowser();
        kzbase::testing::clearLog();
        app()->_handleTemplateChange(c.subsid, c.newTemplate, c.force);
        EXPECT_EQ(app()->mainBrowser() != before, c.reload);
        EXPECT_EQ(log.contains("doReload=true"), c.reload);
        EXPECT_EQ(app()->curSubSid(), c.subsid);
        EXPECT_EQ(app()->curTemplateId(), c.newTemplate);
        if (c.reload) {
            // The reloaded page is the plain channel page for template 0; otherwise it is the
            // template URL built from the -pdid channel 100 and the new sub-channel, e.g.
            // .../template/100/200.
            const QString page = c.newTemplate == 0
                                     ? kChannelPage
                                     : QStringLiteral("%1/100/%2").arg(kTemplateBase).arg(c.subsid);
            EXPECT_EQ(mainUrl(), page);
        }
    }
    kzbase::testing::clearLog();
    // The last row left template 9 in sub-channel 200, so repeating that change returns early, as
    // the log shows.
    app()->_handleTemplateChange(200, 9);
    EXPECT_TRUE(log.contains("_handleTemplateChange return"));
}

// The command line names the short number 888, so a template change that carries the real id
// 123456 moves the current sub-channel to it. The template stays 5, so no reload follows.
TEST_F(ChannelEvents, AnEntryByTheShortNumberTakesTheRealChannelIdWithoutReload) {
    client.channel->asid = 888;
    client.channel->sid = 123456;
    setCommandLine(L"lumo.exe -pdid 888");
    enter();
    app()->_handleTemplateChange(888, 5);
    const auto before = app()->mainBrowser();
    ct::fireTemplateChanged(*client.debus, 123456, 123456, 5, 5);
    EXPECT_TRUE(log.contains("detect join with asid, change m_curSubSid to subsid , asid =888"));
    EXPECT_EQ(app()->curSubSid(), 123456u);
    EXPECT_EQ(app()->mainBrowser(), before) << "the sub-channel change alone does not reload";
}

TEST_F(ChannelEvents, OnlyTheFirstJoinOfAnEntryCounts) {
    LumoCefPerformReport::getInstance()->setHasCommonInfo(true);
    enter();
    ct::fireChannelJoined(*client.debus, 5001, 520);
    EXPECT_TRUE(app()->isChannelJoined());
    EXPECT_EQ(app()->curSid(), 5001u);
    // A join with another channel id keeps the first id, yet the loop below still counts two join
    // reports with statis_obj 2, one for each join.
    ct::fireChannelJoined(*client.debus, 9999, 520);
    EXPECT_EQ(app()->curSid(), 5001u) << "a second join only logs and reports";
    int joins = 0;
    for (const auto& r : lt::sentReports()) {
        if (r.fields.value("statis_obj") == "2") {
            ++joins;
            EXPECT_EQ(r.fields.value("temp_id"), "7");
        }
    }
    EXPECT_EQ(joins, 2);
    bool noted = false;
    for (const auto& note : kzbase::testing::eventNotes())
        noted = noted || (note.event == "RoomwebApp::on_channelJoined" &&
                          note.extra == "{\"sid\":5001,\"tempid\":7}");
    EXPECT_TRUE(noted);
}

// The product name the crash reporter must receive, depending on whether the test module is taken
// as lumo.exe.
struct LeaveCase {
    const char* name;
    bool insideClient;
    std::string product;
};

// clang-format off
const LeaveCase kLeaveCases[] = {
    {"InTheClient", true,  "SetProductNameAndId(Lumo,Lumo)"},
    {"InTheHost",   false, "SetProductNameAndId(Lumo容器,VUZUVIVEDUZE)"},
};
// clang-format on

class LeavingTheChannel : public EntryTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTheChannel, TearsTheEntryDownInOrder) {
    const LeaveCase& c = GetParam();
    client.config->texts[L"ProductVersionForStat"] = L"9.8.7";
    // The static's address lies in this test module, so moduleOf names the module that the
    // lumo.exe alias is attached to.
    static int anchor;
    if (c.insideClient)
        win32::testing::addModuleAlias("lumo.exe", win32::testing::moduleOf(&anchor));
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    ct::fireChannelJoined(*client.debus, 5001, 520);
    // Each player singleton gets a handle to a fake process, so each has something to kill; this
    // gives the two kill entries expected below.
    for (VideoPlayerServerProcess* player : {VideoPlayerServerProcess::videoPlayerInstance(),
                                             VideoPlayerServerProcess::minireelsvcInstance()})
        player->setProcess(
            OpenProcess(PROCESS_ALL_ACCESS, FALSE, win32::testing::createFakeProcess()));

    QStringList order;
    QObject::connect(app()->mainBrowser().data(), &LumoCefBrowser::closed,
                     [&] { order << "browser closed"; });
    ft::setEventSink([&](const QString& e) { order << e; });
    QObject::connect(app()->root(), &QObject::destroyed, [&] { order << "root gone"; });
    kzbase::testing::setLogSink([&](const kzbase::testing::LogLine& line) {
        if (line.textUtf8() == "kill videoplayer")
            order << "kill";
    });
    // Records g_channelLefted at the moment the signal fires, which shows the flag is already set
    // when listeners hear of the leave.
    bool leftWhenSignalled = false;
    QObject::connect(app(), &RoomwebApp::channelLeftSignal, [&] {
        order << "left signal";
        leftWhenSignalled = g_channelLefted;
    });
    const quint32 cookie = app()->cookie();
    clearCrashCalls();

    ct::fireChannelLeft(*client.debus, 5001, 5001);
    // The sinks write to `order`, which goes before the app does.
    ft::setEventSink(nullptr);
    kzbase::testing::setLogSink(nullptr);
    // The expected teardown order: the browser closes, the roomweb farobject event fires, the root
    // object is destroyed, each player is killed, and only then comes the signal.
    EXPECT_EQ(order, (QStringList{"browser closed", "delete roomweb", "root gone", "kill", "kill",
                                  "left signal"}));
    EXPECT_TRUE(leftWhenSignalled);
    // After the leave the crash reporter is set back to the product and version, and the template
    // id and version are written as 0.
    EXPECT_EQ(crashCalls(), (std::vector<std::string>{c.product, "SetProductVer(9.8.7)",
                                                      "SetCustomProperty(template_id,0)",
                                                      "SetCustomProperty(template_version,0)"}));
    // The cookie advances by one per leave; AnAnswerOfAnEarlierEntryIsDropped shows that answers
    // carrying an older cookie are dropped.
    EXPECT_EQ(app()->cookie(), cookie + 1);
    EXPECT_FALSE(app()->isChannelJoined());
    EXPECT_EQ(app()->curSid(), 0u);
    EXPECT_EQ(app()->curTemplateId(), 0u);
    EXPECT_EQ(app()->localStorage(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingTheChannel, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ChannelEvents, LeavingStopsTheCollectorsWorkersAndTheNextHeartbeatStartsOne) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    ct::fireChannelJoined(*client.debus, 5001, 520);
    HardWareDetect::instance()->heartbeat();
    SoftwareDetect::instance()->heartbeat();
    // Each heartbeat starts its collector's worker thread, hence two running threads before the
    // leave.
    ASSERT_EQ(win32::testing::runningThreads(), 2);

    ct::fireChannelLeft(*client.debus, 5001, 5001);
    EXPECT_EQ(win32::testing::runningThreads(), 0) << "both joined with the entry";

    HardWareDetect::instance()->heartbeat();
    EXPECT_EQ(win32::testing::runningThreads(), 1);
    // Stopping the restarted collector leaves no worker running after the test.
    HardWareDetect::instance()->stop();
}

TEST_F(ChannelEvents, AfterALeaveTemplateChangesOnlyLogAndAQueuedChangeDoesNothing) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    // The change is queued before the leave and runs only at processEvents, after the entry is
    // gone, so it finds no entry.
    QMetaObject::invokeMethod(app(), "_handleTemplateChange", Qt::QueuedConnection,
                              Q_ARG(quint32, 5001), Q_ARG(quint32, 6), Q_ARG(bool, true));
    ct::fireChannelLeft(*client.debus, 5001, 5001);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.contains("_handleTemplateChange no entry"));
    ct::fireTemplateChanged(*client.debus, 5001, 5001, 6, 7);
    // After the leave the event is only logged: no browser is created and the template stays 0.
    EXPECT_TRUE(log.contains("cefchannel on_channelTemplateChanged"));
    EXPECT_FALSE(app()->hasMainBrowser());
    EXPECT_EQ(app()->curTemplateId(), 0u);
}

TEST_F(ChannelEvents, ASecondEntryAfterALeave) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    ct::fireChannelJoined(*client.debus, 5001, 520);
    ct::fireChannelLeft(*client.debus, 5001, 5001);
    const quint32 cookie = app()->cookie();
    setCommandLine(L"lumo.exe -pdid 6001");
    // A new entry after a leave clears g_channelLefted and advances the cookie again; here the
    // channel is 6001, taken from the new command line.
    app()->initCefWeb();
    EXPECT_FALSE(g_channelLefted);
    EXPECT_EQ(app()->cookie(), cookie + 1);
    EXPECT_FALSE(app()->isChannelJoined());
    EXPECT_EQ(mainUrl(), kTemplateBase + "/6001/6001");
    // The farobject node named roomweb must list the entry's objects in this order, with <gone>
    // marking any object already destroyed.
    ft::NodeInfo node;
    ASSERT_TRUE(ft::findNode("roomweb", &node));
    QStringList names;
    for (QObject* o : node.objects)
        names << (o ? o->objectName() : "<gone>");
    EXPECT_EQ(names, (QStringList{"Lumo", "lumoLocalStorage", "LumoHardware", "LumoSoftware",
                                  "remoteowindowservice"}));
    ct::fireChannelJoined(*client.debus, 6001, 520);
    EXPECT_TRUE(app()->isChannelJoined());
    ct::fireTemplateChanged(*client.debus, 6001, 6001, 0, 8);
    EXPECT_EQ(app()->curTemplateId(), 8u);
}

TEST_F(ChannelEvents, ALoadedTemplateWritesItsCrashPropertiesAndTheTaskIsReleasedOnce) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    // The component store reports version 42 for template 8, and the crash properties must show
    // that version.
    services.comStore->versions[8] = 42;
    ct::fireTemplateChanged(*client.debus, 5001, 5001, 0, 8);
    ct::fireTemplateChanged(*client.debus, 5001, 5002, 8, 8);
    clearCrashCalls();
    auto task = ct::make<ct::ComStoreTask>();
    const unsigned long refs = task->refCount();
    // Two changes to template 8 come before this call, yet load() must still return 1.
    EXPECT_EQ(
        services.comStore->templates->load("tpl", 8, ILumoTemplateSupport::Downloading, task.get()),
        1)
        << "one connection however many changes";
    EXPECT_EQ(
        services.comStore->templates->load("other", 9, ILumoTemplateSupport::Loaded, task.get()),
        1);
    // Neither the still-downloading template 8 nor the loaded template 9 may write crash
    // properties, even after queued calls run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(crashCalls().empty()) << "only the current template once loaded";
    services.comStore->templates->load("tpl", 8, ILumoTemplateSupport::Loaded, task.get());
    EXPECT_TRUE(crashCalls().empty()) << "written from a queued call";
    QCoreApplication::processEvents();
    EXPECT_EQ(crashCalls(), (std::vector<std::string>{"SetCustomProperty(template_id,8)",
                                                      "SetCustomProperty(template_version,42)"}));
    // The task's reference count is back at its starting value, so every reference taken during
    // the loads was released.
    EXPECT_EQ(task->refCount(), refs);

    // Once template 8 is no longer listed with a version, writing the crash info writes nothing.
    services.comStore->versions.erase(8);
    clearCrashCalls();
    app()->writeCrashTemplateInfo();
    EXPECT_TRUE(crashCalls().empty()) << "not installed";
}

TEST_F(ChannelEvents, ThePlainPageResetsTheTemplateCrashProperties) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    clearCrashCalls();
    app()->_handleTemplateChange(5001, 0);
    EXPECT_EQ(crashCalls(),
              (std::vector<std::string>{"SetCustomProperty(template_id,0)",
                                        "SetCustomProperty(template_version,2.1.2.0)"}));
}

}  // namespace
