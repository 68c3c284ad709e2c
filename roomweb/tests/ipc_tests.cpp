// Inter-window messages between the windows of this process and, through the remote
// window service, those of the other process.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "lumocefv8bind2/v8bindapp.h"
#include "roomweb/jsapi/cefapiwindow.h"
#include "roomweb/jsapi/lumoipc.h"
#include "roomweb/lumoremotewindowservice.h"
#include "roomweb/tests/browserfixture.h"
#include "roomweb/tests/remotepeer.h"

namespace lt = lumocefcore::testing;

namespace {

// A browser of this process with its window object, held by the JavaScript binding
// unless the browser is in OSR host mode (as the browser creator does).
struct Page {
    // The cefId is copied out of the browser so that the destructor can still remove the window
    // object after a test resets `browser`, as AWindowWhoseBrowserIsGoneSendsNothing does; the
    // removal also runs for OSR host pages, which were never added.
    explicit Page(QSharedPointer<LumoCefBrowser> b)
        : browser(std::move(b)), cefId(browser->cefId()), window(browser.data(), nullptr) {
        if (!browser->isOsrHostMode())
            LumoCefV8BindApp2::getInstance()->addWindowObject(cefId, &window);
    }
    // With `hostMode` true the page is an OSR host browser, whose window object the binding never
    // holds, yet which still receives messages, as the broadcast and other-process tests show.
    explicit Page(bool hostMode = false) : Page(make(hostMode)) {}
    ~Page() { LumoCefV8BindApp2::getInstance()->removeWindowObject(cefId); }

    static QSharedPointer<LumoCefBrowser> make(bool hostMode) {
        BrowserWindowOptions o;
        o.visible = false;
        o.osrHostMode = hostMode;
        return QSharedPointer<LumoCefBrowser>::create(o);
    }
    int id() const { return browser->windowId(); }
    LumoIPC* ipc() const { return window.ipc(); }

    QSharedPointer<LumoCefBrowser> browser;
    int cefId;
    CefApi::Window window;
    // Declared after `window`, so the window, and with it its IPC object, already exists when the
    // spies connect; each recorded call holds the sender's window id at [0] and the text at [1].
    QSignalSpy messages{window.ipc(), &LumoIPC::ipcMessageArrived};
    QSignalSpy broadcasts{window.ipc(), &LumoIPC::ipcBroadcastMessageArrived};
};

class Ipc : public BrowserTest {
protected:
    // The service centre must exist before the app makes its client, and app() is first called
    // only in a test body, after this constructor.
    Ipc() { RemotePeer::hostCentre(); }

    // A channel entry with its main browser, whose page is `main`, and the OSR host's
    // service found.
    void enterWithHost() {
        setCommandLine(L"lumo.exe -pdid 5001");
        enter();
        main = std::make_unique<Page>(app()->mainBrowser());
        host.publish();
        // The remote window service holds the host's service object only once it is found, so
        // messages to unknown ids can be forwarded.
        ASSERT_TRUE(RemotePeer::reachedBy(app()->remoteWindowService()));
        // Forgets the calls made while entering, so that waitForCalls counts only the test's own.
        farobject::testing::clearCallsReceived();
    }

