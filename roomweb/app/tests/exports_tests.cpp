// The exports as the client reaches them: roomweb loaded by name and every export
// resolved by name. The program links neither roomweb nor the client library directly.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "client/testing.h"
#include "farobject/testing.h"
#include "gexfw/testing.h"
#include "gexfw/xmlui.h"
#include "kzbase/testing.h"
#include "kzutility/testing.h"
#include "lumocefcore/testing.h"
#include "roomweb/app/exports.h"
#include "tests/support/clientfixture.h"
#include "win32/testing.h"

namespace ct = client::testing;
namespace ft = farobject::testing;
namespace lt = lumocefcore::testing;

namespace {

// Goes through void (*)() so the FARPROC from GetProcAddress is cast only between function pointer
// types. A name the module does not export comes back as a null pointer.
template <typename Fn>
Fn resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Each test gets a client fixture for channel 88001 and user 50001. It loads roomweb.dll by name
// in SetUp and frees it in TearDown, unless the test already freed it and nulled the handle.
class Exports : public ClientTest {
protected:
    Exports() : ClientTest(ct::ClientBuilder().channel(88001).me(50001)) {
        // Members are built before the constructor body runs, so cacheDir exists here. The cache
        // folder inside it goes away with the temporary directory.
        kzutility::testing::setCachePath(cacheDir.filePath("cache").toStdWString());
    }
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body, but gtest still runs TearDown, and its
        // null check covers that case.
        roomweb = LoadLibraryW(L"roomweb.dll");
        ASSERT_NE(roomweb, nullptr);
        // decltype gives each pointer the exact type of the header's declaration. Nothing links
        // against roomweb, so every function is taken from the loaded module.
        initCef = resolve<decltype(&::initCef)>(roomweb, "initCef");
        preloadCef = resolve<decltype(&::preloadCef)>(roomweb, "preloadCef");
        initCefWeb = resolve<decltype(&::initCefWeb)>(roomweb, "initCefWeb");
        createCefWeb = resolve<decltype(&::createCefWeb)>(roomweb, "createCefWeb");
        closeCefWeb = resolve<decltype(&::closeCefWeb)>(roomweb, "closeCefWeb");
        isUsedCefWeb = resolve<decltype(&::isUsedCefWeb)>(roomweb, "isUsedCefWeb");
        flushStorage = resolve<decltype(&::flushStorage)>(roomweb, "flushStorage");
        setPerfomeMonitorInfo =
            resolve<decltype(&::setPerfomeMonitorInfo)>(roomweb, "setPerfomeMonitorInfo");
        uninitCef = resolve<decltype(&::uninitCef)>(roomweb, "uninitCef");
        run = resolve<decltype(&::Run)>(roomweb, "Run");
        initOsr = resolve<decltype(&::InitVuzuViveduzeOsr)>(roomweb, "InitVuzuViveduzeOsr");
    }
    void TearDown() override {
        if (roomweb)
            FreeLibrary(roomweb);
    }

    QTemporaryDir cacheDir;
    HMODULE roomweb = nullptr;
    decltype(&::initCef) initCef = nullptr;
    decltype(&::preloadCef) preloadCef = nullptr;
    decltype(&::initCefWeb) initCefWeb = nullptr;
    decltype(&::createCefWeb) createCefWeb = nullptr;
    decltype(&::closeCefWeb) closeCefWeb = nullptr;
    decltype(&::isUsedCefWeb) isUsedCefWeb = nullptr;
    decltype(&::flushStorage) flushStorage = nullptr;
    decltype(&::setPerfomeMonitorInfo) setPerfomeMonitorInfo = nullptr;
    decltype(&::uninitCef) uninitCef = nullptr;
    decltype(&::Run) run = nullptr;
    decltype(&::InitVuzuViveduzeOsr) initOsr = nullptr;
};

