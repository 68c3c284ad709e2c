// The OSR app is a process-wide singleton that is never deleted, so its life is one
// sequence here: first a CEF sub-process of the host, then the host's browser process.
#include <gtest/gtest.h>

#include <windows.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include "lumocefcore/coreapp.h"
#include "lumocefv8bind2/v8bindapp.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/app/lumocefosrapp.h"
#include "roomweb/pages/lumoremotewindowservice.h"
#include "tests/support/appfixture.h"

namespace ft = farobject::testing;
namespace lt = lumocefcore::testing;

namespace {

// This handle value is only compared for identity. It shows that run() passes RoomwebApp's module
// handle on to LumoCefBrowserCreator.
const auto kRoomweb = reinterpret_cast<HINSTANCE>(uintptr_t(0x7600));

using OsrApp = AppTest;

// The two runs must come in this order because the app is one singleton. The gpu-process command
// line only starts CEF, and leaves no node, no window service and no RoomwebApp. The lumohost
// command line then publishes the lumocefosr node over alpc, registers its two services and
// creates an OSR RoomwebApp.
TEST_F(OsrApp, SubProcessThenBrowserProcessPublishesTheNodeOnce) {
    RoomwebApp::setModuleHandle(kRoomweb);
    LumoCefBrowserCreator::setModuleHandle(nullptr);

    // instance() returns the same pointer on repeated calls, and the log shows that the app was
    // constructed.
    LumoCefOsrApp* app = LumoCefOsrApp::instance();
    EXPECT_EQ(app, LumoCefOsrApp::instance());
    EXPECT_TRUE(log.contains("LumoCefOsrApp"));

    win32::testing::setCommandLine(L"vuzuviveduze.exe --type=gpu-process");
    app->run();
    EXPECT_TRUE(log.contains("setModuleLogInstance lumocef.lg"));
    EXPECT_TRUE(log.contains("start cef cmd=vuzuviveduze.exe --type=gpu-process"));
    EXPECT_EQ(LumoCefBrowserCreator::moduleHandle(), kRoomweb);
    EXPECT_EQ(app->node(), nullptr);
    EXPECT_EQ(app->remoteWindowService(), nullptr);
    EXPECT_FALSE(ft::findNode("lumocefosr", nullptr));
    EXPECT_FALSE(RoomwebApp::exists());
    EXPECT_FALSE(lt::coreCalls().contains("initUrlResourceFetcher(root)"));

    win32::testing::setCommandLine(L"vuzuviveduze.exe -type=lumohost -myuid 50001");
    app->run();
    ft::NodeInfo node;
    ASSERT_TRUE(ft::findNode("lumocefosr", &node));
    EXPECT_EQ(node.transport, "alpc");
    EXPECT_EQ(ft::events(),
              (QStringList{"create lumocefosr", "register lumocefosr remoteowindowservice",
                           "register lumocefosr LumoHostService"}));
    EXPECT_NE(app->remoteWindowService(), nullptr);
    EXPECT_TRUE(app->browserCreator()->isOsrHost());
    ASSERT_TRUE(RoomwebApp::exists());
    EXPECT_TRUE(RoomwebApp::current()->isOsr());
    EXPECT_TRUE(lt::coreCalls().contains("initUrlResourceFetcher(root)"));

    // A third run in host mode must add no node events.
    const int events = ft::events().size();
    app->run();
    EXPECT_EQ(ft::events().size(), events) << "the node is made once";

    // Windows of OSR browsers go on this host's node; other browsers' windows do not.
    BrowserWindowOptions osr;
    // Only the options with osrBrowserMode put a window object on the node. After both browsers
    // are created, the node holds its two services plus one window, which is the last object.
    osr.osrHostMode = true;
    osr.osrBrowserMode = true;
    auto shown = app->createPopupBrowser(QStringLiteral("https://a/"), osr);
    BrowserWindowOptions hidden;
    hidden.osrHostMode = true;
    auto other = app->createPopupBrowser(QStringLiteral("https://b/"), hidden);
    lt::reportBrowserCreated(shown->cefId());
    lt::reportBrowserCreated(other->cefId());
    ASSERT_TRUE(ft::findNode("lumocefosr", &node));
    ASSERT_EQ(node.objects.size(), 3);
    // A QPointer turns null when its object is deleted, which lets the test see the window object
    // go.
    QPointer<QObject> window = node.objects.last();
    EXPECT_EQ(LumoCefV8BindApp2::getInstance()->getWindowObject(shown->cefId()), nullptr);

    lt::reportBrowserClosed(shown->cefId());
    lt::reportBrowserClosed(other->cefId());
    // Closing only schedules deletion, so posted DeferredDelete events are flushed before the
    // checks. The last node event must be an unregister.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    ASSERT_TRUE(ft::findNode("lumocefosr", &node));
    EXPECT_EQ(node.objects.size(), 2) << "the window was withdrawn before it went";
    EXPECT_TRUE(ft::events().last().startsWith("unregister lumocefosr "));

    // Both module handles are static, so they are reset and later tests do not see kRoomweb.
    RoomwebApp::setModuleHandle(nullptr);
    LumoCefBrowserCreator::setModuleHandle(nullptr);
}

// The host's own remote window service makes the OSR windows that the client process asks
// for, and relays their page errors.
TEST_F(OsrApp, TheHostsWindowServiceMakesOsrWindowsAndRelaysTheirPageErrors) {
    // Runs the singleton in host mode. The window service is expected as the node's first object.
    win32::testing::setCommandLine(L"vuzuviveduze.exe -type=lumohost -myuid 50001");
    LumoCefOsrApp* osrApp = LumoCefOsrApp::instance();
    osrApp->run();
    ASSERT_TRUE(RoomwebApp::current()->isOsr());
    ft::NodeInfo node;
    ASSERT_TRUE(ft::findNode("lumocefosr", &node));
    auto* service = qobject_cast<LumoRemoteWindowService*>(node.objects.value(0));
    ASSERT_NE(service, nullptr);

    // A false second argument gives isSuc false. A true one with empty options makes an OSR-mode
    // browser of 800 by 600, whose window id lies above 1 << 30.
    EXPECT_EQ(service->openBrowserWindow({}, false).value("isSuc"), QVariant(false))
        << "a window of the client process is not made here";
    QSignalSpy errors(service, &LumoRemoteWindowService::pageErrored);
    const QVariantMap made = service->openBrowserWindow({}, true);
    EXPECT_EQ(made.value("isSuc"), QVariant(true));
    EXPECT_EQ(made.value("isOsr"), QVariant(true));
    LumoCefBrowser* window =
        LumoCefCoreApp::getInstance()->getBrowserByWindowId(made.value("windowId").toInt());
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->windowId(), 1 << 30) << "the OSR host's ids";
    EXPECT_TRUE(window->isOsrBrowserMode());
    EXPECT_EQ(window->options().width, 800);
    EXPECT_EQ(window->options().height, 600);
    // The page error arrives once through pageErrored, with the window id as the first argument
    // and the status code as the third.
    lt::reportPageError(window, QStringLiteral("https://gone/"), 404);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toInt(), window->windowId());
    EXPECT_EQ(errors[0][2].toInt(), 404);

    // A reused window relays nothing new.
    service->openBrowserWindow({{"windowId", window->windowId()}}, true);
    // The window is reopened by its windowId before this error. Only one more signal follows, so
    // reopening did not connect the relay a second time.
    lt::reportPageError(window, QStringLiteral("https://gone/"), 500);
    EXPECT_EQ(errors.size(), 2) << "one relay per window";
    window->close();
}

}  // namespace
