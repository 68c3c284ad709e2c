/*
 * Checks how LumoCefBrowserCreator starts CEF in the browser process and in sub-processes. It
 * checks the exact command-line arguments, app options, crash-report setup, usage reports, DPI
 * awareness and proxy choice, read back from the test doubles of the core, crash and win32
 * libraries. PageEventOwner stands in for the client app, so page signals can be seen reaching
 * slots found by name. The BrowserWindows fixture goes through a real RoomwebApp: each browser the
 * core reports as created gets a window object that is published on the main node, and is
 * unregistered and freed when the browser closes or the app goes.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "crashreport/testing.h"
#include "kzutility/testing.h"
#include "lumocefcore/coreapp.h"
#include "lumocefutils/testing.h"
#include "lumocefv8bind2/v8bindapp.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/pages/cefapiwindow.h"
#include "tests/support/appfixture.h"
#include "win32/testing.h"

namespace ct = crashreport::testing;
namespace ft = farobject::testing;
namespace lt = lumocefcore::testing;

// An owner with the page-event handlers of the client process's app.
class PageEventOwner : public QObject {
    Q_OBJECT
public:
    QStringList seen;
public slots:
    // Slot names and signatures mirror the signals of the core's signal object; the creator
    // connects them only when the owner declares them.
    void on_onBeforeBrowse(int id, qint64, const QString& url, bool, bool) {
        seen << QStringLiteral("beforeBrowse %1 %2").arg(id).arg(url);
    }
    void on_onCertificateError(int id, qint64, int, const QString&) {
        seen << QStringLiteral("certificateError %1").arg(id);
    }
    void on_onLoadError(int id, qint64, int, const QString&, const QString&) {
        seen << QStringLiteral("loadError %1").arg(id);
    }
    void on_onLoadStart(int id, qint64, int, const QString&) {
        seen << QStringLiteral("loadStart %1").arg(id);
    }
    void on_onLoadEnd(int id, qint64, int status, const QString&) {
        seen << QStringLiteral("loadEnd %1 %2").arg(id).arg(status);
    }
};

namespace {

const auto kModule = reinterpret_cast<HMODULE>(uintptr_t(0x7200));
const auto kMainFrame = reinterpret_cast<HMODULE>(uintptr_t(0x7300));
// The 131330 version folder in this path is what the user agent and the quarn2_ver report field
// read back as.
constexpr char kModulePath[] = "C:\\L\\com.lumo.quarn2\\131330\\roomweb.dll";

QString pidArg() {
    return QStringLiteral("-browserpid %1").arg(GetCurrentProcessId());
}

void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BrowserCreator : public AppTest {
protected:
    BrowserCreator() {
        // The crash-report library is the one built beside this program.
        qputenv("APPLICATION_ROOT_PATH", QCoreApplication::applicationDirPath().toUtf8());
        // uid 7 shows up as -myuid 7, in the user agent, in the crash-switch calls and in the
        // report fields.
        client.auth->uid = 7;
        LumoCefBrowserCreator::setModuleHandle(kModule);
        win32::testing::overrideModuleFileName(kModule, kModulePath);
        kzutility::testing::setCachePath(L"/var/cache/lumo");
        // The owner is the creator's parent, so the creator is freed with the fixture.
        creator = new LumoCefBrowserCreator(&owner);
    }
    ~BrowserCreator() override {
        LumoCefBrowserCreator::setModuleHandle(nullptr);
        // PROXY is cleared so a value set by one test cannot change the proxy choice in the next.
        qunsetenv("PROXY");
    }

    LumoCefAppOptions options() const {
        LumoCefAppOptions o;
        // initOptions returns false until the core's init has run, so this also checks that
        // start-up reached init.
        EXPECT_TRUE(lt::initOptions(&o)) << "init was called";
        return o;
    }

    PageEventOwner owner;
    LumoCefBrowserCreator* creator = nullptr;
};

TEST_F(BrowserCreator, BrowserProcessStartsWithTheExactSubProcessArguments) {
    win32::testing::setCommandLine(L"client.exe -component \"com.lumo.quarn2\" --debugport=9222");
    qputenv("PROXY", "DIRECT");
    lumocefutils::testing::setProxy(QStringLiteral("proxy.example:8080"));

    // In the browser process initCef returns -1, unlike the sub-process exit code seen in the
    // renderer case.
    EXPECT_EQ(creator->initCef(), -1);

    // The expected order is exact. The module path comes first, then an empty argument, then the
    // forwarded -component. After that come the node flag, uid and pid, and lastly the forwarded
    // --debugport.
    EXPECT_EQ(lt::cmdArgs(),
              (QStringList{QStringLiteral("-extl \"%1\"").arg(kModulePath), "",
                           "-component \"com.lumo.quarn2\"", "--cefchannel_node=false", "-myuid 7",
                           pidArg(), "--debugport=9222"}));
    const LumoCefAppOptions o = options();
    EXPECT_EQ(o.enabled, 1);
    EXPECT_EQ(o.userAgent, "Roomweb/131330 UID/7");
    // The cache path is the configured cache path with ".cache2" appended.
    EXPECT_EQ(o.cachePath, "/var/cache/lumo.cache2");
    EXPECT_EQ(o.proxyServer, "DIRECT") << "PROXY=DIRECT wins over the client's proxy";
    EXPECT_EQ(o.subProcessPath, "") << "outside the client process";
    EXPECT_EQ(o.reserved, -1);
    EXPECT_FALSE(o.disableGpu);
    EXPECT_EQ(o.imId, 0u);

    EXPECT_EQ(ct::calls(),
              (QStringList{"InitBugReport(quarn2,2.1.2.0,quarn2)", "SetShowReportUI(1)",
                           "SetCrashCallBack", "SetCustomProperty(ProcessType,)"}));
    const QStringList crash = lt::crashCalls();
    EXPECT_TRUE(crash.contains("CrashSharedMemMgr(LumoCefBrowserCreator)::init"));
    EXPECT_TRUE(crash.contains("readConfigForSwitch(quarn2_disable_font_proxy,7)"));
    EXPECT_TRUE(
        crash.contains("disableGPUByDllCrash(quarn2_check_gpu_crash,LumoCefBrowserCreator,7)"));

    const QStringList calls = lt::coreCalls();
    EXPECT_TRUE(calls.contains("LumoCefDiagnosis::setUid(7)"));
    EXPECT_TRUE(calls.contains("initUrlResourceFetcher(root)"));
    EXPECT_FALSE(calls.contains("enableOsr"));
    // The message-loop function has to be set before init, so its call index must come first.
    EXPECT_LT(calls.indexOf("setMsgLoopFunc"), calls.indexOf("init"));
    EXPECT_NE(lt::messageLoopFunc(), nullptr);
    EXPECT_EQ(win32::testing::processDpiAwareness(), 0) << "unaware without high DPI";

    const auto sent = lt::sentReports();
    // Two reports are sent here: statis_obj 3 carries the CEF load time and statis_obj 4 the init
    // time. proc_type reads "roomweb-other" because this is not the client process.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].eventId, "40003097");
    EXPECT_EQ(sent[0].appKey, "ieaxab");
    EXPECT_EQ(sent[0].uid, 7u);
    EXPECT_EQ(sent[0].fields.value("statis_obj"), "3");
    EXPECT_EQ(sent[0].fields.value("proc_type"), "roomweb-other");
    EXPECT_EQ(sent[0].fields.value("quarn2_ver"), "131330");
    EXPECT_EQ(sent[0].fields.value("uid"), "7");
    EXPECT_TRUE(sent[0].fields.contains("cef_load_time_consume"));
    EXPECT_FALSE(sent[0].fields.contains("cef_init_time_consume"));
    EXPECT_EQ(sent[1].fields.value("statis_obj"), "4");
    EXPECT_TRUE(sent[1].fields.contains("cef_init_time_consume"));
    EXPECT_TRUE(
        log.contains("initbugreport name=quarn2, ver=2.1.2.0, initBugReport=1, cefProcessType="));
}

TEST_F(BrowserCreator, PageEventsReachAnOwnerThatHandlesThem) {
    win32::testing::setCommandLine(L"client.exe");
    creator->initCef();
    LumoCefSignalObject* events = LumoCefCoreApp::getInstance()->getSignalObject();
    emit events->onBeforeBrowse(3, 1, QStringLiteral("https://a/"), true, false);
    emit events->onCertificateError(3, 1, -200, QStringLiteral("https://a/"));
    emit events->onLoadError(3, 1, -105, QStringLiteral("x"), QStringLiteral("https://a/"));
    emit events->onLoadStart(3, 1, 0, QStringLiteral("https://a/"));
    emit events->onLoadEnd(3, 1, 200, QStringLiteral("https://a/"));
    EXPECT_EQ(owner.seen, (QStringList{"beforeBrowse 3 https://a/", "certificateError 3",
                                       "loadError 3", "loadStart 3", "loadEnd 3 200"}));

    // An owner without the handlers is left unconnected, without complaint.
    QObject plain;
    auto* other = new LumoCefBrowserCreator(&plain);
    EXPECT_EQ(other->initCef(), -1);
}

TEST_F(BrowserCreator, RendererSubProcessAppendsAndReportsNothing) {
    win32::testing::setCommandLine(L"lumowebrenderer.exe --type=renderer -myimid 5");
    lt::CrashControls controls;
    // The crash controls make the renderer record testCrashFile 3 and testShareMem false as custom
    // crash properties.
    controls.testCrashFile = 3;
    controls.testShareMem = false;
    lt::setCrashControls(controls);

    // A sub-process gets back its exit code, 0 here. It sends no reports and adds no command-line
    // arguments.
    EXPECT_EQ(creator->initCef(), 0) << "the sub-process's exit code";

    EXPECT_TRUE(lt::cmdArgs().isEmpty());
    EXPECT_TRUE(lt::sentReports().isEmpty());
    EXPECT_EQ(options().imId, 0u) << "no IM id in sub-processes";
    EXPECT_EQ(
        ct::calls(),
        (QStringList{"InitBugReport(quarn2_renderer,2.1.2.0,quarn2)", "SetShowReportUI(1)",
                     "SetCrashCallBack", "SetCustomProperty(ProcessType,_renderer)",
                     "SetCustomProperty(testCrashFile,3)", "SetCustomProperty(testShareMem,0)"}));
    EXPECT_TRUE(lt::crashCalls().contains("testCrashFile(LumoCefBrowserCreator,_renderer)"));
    // Renderers skip the shared-memory crash manager that the browser process sets up.
    EXPECT_FALSE(lt::crashCalls().contains("CrashSharedMemMgr(LumoCefBrowserCreator)::init"));
    EXPECT_TRUE(log.contains("testCrashFile: 3, testShareMem: false"));
}

TEST_F(BrowserCreator, OsrHostHighDpiFontSwitchAndImId) {
    win32::testing::setCommandLine(L"vuzuviveduze.exe -hdpi -myimid 5");
    lt::CrashControls controls;
    controls.configSwitch = true;
    controls.disableGpu = true;
    lt::setCrashControls(controls);
    creator->setOsrHost(true);

    creator->initCef();

    EXPECT_EQ(lt::cmdArgs(),
              (QStringList{"-myimid 5", QStringLiteral("-extl \"%1\"").arg(kModulePath), "-hdpi",
                           "-component \"\"", "--cefchannel_node=true", "--lumo-disable-font-proxy",
                           "-myuid 7", pidArg()}));
    EXPECT_TRUE(lt::coreCalls().contains("enableOsr"));
    EXPECT_TRUE(log.contains("disable font proxy by center config"));
    EXPECT_EQ(options().imId, 5u);
    EXPECT_TRUE(options().disableGpu);
    // -hdpi makes the process per-monitor DPI aware; without it the process stays unaware (0).
    EXPECT_EQ(win32::testing::processDpiAwareness(), 2) << "per-monitor aware";
}

TEST_F(BrowserCreator, ProxyFromTheEnvironmentOrTheClient) {
    win32::testing::setCommandLine(L"client.exe");
    struct Case {
        const char* env;  // null: unset
        const char* client;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {nullptr, "socks5://p:1080", "socks5://p:1080"},
        {"DIRECT", "socks5://p:1080", "DIRECT"},
        {"direct", "socks5://p:1080", "socks5://p:1080"},
        {"http://other", "", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "PROXY " << (c.env ? c.env : "unset"));
        if (c.env)
            qputenv("PROXY", c.env);
        else
            qunsetenv("PROXY");
        lumocefutils::testing::setProxy(QString::fromUtf8(c.client));
        creator->initCef();
        EXPECT_EQ(options().proxyServer.toStdString(), c.expected);
    }
    EXPECT_TRUE(log.contains("proxyServer=socks5://p:1080"));
}

TEST_F(BrowserCreator, SubProcessProgramBesideTheMainFrameLibrary) {
    win32::testing::setCommandLine(L"client.exe");
    QTemporaryDir dir;
    // The alias makes the main-frame library's module resolve to the temporary folder, where the
    // sub-process program is looked for.
    win32::testing::addModuleAlias("lumomainframe.dll", kMainFrame);
    win32::testing::overrideModuleFileName(kMainFrame,
                                           (dir.path() + "/lumomainframe.dll").toStdString());
    creator->initCef();
    EXPECT_EQ(options().subProcessPath, dir.path() + "/vuzuviveduze.exe");

    QFile renderer(dir.path() + "/lumowebrenderer.exe");
    ASSERT_TRUE(renderer.open(QIODevice::WriteOnly));
    renderer.close();
    creator->initCef();
    // Once lumowebrenderer.exe exists beside the main-frame library it is preferred over
    // vuzuviveduze.exe.
    EXPECT_EQ(options().subProcessPath, dir.path() + "/lumowebrenderer.exe");
}

TEST_F(BrowserCreator, WithoutTheDpiExportNothingIsSet) {
    win32::testing::setCommandLine(L"client.exe -hdpi");
    win32::testing::hideExport("SetProcessDpiAwareness", true);
    creator->initCef();
    // Without the DPI export the awareness stays at the double's unset value, -1, and init still
    // runs.
    EXPECT_EQ(win32::testing::processDpiAwareness(), -1);
    EXPECT_TRUE(lt::initOptions(nullptr)) << "start-up goes on";
}

TEST_F(BrowserCreator, RunStopsCefAfterTheBrowserProcessLoop) {
    win32::testing::setCommandLine(L"client.exe");
    // The posted quit ends the browser-process message loop started by run, so run can return. Its
    // last two core calls are quit and then uninit.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    EXPECT_EQ(creator->run(), -1);
    const QStringList calls = lt::coreCalls();
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{"quit", "uninit"}));

    lt::reset();
    win32::testing::setCommandLine(L"lumowebrenderer.exe --type=gpu-process");
    // A sub-process never enters the loop, so no quit is sent.
    EXPECT_EQ(creator->run(), 0) << "a sub-process returns at once";
    EXPECT_FALSE(lt::coreCalls().contains("quit"));
}

TEST_F(BrowserCreator, CrashCallbackSuppressesRepeatedCrashes) {
    win32::testing::setCommandLine(L"lumowebrenderer.exe --type=renderer");
    creator->initCef();
    struct Case {
        const char* name;
        bool inFile;
        bool inSharedMem;
        int reported;
    };
    // clang-format off
    const Case cases[] = {
        {"a first crash is reported",          false, false, 1},
        {"one noted in the file is not",       true,  false, 0},
        {"one noted in shared memory is not",  false, true,  0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lt::reset();
        lt::CrashControls controls;
        controls.preCrashInFile = c.inFile;
        controls.preCrashInSharedMem = c.inSharedMem;
        lt::setCrashControls(controls);
        EXPECT_EQ(ct::crash("frame0", 6), c.reported);
        const QStringList calls = lt::crashCalls();
        // Each crash is checked three times, in order: against the crash file, against shared
        // memory, and for a GPU library crash.
        ASSERT_EQ(calls.size(), 3);
        EXPECT_TRUE(calls[0].startsWith("matchPreCrashInFile(LumoCefBrowserCreator,_renderer,"));
        EXPECT_TRUE(calls[0].endsWith(",frame0,60)"));
        EXPECT_TRUE(calls[1].startsWith("matchPreCrash(_renderer,"));
        EXPECT_TRUE(calls[2].startsWith("checkGPUDllCrash(LumoCefBrowserCreator,frame0,"));
    }
    EXPECT_TRUE(log.contains("CrashCallBack: 0"));

    // A stack longer than the callback's buffer is cut, not overrun.
    lt::reset();
    // A 10000-character stack reaches the file check cut to its first 4095 characters.
    const QByteArray longStack(10000, 'f');
    EXPECT_EQ(ct::crash(longStack.constData(), longStack.size()), 1);
    ASSERT_FALSE(lt::crashCalls().isEmpty());
    EXPECT_TRUE(lt::crashCalls().first().endsWith(QString(4095, 'f') + ",60)"));

    // The browser process has no shared-memory test.
    win32::testing::setCommandLine(L"client.exe");
    creator->initCef();
    lt::reset();
    EXPECT_EQ(ct::crash("x", 1), 1);
    EXPECT_EQ(lt::crashCalls().size(), 2);
}

// Browsers of the client process: window objects are published on the app's main node.
class BrowserWindows : public BrowserCreator {
protected:
    BrowserWindows() {
        // The entry's storage lies beside the cache, in a folder of the test's own.
        kzutility::testing::setCachePath(cacheDir.filePath("cache").toStdWString());
        EXPECT_TRUE(makeApp()->init(false));
        // The creator comes from the app, so its window objects are published on the app's main
        // node.
        appCreator = makeApp()->browserCreator();
    }
    LumoCefBrowserCreator* appCreator = nullptr;
    LumoCefV8BindApp2* binding = LumoCefV8BindApp2::getInstance();
};

TEST_F(BrowserWindows, WindowIsBoundNamedPublishedAndFreedInOrder) {
    auto browser = appCreator->createBrowser(QStringLiteral("https://a/"), BrowserWindowOptions());
    EXPECT_EQ(browser->url(), "https://a/");
    browser->setProperty("RoomwebWebTermFlag", 1);
    const int id = browser->cefId();
    // Window objects are made only when the core reports the browser as created, not when
    // createBrowser returns.
    lt::reportBrowserCreated(id);

    QPointer<QObject> window = binding->getWindowObject(id);
    ASSERT_TRUE(window);
    // The name combines the CEF browser id and this process id, e.g. id 3 in process 1200 gives
    // CefWindow-cefid-3-1200.
    const QString name = QStringLiteral("CefWindow-cefid-%1-%2").arg(id).arg(GetCurrentProcessId());
    EXPECT_EQ(window->objectName(), name);
    EXPECT_EQ(window->property("RoomwebWebTermFlag").toInt(), 1);
    EXPECT_EQ(qobject_cast<CefApi::Window*>(window.data())->browser(), browser.data());
    EXPECT_TRUE(ft::events().contains("register lumocefmain " + name));
    EXPECT_TRUE(log.contains(("register window: " + name).toStdString()));

    QStringList order;
    ft::setEventSink([&](const QString& e) { order << e; });
    QObject::connect(window, &QObject::destroyed, [&] { order << QStringLiteral("destroyed"); });
    lt::reportBrowserClosed(id);
    // The window is freed by deferred delete, so posted deletes must run before its destruction
    // can be seen. It is unregistered from lumocefmain before it is destroyed.
    runDeferredDeletes();
    ft::setEventSink(nullptr);
    EXPECT_EQ(order, (QStringList{"unregister lumocefmain " + name, "destroyed"}));
    EXPECT_EQ(binding->getWindowObject(id), nullptr);
    EXPECT_FALSE(window);
}

TEST_F(BrowserWindows, WebTermFlagOnlyWhenItIsOne) {
    auto browser = appCreator->createBrowser(QStringLiteral("https://a/"), BrowserWindowOptions());
    browser->setProperty("RoomwebWebTermFlag", 2);
    lt::reportBrowserCreated(browser->cefId());
    QObject* window = binding->getWindowObject(browser->cefId());
    ASSERT_NE(window, nullptr);
    // Only the value 1 is copied to the window; 2 leaves the property unset.
    EXPECT_FALSE(window->property("RoomwebWebTermFlag").isValid());
}

TEST_F(BrowserWindows, OsrHostModeWindowHasNoBindingKeepsItsOwnNameAndIsStillFreed) {
    BrowserWindowOptions options;
    options.osrHostMode = true;
    // An OSR-host browser's window gets no binding and keeps its default name. It is still found
    // as the newest object on the main node.
    auto browser = appCreator->createPopupBrowser(QStringLiteral("https://b/"), options);
    const int id = browser->cefId();
    lt::reportBrowserCreated(id);
    EXPECT_EQ(binding->getWindowObject(id), nullptr);
    ft::NodeInfo main;
    ASSERT_TRUE(ft::findNode("lumocefmain", &main));
    ASSERT_FALSE(main.objects.isEmpty());
    QPointer<QObject> window = main.objects.last();
    ASSERT_TRUE(qobject_cast<CefApi::Window*>(window.data()));
    EXPECT_EQ(window->objectName(), "CefWindow") << "not named for the binding";

    lt::reportBrowserClosed(id);
    runDeferredDeletes();
    EXPECT_FALSE(window) << "freed although the binding never held it";
    ASSERT_TRUE(ft::findNode("lumocefmain", &main));
    // A null entry would mean the node still listed a freed window.
    EXPECT_FALSE(main.objects.contains(nullptr)) << "unregistered before it went";
}

TEST_F(BrowserWindows, RepeatedCreateConnectsOnceAndUnknownIdsAreSkipped) {
    auto first = appCreator->createBrowser(QStringLiteral("https://a/"), BrowserWindowOptions());
    auto second =
        appCreator->createPopupBrowser(QStringLiteral("https://b/"), BrowserWindowOptions());
    kzbase::testing::clearLog();
    lt::reportBrowserCreated(second->cefId());
    EXPECT_EQ(
        log.find(QStringLiteral(", cefBrowserId:%1").arg(second->cefId()).toStdString()).size(),
        1u);

    lt::reportBrowserCreated(987654);
    // An id the creator never made is logged and skipped. Closing it finds nothing held, and
    // nothing happens.
    EXPECT_TRUE(log.contains("cefBrowserId:987654, no such browser"));
    lt::reportBrowserClosed(987654);  // nothing held: nothing happens

    // A browser announced twice keeps one window.
    const int events = ft::events().size();
    lt::reportBrowserCreated(first->cefId());
    QPointer<QObject> old = binding->getWindowObject(first->cefId());
    lt::reportBrowserCreated(first->cefId());
    runDeferredDeletes();
    EXPECT_FALSE(old);
    EXPECT_NE(binding->getWindowObject(first->cefId()), nullptr);
    // A second created report for the same browser replaces the window: the old one is
    // unregistered and freed, and a new one is registered.
    EXPECT_EQ(ft::events().size(), events + 3) << "register, unregister, register";
}

TEST_F(BrowserWindows, WindowsLeftAtTeardownGoWithTheApp) {
    auto browser = appCreator->createBrowser(QStringLiteral("https://a/"), BrowserWindowOptions());
    lt::reportBrowserCreated(browser->cefId());
    QPointer<QObject> window = binding->getWindowObject(browser->cefId());
    ASSERT_TRUE(window);
    // Destroying the app frees windows still open and clears them from the binding.
    RoomwebApp::destroy();
    EXPECT_FALSE(window);
    EXPECT_EQ(binding->getWindowObject(browser->cefId()), nullptr);
}

}  // namespace

#include "browsercreator_tests.moc"