TEST_F(Exports, EveryExportIsThereUnderItsName) {
    for (const char* name : {"initCef", "preloadCef", "initCefWeb", "createCefWeb", "closeCefWeb",
                             "isUsedCefWeb", "flushStorage", "setPerfomeMonitorInfo", "uninitCef",
                             "Run", "InitVuzuViveduzeOsr", "DllMain"}) {
        EXPECT_NE(GetProcAddress(roomweb, name), nullptr) << name;
    }
}

// Only the exports, the performance record's members and its instance pointer leave the
// library; its own classes stay inside.
TEST_F(Exports, NothingElseIsExported) {
    // The first list must resolve and the second must not. Streaming each name into its
    // expectation makes a failure name the symbol.
    for (const char* name :
         {"_ZN4Perf11CPerfRecord11GetInstanceEv", "_ZZN4Perf11CPerfRecord11GetInstanceEvE7s_pImpl",
          "_ZN4Perf11CPerfRecordC1Ev"})
        EXPECT_NE(GetProcAddress(roomweb, name), nullptr) << name;
    for (const char* name : {"_ZN10RoomwebApp8instanceEv", "_ZN10RoomwebApp7currentEv",
                             "_ZN9LogRecordD1Ev", "_ZN4lumo19logStoppedExceptionEPKcS1_",
                             "_ZGVZN4Perf11CPerfRecord11GetInstanceEvE7s_pImpl"})
        EXPECT_EQ(GetProcAddress(roomweb, name), nullptr) << name;
}

// Freed right after SetUp's load, the library must leave no trace: no app log line from
// construction or destruction, no core call and no report.
TEST_F(Exports, LoadingAndUnloadingAloneMakesNoApp) {
    EXPECT_TRUE(FreeLibrary(roomweb));
    // Nulled so TearDown does not free the module a second time; every FreeLibrary below does the
    // same.
    roomweb = nullptr;
    EXPECT_FALSE(log.contains("RoomwebApp uid"));
    EXPECT_FALSE(log.contains("~RoomwebApp"));
    EXPECT_TRUE(lt::coreCalls().isEmpty());
    EXPECT_TRUE(lt::sentReports().isEmpty());
}

TEST_F(Exports, InitCefOpensTheModuleLogAndStartsTheFirstEntry) {
    // The first line has no log name yet and gives libroomweb.so as its module. The later service
    // init line is already written to lumocef.lg.
    ASSERT_TRUE(initCef());
    const auto first = log.lines().front();
    EXPECT_EQ(first.textUtf8(), "setModuleLogInstance lumocef.lg");
    EXPECT_EQ(first.logName, "") << "written before the module log is set";
    EXPECT_EQ(first.function, "initModuleLog");
    EXPECT_EQ(first.tag, "cefchannel");
    EXPECT_EQ(first.moduleName, "libroomweb.so");
    const auto later = log.find("cefchannel service init");
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].logName, "lumocef.lg");
    EXPECT_TRUE(ft::findNode("lumocefmain", nullptr));
    EXPECT_TRUE(ft::findNode("roomweb", nullptr));

    // The event count is taken before a second initCef and a preloadCef. It shows that neither
    // adds anything once the library is initialised.
    const int events = ft::events().size();
    EXPECT_TRUE(initCef()) << "a second call succeeds at once";
    EXPECT_TRUE(preloadCef());
    EXPECT_EQ(ft::events().size(), events);
    EXPECT_TRUE(isUsedCefWeb()) << "the first entry made the main browser";
    EXPECT_TRUE(flushStorage());
}

TEST_F(Exports, FlushStorageBeforeAnyEntryFails) {
    EXPECT_FALSE(flushStorage());
}

