/*
 * Runs RoomwebApp start-up and teardown against the fixture's fake client bus, far-object node
 * registry and core-call log. The helpers turn bus subscriptions, a node's objects and the
 * thread's pending single shots into plain lists that the expectations compare. The cases cover
 * init's retry, repeat calls and preload path, and the settings made at construction. They also
 * cover teardown order, channel join and leave, the config-driven monitor mutex, and how
 * jsPackageDir picks a script package folder.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <vector>

#include "kzutility/testing.h"
#include "roomweb/host/remoteobjectnodes.h"
#include "roomweb/pages/lumoroot.h"
#include "tests/support/appfixture.h"

namespace ct = client::testing;
namespace ft = farobject::testing;

namespace {

// The app's own subscriptions (the root's page services subscribe too).
QStringList subscribedEvents(const ct::Client& client, const QObject* receiver) {
    QStringList out;
    // Receivers other than the app are filtered out, so only the four subscriptions the app makes
    // itself are counted.
    for (const auto& s : client.debus->subscriptions) {
        if (s.receiver == receiver)
            out << QString::fromStdString(s.service + " " + s.event + " -> " + s.slot);
    }
    return out;
}

QStringList objectNames(const QList<QObject*>& objects) {
    QStringList out;
    for (QObject* o : objects)
        out << (o ? o->objectName() : QStringLiteral("<gone>"));
    return out;
}

// The types of the single shots of `interval` pending on this thread: QTimer::singleShot
// keeps each in an object of the thread's event dispatcher.
std::vector<Qt::TimerType> pendingSingleShots(int interval) {
    std::vector<Qt::TimerType> types;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (QObject* shot : dispatcher->children()) {
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             dispatcher->registeredTimers(shot)) {
            // Only timers with the exact interval are kept, so a test can count the single shots
            // it cares about without seeing unrelated timers.
            if (timer.interval == interval)
                types.push_back(timer.timerType);
        }
    }
    return types;
}

using AppInit = AppTest;

TEST_F(AppInit, WithoutComponentRootFailsAndRetriesLater) {
    // With the component-root export hidden, init fails and leaves nothing behind: no
    // subscriptions and no main node. A later init with the export restored succeeds and
    // subscribes normally.
    win32::testing::hideExport("getComRoot", true);
    EXPECT_FALSE(app()->init(false));
    EXPECT_TRUE(client.debus->subscriptions.empty());
    EXPECT_FALSE(ft::findNode("lumocefmain", nullptr));
    win32::testing::hideExport("getComRoot", false);
    EXPECT_TRUE(app()->init(false));
    EXPECT_EQ(subscribedEvents(client, app()).size(), 4);
}

TEST_F(AppInit, SubscribesMakesNodesAndEntersOnce) {
    RoomwebApp* app = this->app();
    ASSERT_TRUE(app->init(false));
    EXPECT_EQ(subscribedEvents(client, app),
              (QStringList{"ChannelService channelBeenJoined -> on_channelJoined",
                           "ChannelService channelBeenLeft -> on_channelLeft",
                           "ChannelService channelTemplateChanged -> on_channelTemplateChanged",
                           "ChannelService openBrowserWindow -> on_openBrowserWindow"}));
    ft::NodeInfo main;
    ASSERT_TRUE(ft::findNode("lumocefmain", &main));
    EXPECT_EQ(main.transport, "alpc");
    ft::NodeInfo entry;
    ASSERT_TRUE(ft::findNode("roomweb", &entry));
    EXPECT_EQ(objectNames(entry.objects), (QStringList{"Lumo", "lumoLocalStorage", "LumoHardware",
                                                       "LumoSoftware", "remoteowindowservice"}));
    ASSERT_NE(app->remoteWindowService(), nullptr);

    const auto notes = kzbase::testing::eventNotes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].function, "addEvent");
    EXPECT_EQ(notes[0].stream, "joinChannel");
    EXPECT_EQ(notes[0].event, "RoomwebApp::init");
    EXPECT_EQ(notes[1].function, "singleEvent");
    EXPECT_TRUE(log.contains("cefchannel service init, preload=false"));

    // The event count is taken before repeating init, so the comparison below shows that both a
    // plain and a preload repeat add no far-object events.
    const int events = ft::events().size();
    EXPECT_TRUE(app->init(false));
    EXPECT_TRUE(app->init(true));
    EXPECT_EQ(subscribedEvents(client, app).size(), 4);
    EXPECT_EQ(ft::events().size(), events) << "a second init changes nothing";
}

TEST_F(AppInit, PreloadStartsAHiddenPrefetchBrowserInsteadOfAnEntry) {
    // In preload mode no entry node is made; a hidden popup browser loads the prefetch page
    // instead.
    ASSERT_TRUE(app()->init(true));
    EXPECT_FALSE(ft::findNode("roomweb", nullptr));
    EXPECT_TRUE(lumocefcore::testing::coreCalls().contains(
        "createPopupBrowser(https://www.lumo.example/lumo_prefetch/index.html)"));
    EXPECT_TRUE(log.contains("create browser to init cef network"));
    // The prefetch page has its whole 15 s: the close never comes sooner.
    EXPECT_EQ(pendingSingleShots(15000), std::vector<Qt::TimerType>{Qt::PreciseTimer});
    app()->on_closeBrowserForNetwork();
    EXPECT_TRUE(log.contains("close browser for network"));
}

TEST_F(AppInit, ConstructionSetsTheWindowIdGeneratorAndDelegate) {
    // The auth uid is zeroed so the 77 seen in the generator call can only have come from the
    // -myuid argument.
    client.auth->uid = 0;
    win32::testing::setCommandLine(L"lumo.exe -myuid 77 --type=browser");
    app();
    QStringList calls = lumocefcore::testing::coreCalls();
    EXPECT_TRUE(calls.contains("setWinIdGeneratorModeAndParam(1,0,77)"))
        << calls.join(", ").toStdString();
    EXPECT_TRUE(calls.contains("setFileDailogDelegate(set)"));
    // After setOsr the generator is set again with its middle argument changed from 0 to 1; the
    // uid stays 77.
    app()->setOsr();
    EXPECT_TRUE(lumocefcore::testing::coreCalls().contains("setWinIdGeneratorModeAndParam(1,1,77)"))
        << "the host's mode is told again";
    EXPECT_TRUE(app()->isOsr());
    RoomwebApp::destroy();
    EXPECT_EQ(lumocefcore::testing::coreCalls().last(), "setFileDailogDelegate(null)")
        << "the core never keeps a freed delegate";
    EXPECT_TRUE(log.contains("~RoomwebApp"));
}

TEST_F(AppInit, OsrFromTheCommandLine) {
    EXPECT_FALSE(app()->isOsr());
    win32::testing::setCommandLine(L"vuzuviveduze.exe --osr=true");
    EXPECT_TRUE(app()->isOsr());
    // The switch is matched case-sensitively: --OSR=true leaves the app non-OSR.
    win32::testing::setCommandLine(L"vuzuviveduze.exe --OSR=true");
    EXPECT_FALSE(app()->isOsr());
}

TEST_F(AppInit, TeardownDeletesTheEntryNodeBeforeItsObjectsAndReleasesTheRoot) {
    ASSERT_TRUE(app()->init(false));
    QStringList order;
    // The sink and the destroyed connection record into one list, so the expected order shows that
    // the entry node goes first, then the root, then the main node.
    ft::setEventSink([&](const QString& e) { order << e; });
    QObject::connect(app()->root(), &QObject::destroyed,
                     [&] { order << QStringLiteral("root destroyed"); });
    const unsigned long before = ct::rootReferences();
    ASSERT_GT(before, 0u);
    RoomwebApp::destroy();
    ft::setEventSink(nullptr);
    EXPECT_EQ(order, (QStringList{"delete roomweb", "root destroyed", "delete lumocefmain"}));
    EXPECT_EQ(ct::rootReferences(), 0u) << "app and holder both let go of the root";
    EXPECT_FALSE(RoomwebApp::exists());
}

TEST_F(AppInit, EachEntryRebuildsItsObjectsAndNode) {
    RoomwebApp* app = this->app();
    ASSERT_TRUE(app->init(false));
    QPointer<LumoRoot> first = app->root();
    // Events are cleared first, so the list below starts with what initCefWeb itself did: it
    // deletes the old entry before creating the new one.
    ft::clearEvents();
    app->initCefWeb();
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(app->root(), nullptr);
    const QStringList events = ft::events();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first(), "delete roomweb");
    EXPECT_EQ(events.at(1), "create roomweb");
}

TEST_F(AppInit, LeavingTheChannelTearsTheEntryDownAndSignals) {
    RoomwebApp* app = this->app();
    ASSERT_TRUE(app->init(false));
    QSignalSpy left(app, &RoomwebApp::channelLeftSignal);
    // The app, the root's Tarrow connection and "Friend", the channel and the channel's
    // five objects that wait for the join hear it.
    EXPECT_EQ(client.debus->fire("ChannelService", "channelBeenJoined",
                                 {88001u, QString("Hall"), 520u, 3u, 1u, QString(), false, 2}),
              9);
    EXPECT_TRUE(app->isChannelJoined());
    // Leaving emits channelLeftSignal once and clears the joined flag, the root, the entry node
    // and local storage.
    client.debus->fire("ChannelService", "channelBeenLeft", {0, 88001u, 88002u});
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(app->isChannelJoined());
    EXPECT_EQ(app->root(), nullptr);
    EXPECT_FALSE(ft::findNode("roomweb", nullptr));
    EXPECT_EQ(app->localStorage(), nullptr);
}

struct SwitchCase {
    const char* value;
    bool created;
};

// clang-format off
const SwitchCase kSwitchCases[] = {
    {"0",   true},
    {"1",   false},
    {"7",   false},
    {"abc", true},
};
// clang-format on

// Each row starts an app of its own.
class MonitorSwitch : public AppTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(MonitorSwitch, MutexOnlyForZero) {
    const SwitchCase& c = GetParam();
    configCenter->ready = true;
    configCenter->values = {{"miscrosvr_invokedelay_monitory_switch", c.value}};
    ASSERT_TRUE(app()->init(false));
    EXPECT_EQ(app()->monitorSwitchMutex() != nullptr, c.created);
    // The mutex is opened by name from outside the app, so this checks that a named kernel object
    // really exists, not just the app's handle.
    HANDLE seen = OpenMutexW(SYNCHRONIZE, FALSE, L"miscrosvr_invokedelay_monitory_switch");
    EXPECT_EQ(seen != nullptr, c.created);
    if (seen)
        CloseHandle(seen);
}

INSTANTIATE_TEST_SUITE_P(Values, MonitorSwitch, ::testing::ValuesIn(kSwitchCases),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             return std::string(info.param.value);
                         });

TEST_F(AppInit, MonitorSwitchWaitsForTheConfigurationCentre) {
    // While the configuration centre is not ready, init makes no mutex. It is made when the ready
    // notification arrives, and a repeat notification keeps the first handle.
    configCenter->ready = false;
    ASSERT_TRUE(app()->init(false));
    EXPECT_EQ(app()->monitorSwitchMutex(), nullptr);
    configCenter->makeReady({{"miscrosvr_invokedelay_monitory_switch", "0"}});
    HANDLE first = app()->monitorSwitchMutex();
    EXPECT_NE(first, nullptr);
    app()->on_configReadyNotify({{"miscrosvr_invokedelay_monitory_switch", "0"}});
    EXPECT_EQ(app()->monitorSwitchMutex(), first) << "made once";
    EXPECT_EQ(app()->configValue("miscrosvr_invokedelay_monitory_switch"), "0");
    // A key the configuration never had reads back as an empty string.
    EXPECT_EQ(app()->configValue("missing"), "");
}

class JsPackageDirTest : public AppTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.isValid());
        kzutility::testing::setComstorePath(store.path().toStdWString());
        // The numbered feature folders give jsPackageDir several candidates. The "notanumber"
        // folder sits among them as a name that is not a version.
        for (const char* n : {"150000", "200000", "300000", "2100000005", "notanumber"})
            QDir(store.path()).mkpath(QStringLiteral("2052/com.lumo.gameglimmer/") + n);
        // The address of a local static lies inside this test binary, so moduleOf returns this
        // binary's handle for the overrides below.
        static int anchor;
        module = win32::testing::moduleOf(&anchor);
        RoomwebApp::setModuleHandle(module);
    }
    void TearDown() override {
        kzutility::testing::setComstorePath(L"");
        RoomwebApp::setModuleHandle(nullptr);
    }
    void installedIn(const QString& versionFolder) {
        // The module appears to live in a version folder under com.lumo.quarn2, which is where
        // jsPackageDir reads the installed version from.
        win32::testing::overrideModuleFileName(
            module,
            (store.path() + "/com.lumo.quarn2/" + versionFolder + "/libroomweb.so").toStdString());
    }
    QString package(const QString& feature, const QString& version) {
        const QString dir =
            store.path() + "/2052/com.lumo.gameglimmer/" + feature + "/cefjspkg/" + version;
        QDir().mkpath(dir);
        QFile f(dir + "/jspkg.rcc");
        // The file is left empty; the cases below show that its presence alone makes the folder
        // eligible.
        f.open(QIODevice::WriteOnly);
        return dir;
    }

    QTemporaryDir store;
    HMODULE module = nullptr;
};

TEST_F(JsPackageDirTest, TakesTheNewestGameFeatureOfTheSameGeneration) {
    // Installed version 131330 looks only in feature folder 300000 and otherwise falls back to
    // localjspkg beside the module. Installed version 2100000001 looks in feature folder
    // 2100000005.
    installedIn("131330");
    const QString local = store.path() + "/com.lumo.quarn2/131330/localjspkg";
    EXPECT_EQ(jsPackageDir(), local) << "no package in the chosen folder yet";
    package("200000", "131330");
    EXPECT_EQ(jsPackageDir(), local) << "only the newest folder (300000) is looked in";
    const QString chosen = package("300000", "131330");
    EXPECT_EQ(jsPackageDir(), chosen);

    installedIn("2100000001");
    EXPECT_EQ(jsPackageDir(), store.path() + "/com.lumo.quarn2/2100000001/localjspkg");
    EXPECT_EQ(jsPackageDir(), package("2100000005", "2100000001"));
}

TEST_F(JsPackageDirTest, OutsideTheComponentStoreTheLocalPackage) {
    // Outside the component store, the local package folder sits directly beside the module file.
    win32::testing::overrideModuleFileName(module, "/opt/lumo/libroomweb.so");
    EXPECT_EQ(jsPackageDir(), "/opt/lumo/localjspkg");
}

}  // namespace