    RemotePeer host;
    std::unique_ptr<Page> main;
};

TEST_F(Ipc, TheWindowObjectCarriesItsIpcObject) {
    Page page;
    ASSERT_NE(page.ipc(), nullptr);
    EXPECT_EQ(page.ipc()->objectName(), "IPC");
    EXPECT_EQ(page.ipc()->parent(), &page.window);
    EXPECT_EQ(page.window.property("IPC").value<QObject*>(), page.ipc());
    EXPECT_EQ(page.ipc()->property("cefid").toInt(), page.browser->cefId());
    EXPECT_EQ(LumoIPC::of(page.browser.data()), page.ipc());
}

TEST_F(Ipc, AMessageToAWindowOfThisProcessArrivesBeforeTheCallReturns) {
    Page a;
    Page b;
    // A window may address itself, and it receives its own id as the sender.
    a.ipc()->sendMessageToWindow(a.id(), QStringLiteral("self"));
    ASSERT_EQ(a.messages.size(), 1) << "synchronous";
    EXPECT_EQ(a.messages[0][0].toInt(), a.id());
    EXPECT_EQ(a.messages[0][1].toString(), "self");
    a.ipc()->sendMessageToWindow(b.id(), QStringLiteral("to b"));
    ASSERT_EQ(b.messages.size(), 1);
    EXPECT_EQ(b.messages[0][0].toInt(), a.id());
    // A message to b is not echoed back to its sender, and it is no broadcast.
    EXPECT_EQ(a.messages.size(), 1);
    EXPECT_TRUE(b.broadcasts.isEmpty());
}

TEST_F(Ipc, ZeroIsTheMainWindowAndAnUnknownIdIsDroppedAfterTheOtherProcessIsAsked) {
    enterWithHost();
    Page popup;
    // Id 0 addresses the main window, which sees the popup's id as the sender.
    popup.ipc()->sendMessageToWindow(0, QStringLiteral("{\"cmd\":\"windowClosed\"}"));
    ASSERT_EQ(main->messages.size(), 1);
    EXPECT_EQ(main->messages[0][0].toInt(), popup.id());

    // No window of this process has id 999, so the call goes to the other process's service as
    // sendMessage(sender, 999, text).
    popup.ipc()->sendMessageToWindow(999, QStringLiteral("lost"));
    EXPECT_EQ(RemotePeer::waitForCalls(1),
              QStringList{QStringLiteral("lumocefosr remoteowindowservice.sendMessage(%1,999,"
                                         "\"lost\")")
                              .arg(popup.id())});
    // Runs the event loop briefly, so that a late local delivery of "lost" would be counted below.
    QTest::qWait(10);
    EXPECT_EQ(main->messages.size(), 1);
    EXPECT_TRUE(popup.messages.isEmpty());
}

TEST_F(Ipc, ABroadcastReachesEveryWindowOfThisProcessOnceAndTheOtherProcess) {
    enterWithHost();
    Page popup;
    // An OSR host page, which the binding does not hold, is still reached by the broadcast.
    Page hidden(true);
    popup.ipc()->broadcastMessageToWindows(QStringLiteral("all"));
    // The sender counts among the receivers and gets its own broadcast exactly once.
    for (Page* page : {main.get(), &popup, &hidden}) {
        ASSERT_EQ(page->broadcasts.size(), 1);
        EXPECT_EQ(page->broadcasts[0][0].toInt(), popup.id());
        EXPECT_EQ(page->broadcasts[0][1].toString(), "all");
        EXPECT_TRUE(page->messages.isEmpty());
    }
    EXPECT_EQ(RemotePeer::waitForCalls(1),
              QStringList{QStringLiteral("lumocefosr remoteowindowservice.broadCastMessage(%1,"
                                         "\"all\")")
                              .arg(popup.id())});
}

TEST_F(Ipc, MessagesFromTheOtherProcessArriveFromTheEventLoop) {
    Page page;
    Page hidden(true);
    LumoRemoteWindowService service;
    // (1 << 30) + 5 = 1073741829, an id of no window of this process.
    const int far = (1 << 30) + 5;  // a window of the OSR host
    service.sendMessage(far, page.id(), QStringLiteral("one"));
    service.sendMessage(far, hidden.id(), QStringLiteral("found without the binding"));
    service.sendMessage(far, 999, QStringLiteral("nobody"));
    service.broadCastMessage(far, QStringLiteral("all"));
    // Messages from the other process are posted, so nothing arrives while these calls run.
    EXPECT_TRUE(page.messages.isEmpty());
    EXPECT_TRUE(page.broadcasts.isEmpty());
    // Delivers the posted messages: 999 reaches nobody, and the broadcast reaches both pages once
    // each.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(page.messages.size(), 1);
    EXPECT_EQ(page.messages[0][0].toInt(), far);
    ASSERT_EQ(hidden.messages.size(), 1);
    EXPECT_EQ(hidden.messages[0][1].toString(), "found without the binding");
    EXPECT_EQ(page.broadcasts.size(), 1);
    EXPECT_EQ(hidden.broadcasts.size(), 1);
}

TEST_F(Ipc, AWindowWhoseBrowserIsGoneSendsNothing) {
    Page a;
    Page b;
    // The IPC object belongs to the window, not the browser, so it outlives the reset; a QPointer
    // shows if it were gone.
    QPointer<LumoIPC> ipc = a.ipc();
    a.browser.reset();
    ipc->sendMessageToWindow(b.id(), QStringLiteral("x"));
    ipc->broadcastMessageToWindows(QStringLiteral("y"));
    EXPECT_TRUE(b.messages.isEmpty());
    EXPECT_TRUE(b.broadcasts.isEmpty());
}

}  // namespace
