/*
 * Tests the root object that pages talk to: init builds its page services once, and the root later
 * releases them. Version and client properties come from the client's interfaces, and transport
 * factories keep a per-id cache and hand ownership of each service to the page. Mapping local
 * folders onto web addresses goes through a guard, and small requests cover logging, server time,
 * scene reports, host exit and the OSR host check. Most tests use RootTest, which makes a root
 * without an app and calls it through its meta-object as pages do. OwnOrigins and RootOfApp go
 * through the app, so the root sees the app's own mappings and package.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QPointer>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <ctime>

#include "kzbase/testing.h"
#include "kzutility/testing.h"
#include "lumocefcore/testing.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/host/lumocefconfig.h"
#include "roomweb/pages/tests/rootfixture.h"
#include "tests/support/appfixture.h"
#include "tests/support/browserfixture.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

// Children without a name (the Utility's setting-tag notifier) by their class.
QString nameOf(const QObject* object) {
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

// QObject::children keeps creation order, so this list shows the order in which init made the
// services.
QStringList childNames(const QObject* object) {
    QStringList names;
    for (const QObject* child : object->children())
        names << nameOf(child);
    return names;
}

// ---- Page services ----

TEST_F(RootTest, InitMakesTheServicesOnceInOrderEachAPropertyOfTheRoot) {
    // A null property before init shows that the constructor makes no service.
    EXPECT_EQ(root->property("Channel").value<QObject*>(), nullptr) << "no channel before init";
    init();
    const QStringList made{"Channel",  "ConfigCenter", "Ticket",  "Utility",      "WindowsApi",
                           "UrlCheck", "Report",       "Overlay", "SharedConfig", "Friend",
                           "Edu",      "CefConfig",    "Tarrow"};
    QStringList children = made;
    // The notifier has no root property but is made as a root child as soon as the Utility exists,
    // so it sits right after it in the child list.
    children.insert(children.indexOf("Utility") + 1, "LumoKzSettings");
    EXPECT_EQ(childNames(root.get()), children);
    for (const QString& name : made) {
        SCOPED_TRACE(name.toStdString());
        // Each property must be the very child of that name, so a page's property and findChild
        // name the same object.
        EXPECT_EQ(root->property(name.toLatin1()).value<QObject*>(), service(name.toLatin1()));
    }
    const auto end = log.find("LumoRoot init end.");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].tag, "LumoRoot");
    EXPECT_EQ(end[0].function, "LumoRoot::init");

    // A second init on the same root must add no child and no second end line; the CefConfig test
    // below makes a fresh root for this reason.
    init();
    EXPECT_EQ(childNames(root.get()), children) << "a second init makes nothing";
    EXPECT_EQ(log.find("LumoRoot init end.").size(), 1u);
}

TEST_F(RootTest, ReleasesTheServicesLastMadeFirstAndTheUnheldEduAfterThem) {
    init();
    QStringList gone;
    for (QObject* child : root->children()) {
        const QString name = nameOf(child);
        // The name is captured now because destroyed is emitted after subclass destructors have
        // run, when className would no longer give the notifier's class.
        QObject::connect(child, &QObject::destroyed, [&gone, name] { gone << name; });
    }
    root.reset();
    // This is not plain reverse creation: Overlay comes right after CefConfig, the notifier after
    // Channel, and Edu last.
    EXPECT_EQ(gone, (QStringList{"Tarrow", "CefConfig", "Overlay", "Friend", "SharedConfig",
                                 "Report", "UrlCheck", "WindowsApi", "Utility", "Ticket",
                                 "ConfigCenter", "Channel", "LumoKzSettings", "Edu"}));
}

// ---- Properties ----

struct VersionCase {
    // interfaces decides whether the component and SDK interfaces are registered on the root at
    // all; the two texts are what the root's properties must then read.
    const char* name;
    bool interfaces;
    uint32_t componentVersion;
    const char* quarnVersion;
    const char* comSdkVersion;
};

TEST_F(RootTest, VersionTextsOfTheComponentAndTheSdk) {
    // clang-format off
    const VersionCase cases[] = {
        {"plain from 2100000000", true,  2100000000, "2100000000", "3.4.0.5"},
        {"dotted below it",       true,  133637,     "2.10.5.0",   "3.4.0.5"},
        {"just below it",         true,  2099999999, "32043.116.255.0", "3.4.0.5"},
        {"no interfaces",         false, 0,          "",           ""},
    };
    // clang-format on
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        client.component->version = c.componentVersion;
        services.sdkVersion->numbers[0] = 3;
        services.sdkVersion->numbers[1] = 4;
        services.sdkVersion->numbers[2] = 5;
        // Registering null takes the interface away, which gives the "no interfaces" case where
        // both properties read as empty text.
        ct::setRootInterface("IKZComponentMiscInfo_UUID",
                             c.interfaces ? client.component.get() : nullptr);
        ct::setRootInterface("IKZSdkVersion_UUID",
                             c.interfaces ? services.sdkVersion.get() : nullptr);
        EXPECT_EQ(root->property("quarnVersion").toString(), c.quarnVersion);
        EXPECT_EQ(root->property("comSdkVersion").toString(), c.comSdkVersion);
    }
}

TEST_F(RootTest, FixedAndClientProperties) {
    client.config->texts[L"FullProductVersion"] = L"9.1.2.3";
    // These three hold whatever the client says.
    EXPECT_EQ(root->property("sdkVersion").toInt(), 0);
    EXPECT_TRUE(root->property("canOpenShareDlg").toBool());
    EXPECT_TRUE(root->property("is64bitUid").toBool());
    EXPECT_EQ(root->property("lumoVersion").toString(), "9.1.2.3");
    EXPECT_EQ(root->property("myUid").toDouble(), double(kMyUid));
    // After the common service goes, the same properties read empty text and 0, so they are not
    // kept from the earlier reads.
    ct::removeService("com.lumo.commonservice");
    EXPECT_EQ(root->property("lumoVersion").toString(), "");
    EXPECT_EQ(root->property("myUid").toDouble(), 0.0);
}

// The configuration object offers "h5.ini" only to components with a plain version.
TEST_F(RootTest, TheCefConfigurationGetsTheComponentVersion) {
    // 2100000000 is in the plain-decimal range, so the configuration data is expected.
    client.component->version = 2100000000;
    init();
    auto* config = qobject_cast<LumoCefConfig*>(service("CefConfig"));
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->getConfigData().isNull());

    // A fresh root is needed because a second init on the same root makes nothing.
    RootTest::root = std::make_unique<LumoRoot>();
    client.component->version = 133637;
    init();
    config = qobject_cast<LumoCefConfig*>(service("CefConfig"));
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->getConfigData().isNull());
}

// ---- Transport factories ----

TEST_F(RootTest, FactoriesWrapTheirConnectionServiceAndTheByIdCacheKeepsANull) {
    QSharedPointer<LumoTransService> common;
    // Going through invokeMethod checks that the factory is callable from a page's binding and
    // returns the shared pointer.
    ASSERT_TRUE(QMetaObject::invokeMethod(root.get(), "createTransService",
                                          Q_RETURN_ARG(QSharedPointer<LumoTransService>, common)));
    ASSERT_TRUE(common);
    EXPECT_EQ(common->objectName(), "Service");
    EXPECT_EQ(common->parent(), root.get());
    common->getConnection();
    // The first getConnection on the common connection opens connection 1.
    EXPECT_EQ(services.commonConnection->calls.calls(), QStringList{"open(1)"});
    // The returned pointer is a temporary released at the end of this statement, so the inner
    // connection is opened and then closed at once.
    root->createInnerTransService()->getConnection();
    EXPECT_EQ(services.innerConnection->calls.calls(), (QStringList{"open(1)", "close(1)"}))
        << "let go of at once, its connection closed";
    EXPECT_NE(root->createTransService(), common) << "a new service each time";

    // The by-id factory hands back the same service for the same id and a different one for
    // another id.
    const auto seven = root->createTransServiceById(7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(root->createTransServiceById(7), seven);
    EXPECT_NE(root->createTransServiceById(8), seven);

    ct::removeService("com.lumo.commonserviceconnection");
    EXPECT_FALSE(root->createTransService());
    EXPECT_FALSE(root->createTransServiceById(9));
    // With the connection service back, the plain factory works again, while id 9 keeps the null
    // cached when it failed and id 7 keeps its service.
    ct::setServiceInterface<ILumoServiceConnectionEx>("com.lumo.commonserviceconnection",
                                                      services.commonConnection);
    EXPECT_TRUE(root->createTransService());
    EXPECT_FALSE(root->createTransServiceById(9)) << "the id keeps its null";
    EXPECT_EQ(root->createTransServiceById(7), seven);
}

struct OwnershipCase {
    // byId picks the caching factory; pageFirst says whether the page's pointer is dropped before
    // the root.
    const char* name;
    bool byId;
    bool pageFirst;
};

class TransportOwnership : public RootTest, public ::testing::WithParamInterface<OwnershipCase> {};

// Deleted once in either order (the sanitizers would see a second delete), and a service
// that outlives the root has closed its connection and calls nothing more.
TEST_P(TransportOwnership, DeletedOnceWhicheverOfRootAndPageGoesFirst) {
    const OwnershipCase& c = GetParam();
    auto page = c.byId ? root->createTransServiceById(3) : root->createTransService();
    // QPointer tracks deletion without owning, so it tells whether the service still exists.
    QPointer<LumoTransService> alive(page.data());
    ASSERT_TRUE(alive);
    EXPECT_EQ(page->getConnection(), 1u);
    ct::Calls& calls = services.commonConnection->calls;
    if (c.pageFirst) {
        page.reset();
        // A made service dies with its last page pointer, while a cached one lives on in the
        // root's cache until the root goes.
        EXPECT_EQ(bool(alive), c.byId) << "the cache holds it while the root lives";
        root.reset();
        EXPECT_FALSE(alive);
        EXPECT_EQ(calls.calls(), (QStringList{"open(1)", "close(1)"}));
        return;
    }
    // With the root gone first the service must lose its parent, so the root's child deletion
    // leaves it to the page's pointer.
    root.reset();
    ASSERT_TRUE(alive) << "the page's pointer keeps it";
    EXPECT_EQ(alive->parent(), nullptr);
    EXPECT_EQ(calls.calls(), (QStringList{"open(1)", "close(1)"}));
    // From here every call must leave the connection untouched: getConnection reads 0, sends do
    // nothing and late data emits no dataArrived.
    calls.clear();
    QSignalSpy data(page.data(), &LumoTransService::dataArrived);
    EXPECT_EQ(page->getConnection(), 0u);
    page->sendConnectionData("x");
    page->subServiceType(1, "2", {3});
    page->sendWithTraceId("x", 1, "t");
    services.commonConnection->deliverData(1, "late");
    EXPECT_TRUE(calls.calls().isEmpty()) << "after the root it calls the client no more";
    EXPECT_EQ(data.count(), 0);
    page.reset();
    EXPECT_FALSE(alive);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Orders, TransportOwnership, ::testing::Values(
    OwnershipCase{"page first", false, true},
    OwnershipCase{"root first", false, false},
    OwnershipCase{"cached, page first", true, true},
    OwnershipCase{"cached, root first", true, false}),
    [](const auto& info) {
        // Gives names such as "CachedRootFirst" for byId true and pageFirst false.
        return std::string(info.param.byId ? "Cached" : "Made") +
               (info.param.pageFirst ? "PageFirst" : "RootFirst");
    });
// clang-format on

// ---- Local resources ----

struct MapCase {
    const char* name;
    // local is the folder a page offers, url the address it should appear at, and mapped whether
    // the call must reach the core.
    QString local;
    const char* url;
    bool mapped;
};

// The web component in "C:\Lumo\131330" and the cache in "C:/Users/u/cache"; no app, so
// no origins of its own.
TEST_F(RootTest, PagesMapOnlyPackageComponentAndCacheFoldersOntoWebAddresses) {
    client.component->path = L"C:\\Lumo\\131330\\";
    client.component->dir = L"C:\\Lumo\\131330\\";
    // The cache path is given with forward slashes while the component path uses backslashes, so
    // both separators are exercised.
    kzutility::testing::setCachePath(L"C:/Users/u/cache");
    // clang-format off
    const MapCase cases[] = {
        {"a package folder",        ":/web/alpha/",                     "https://pkg.example/",  true},
        {"a component folder",      "C:\\Lumo\\131330\\res\\",          "https://res.example/",  true},
        {"the component folder",    "C:/Lumo/131330",                   "http://res.example:8080/", true},
        {"a cache folder",          "C:/Users/u/cache/img/",            "https://img.example/a/", true},
        {"climbing out with ..",    "C:/Lumo/131330/../../Windows/",    "https://x.example/",    false},
        {"another folder",          "C:/Windows/System32/",             "https://x.example/",    false},
        {"a sibling's name",        "C:/Lumo/1313301/",                 "https://x.example/",    false},
        {"a relative path",         "web/alpha/",                       "https://x.example/",    false},
        {"the whole resource tree", ":/",                               "https://x.example/",    false},
        {"onto a file address",     ":/web/alpha/",                     "file:///etc/",          false},
        {"onto no host",            ":/web/alpha/",                     "https:///x",            false},
        {"onto a user's address",   ":/web/alpha/",                     "https://u@x.example/",  false},
        {"a zero before a climb",   QString(":/web/..") + QChar(0),     "https://x.example/",    false},
        {"a zero in a folder",      QString(":/web/alpha") + QChar(0),  "https://x.example/",    false},
    };
    // clang-format on
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Core calls and the log are reset for each case so that each expectation sees only its
        // own call.
        lumocefcore::testing::reset();
        kzbase::testing::clearLog();
        QMetaObject::invokeMethod(root.get(), "mapLocalResource", Q_ARG(QString, c.local),
                                  Q_ARG(QString, c.url));
        const QString call = QStringLiteral("mapLocalResource(%1,%2)").arg(c.local, c.url);
        // "1313301" begins with the component path as text yet is refused, as is the ".." climb,
        // so containment is checked by whole folders and not as a text prefix.
        EXPECT_EQ(lumocefcore::testing::coreCalls(), c.mapped ? QStringList{call} : QStringList{});
        // Each refused case leaves a "mapLocalResource refused" line; accepted ones leave none.
        EXPECT_EQ(log.contains("mapLocalResource refused"), !c.mapped);
    }
}

TEST_F(RootTest, UnmapPassesTheAddressFirst) {
    // The core receives the address first and the folder second, the reverse of the page's order.
    root->unmapLocalResource("C:/Users/u/cache/img/", "https://img.example/");
    // A non-http(s) address is refused with a log line that names it.
    root->unmapLocalResource("C:/Users/u/cache/img/", "javascript:x");
    EXPECT_EQ(lumocefcore::testing::coreCalls(),
              QStringList{"unmapLocalResource(https://img.example/,C:/Users/u/cache/img/)"});
    EXPECT_TRUE(log.contains("unmapLocalResource refused, not an http(s) address: javascript:x"));
}

// The app maps the package's page folders "alpha" and "beta.example" onto their origins.
class OwnOrigins : public BrowserTest {
protected:
    // Both resource packages are registered before the app starts, and the command line is set for
    // it.
    OwnOrigins() {
        QResource::registerResource(kScripts);
        QResource::registerResource(kAssets);
        setCommandLine(L"lumo.exe -pdid 5001");
    }
    // Teardown runs in reverse order of setup.
    ~OwnOrigins() override {
        RoomwebApp::destroy();
        QResource::unregisterResource(kAssets);
        QResource::unregisterResource(kScripts);
    }
    const QString kScripts = QStringLiteral(ROOMWEB_TEST_PACKAGES "/full/jspkg.rcc");
    const QString kAssets = QStringLiteral(ROOMWEB_TEST_PACKAGES "/full/assetpkg.rcc");
};

TEST_F(OwnOrigins, PagesCanNeitherReplaceNorRemoveTheAppsOwnMappings) {
    enter();
    LumoRoot* root = app()->root();
    ASSERT_NE(root, nullptr);
    // The app has mapped exactly its two page folders, alpha and beta.example.
    ASSERT_EQ(app()->mappedResourceDirs().size(), 2);
    // Resetting here keeps the app's own mapping calls out of the cases.
    lumocefcore::testing::reset();

    // clang-format off
    const MapCase cases[] = {
        {"unmap an own origin",          ":/web/alpha/",    "https://alpha/",           false},
        {"unmap it in capitals",         ":/web/alpha/",    "HTTPS://ALPHA/",           false},
        {"unmap its plain-http form",    ":/web/alpha/",    "http://alpha/",            false},
        {"map below an own origin",      ":/web/alpha/",    "https://beta.example/x/",  false},
        {"map and unmap another origin", ":/web/alpha/",    "https://gamma.example/",   true},
    };
    // clang-format on
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        lumocefcore::testing::reset();
        // Each case maps and then unmaps the same pair; for the app's origins neither call may
        // reach the core, whatever the scheme or the letter case.
        root->mapLocalResource(c.local, c.url);
        root->unmapLocalResource(c.local, c.url);
        const QStringList calls{QStringLiteral("mapLocalResource(%1,%2)").arg(c.local, c.url),
                                QStringLiteral("unmapLocalResource(%1,%2)").arg(c.url, c.local)};
        EXPECT_EQ(lumocefcore::testing::coreCalls(), c.mapped ? calls : QStringList{});
    }
    // The refusal log names the origin in the form the page gave.
    EXPECT_TRUE(log.contains("unmapLocalResource refused, the app's own origin: https://alpha/"));
}

// ---- Small requests ----

struct LogCase {
    // level goes through as the written line's level, and tag is shown in the client's code page.
    const char* name;
    int level;
    QString tag;
    QString text;
};

TEST_F(RootTest, PageLogLinesCarryThePagesTagWhateverTheirSize) {
    // clang-format off
    const LogCase cases[] = {
        {"a short line",              1, "page",  "hello"},
        {"a tag in the client's code page", 3, "页面", "你好"},
        {"a line of a million units", 2, "page",  QString(1000000, QLatin1Char('x'))},
    };
    // clang-format on
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        kzbase::testing::clearLog();
        QMetaObject::invokeMethod(root.get(), "log", Q_ARG(int, c.level), Q_ARG(QString, c.tag),
                                  Q_ARG(QString, c.text));
        // log2 comes after log, so a second line would show up in the count below.
        root->log2(c.level, c.tag, c.text);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << "log2 writes nothing";
        EXPECT_EQ(lines[0].logName, "") << "written without an owner";
        // The tag is converted to the client's text, so the Chinese tag arrives in its code page.
        EXPECT_EQ(lines[0].tag, lumo::toClientText(c.tag));
        EXPECT_EQ(int(lines[0].level), c.level);
        EXPECT_EQ(lines[0].function, "LumoRoot::log");
        EXPECT_EQ(lines[0].textUtf8(), c.text.toStdString());
    }
}

TEST_F(RootTest, ServerTimeFromTheClientElseTheLocalClockWithALogLine) {
    // With the client's authentication service present, its time is returned as it is, and nothing
    // is logged.
    client.auth->time = 1700000000;
    EXPECT_EQ(root->getServerTime(), 1700000000);
    EXPECT_FALSE(log.contains("local time: "));

    // Without that interface the root falls back to the local clock in seconds, bounded here by
    // readings taken before and after the call.
    ct::setServiceInterface("com.lumo.commonservice", "ILumoAuthentication_UUID", nullptr);
    const qint64 before = std::time(nullptr);
    const qint64 t = root->getServerTime();
    EXPECT_GE(t, before);
    EXPECT_LE(t, qint64(std::time(nullptr)));
    EXPECT_TRUE(log.contains("local time: t=" + std::to_string(t)));
}

TEST_F(RootTest, SceneReportsAreSingleEventsOfInnerCommands) {
    // The report text reaches the event note in the client's code page, as a single event named
    // InnerCmd with time 0.
    root->sceneReport(QStringLiteral("场景=1"));
    const auto notes = kzbase::testing::eventNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().function, "singleEvent");
    EXPECT_EQ(notes.back().event, "InnerCmd");
    EXPECT_EQ(notes.back().timeMs, 0);
    EXPECT_EQ(notes.back().extra, lumo::toClientText(QStringLiteral("场景=1")));
}

using RootOfApp = AppTest;

TEST_F(RootOfApp, HostExitIsLoggedAndSignalledWhileAnEntryHasItsRoot) {
    // Before init there is no entry with a root, so nothing is logged or signalled.
    app()->notifyHostExit();
    EXPECT_FALSE(log.contains("lumohost exit")) << "no entry, no root";
    ASSERT_TRUE(app()->init(false));
    // After init the root emits sigLumoHostExit once and logs under its own tag.
    QSignalSpy exits(app()->root(), &LumoRoot::sigLumoHostExit);
    app()->notifyHostExit();
    EXPECT_EQ(exits.count(), 1);
    const auto lines = log.find("lumohost exit");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "LumoRoot");
}

TEST_F(RootOfApp, TheAppShowsTheRootsVersionAndTheRootTheAppsPackage) {
    client.component->version = 133637;
    EXPECT_EQ(app()->rootText(), "") << "no root";
    ASSERT_TRUE(app()->init(false));
    // 133637 is shown in the dotted form, as in the version cases above.
    EXPECT_EQ(app()->rootText(), "2.10.5.0");
    EXPECT_FALSE(app()->infoText().isEmpty());
    EXPECT_EQ(app()->root()->jsResourceDir(), app()->infoText());
    // A root made apart from the app reports the same folder, so the folder does not depend on the
    // root instance.
    EXPECT_EQ(LumoRoot().jsResourceDir(), app()->infoText());
}

TEST_F(RootOfApp, TheOsrHostIsStartedOnlyOutsideItsOwnProcess) {
    // Process lookups are answered by the win32 testing helper, so the check runs without real
    // processes.
    win32::testing::setFakeProcesses(true);
    ASSERT_TRUE(app()->init(false));
    kzbase::testing::clearLog();
    app()->root()->checkOsrProcess();
    EXPECT_TRUE(log.contains("try create lumohost"));

    kzbase::testing::clearLog();
    // After setOsr the root does not try to start the host, and the missing "is osr mode" line
    // shows the decision is not made by the app's query.
    app()->setOsr();
    app()->root()->checkOsrProcess();
    EXPECT_FALSE(log.contains("try create lumohost"));
    EXPECT_FALSE(log.contains("is osr mode")) << "the root does not ask the app at all";
}

}  // namespace