// Measured by events, core calls and closeCefWeb log lines, the two calls change nothing. The main
// browser that initCef made is still in use.
TEST_F(Exports, CreateAndCloseChangeNothing) {
    ASSERT_TRUE(initCef());
    const int events = ft::events().size();
    const int calls = lt::coreCalls().size();
    const size_t closes = log.find("closeCefWeb").size();
    createCefWeb();
    closeCefWeb();
    EXPECT_EQ(ft::events().size(), events);
    EXPECT_EQ(lt::coreCalls().size(), calls);
    EXPECT_EQ(log.find("closeCefWeb").size(), closes);
    EXPECT_TRUE(isUsedCefWeb());
}

TEST_F(Exports, UsageReportOncePerProcess) {
    // Two identical calls yield exactly two sent records, taken as one report's two records, so
    // the second call adds none.
    setPerfomeMonitorInfo(123, 131330, 456, 789);
    setPerfomeMonitorInfo(123, 131330, 456, 789);
    EXPECT_EQ(lt::sentReports().size(), 2) << "two records of one report";
}

TEST_F(Exports, RunInTheOsrHostReturnsAtOnce) {
    // With the --osr=true host line, Run returns 0 before starting CEF. With a renderer line it
    // logs the start with the full command line and still returns 0.
    win32::testing::setCommandLine(L"vuzuviveduze.exe --osr=true");
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(log.contains("start cef cmd="));
    win32::testing::setCommandLine(L"lumorender.exe --type=renderer");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(log.contains("start cef cmd=lumorender.exe --type=renderer"));
}

TEST_F(Exports, UninitCefOnlyStopsTheCore) {
    ASSERT_TRUE(initCef());
    uninitCef();
    const QStringList calls = lt::coreCalls();
    ASSERT_GE(calls.size(), 2);
    // Only the last two core calls are compared, so whatever initCef called earlier does not
    // matter; quit must come before uninit.
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{"quit", "uninit"}));
    EXPECT_TRUE(ft::findNode("roomweb", nullptr)) << "the app and its objects stay";
}

// All four classes are registered while roomweb is loaded, all are unregistered when it is freed,
// and all come back when it is loaded again.
TEST_F(Exports, TheWebMenuClassesAreRegisteredWhileTheLibraryIsLoaded) {
    const QStringList classes{"Quarn2WebMenu", "Quarn2WebMenuItem", "Quarn2WebMenuSepeartorItem",
                              "Quarn2WebSpeakerMenuItem"};
    auto registered = [&] {
        int found = 0;
        for (const QString& name : classes)
            found += gexfw::testing::registeredWidgetClasses().contains(name);
        return found;
    };
    EXPECT_EQ(registered(), 4);
    // Built from the layout bundled in the library, the menu's class shows what the XML factory
    // makes for the registered name.
    std::unique_ptr<QWidget> menu(
        GexXmlUI::createFromFile(QStringLiteral(":/theme/quarn2/layout/webmenu.xml")));
    ASSERT_NE(menu, nullptr) << "the layout file of the library's bundle";
    EXPECT_STREQ(menu->metaObject()->className(), "MenuForWeb::Quarn2WebMenu");
    // The menu is destroyed before the library that registered its class is freed.
    menu.reset();

    EXPECT_TRUE(FreeLibrary(roomweb));
    roomweb = nullptr;
    EXPECT_EQ(registered(), 0);
    roomweb = LoadLibraryW(L"roomweb.dll");
    EXPECT_EQ(registered(), 4) << "loaded again";
}

// Unloading after initCef runs the app's destructor, removes both objects and leaves the client's
// root with no references.
TEST_F(Exports, UnloadingDestroysTheApp) {
    ASSERT_TRUE(initCef());
    EXPECT_TRUE(FreeLibrary(roomweb));
    roomweb = nullptr;
    EXPECT_TRUE(log.contains("~RoomwebApp"));
    EXPECT_FALSE(ft::findNode("roomweb", nullptr));
    EXPECT_FALSE(ft::findNode("lumocefmain", nullptr));
    EXPECT_EQ(ct::rootReferences(), 0u);
}

}  // namespace
