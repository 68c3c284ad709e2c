// Inter-window messages between the windows of this process and, through the remote
// window service, those of the other process.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>

#include "lumocefv8bind2/v8bindapp.h"
#include "roomweb/pages/cefapiwindow.h"
#include "roomweb/pages/lumoipc.h"
#include "roomweb/pages/lumoremotewindowservice.h"
#include "roomweb/pages/lumoroot.h"
#include "tests/support/browserfixture.h"
#include "tests/support/remotepeer.h"

namespace lt = lumocefcore::testing;

namespace {

// A browser of this process with its window object, held by the JavaScript binding
// unless the browser is in OSR host mode (as the browser creator does).
struct Page {
    // cefId is read before the binding is touched. The window object is added to the V8 binding
    // only when the browser is outside OSR host mode.
    explicit Page(QSharedPointer<LumoCefBrowser> b)
        : browser(std::move(b)), cefId(browser->cefId()), window(browser.data(), nullptr) {
        if (!browser->isOsrHostMode())
            LumoCefV8BindApp2::getInstance()->addWindowObject(cefId, &window);
    }
    // Defaults to a hidden browser that is not in OSR host mode.
    explicit Page(bool hostMode = false) : Page(make(hostMode)) {}
    ~Page() { LumoCefV8BindApp2::getInstance()->removeWindowObject(cefId); }

    // Browsers are made invisible so the tests open no windows on screen.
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
    // Members initialise in declaration order, so window, and with it window.ipc(), exists before
    // these spies attach; declaring them above window would attach them to an unconstructed
    // object.
    QSignalSpy messages{window.ipc(), &LumoIPC::ipcMessageArrived};
    QSignalSpy broadcasts{window.ipc(), &LumoIPC::ipcBroadcastMessageArrived};
};

class Ipc : public BrowserTest {
protected:
    // The RemotePeer centre is hosted in the fixture constructor, so it exists before any test
    // enters the app.
    Ipc() { RemotePeer::hostCentre(); }

    // A channel entry with its main browser, whose page is `main`, and the OSR host's
    // service found.
    void enterWithHost() {
        // The command line is set before enter() so that the entry reads it.
        setCommandLine(L"lumo.exe -pdid 5001");
        enter();
        main = std::make_unique<Page>(app()->mainBrowser());
        // The host is published only after the main page exists. The assertion waits until the
        // app's remote window service reaches the peer.
        host.publish();
        ASSERT_TRUE(RemotePeer::reachedBy(app()->remoteWindowService()));
        // Recorded remote calls are cleared so each test's waitForCalls counts only its own calls.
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
    // The IPC object can be reached as the window's "IPC" property, as its child, and through
    // LumoIPC::of on the browser; all three must agree.
    EXPECT_EQ(page.window.property("IPC").value<QObject*>(), page.ipc());
    EXPECT_EQ(page.ipc()->property("cefid").toInt(), page.browser->cefId());
    EXPECT_EQ(LumoIPC::of(page.browser.data()), page.ipc());
}

TEST_F(Ipc, AMessageToAWindowOfThisProcessArrivesBeforeTheCallReturns) {
    Page a;
    Page b;
    // For a window of this process, delivery happens inside the call, so the spies are checked
    // without an event-loop turn. A window may message itself, and the first signal argument is
    // the sender id.
    a.ipc()->sendMessageToWindow(a.id(), QStringLiteral("self"));
    ASSERT_EQ(a.messages.size(), 1) << "synchronous";
    EXPECT_EQ(a.messages[0][0].toInt(), a.id());
    EXPECT_EQ(a.messages[0][1].toString(), "self");
    a.ipc()->sendMessageToWindow(b.id(), QStringLiteral("to b"));
    ASSERT_EQ(b.messages.size(), 1);
    EXPECT_EQ(b.messages[0][0].toInt(), a.id());
    EXPECT_EQ(a.messages.size(), 1);
    // A direct message never shows up as a broadcast.
    EXPECT_TRUE(b.broadcasts.isEmpty());
}

TEST_F(Ipc, ZeroIsTheMainWindowAndAnUnknownIdIsDroppedAfterTheOtherProcessIsAsked) {
    enterWithHost();
    Page popup;
    // Id 0 sent from a popup is delivered to the main window, with the popup as sender.
    popup.ipc()->sendMessageToWindow(0, QStringLiteral("{\"cmd\":\"windowClosed\"}"));
    ASSERT_EQ(main->messages.size(), 1);
    EXPECT_EQ(main->messages[0][0].toInt(), popup.id());

    LumoRemoteWindowService service;
    // (1 << 30) + 5 lies in the OSR host's range, where host window ids exceed 1 << 30. The
    // service delivers through posted events, hence sendPostedEvents.
    service.sendMessage((1 << 30) + 5, 0, QStringLiteral("from the host"));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(main->messages.size(), 2) << "0 from the other process is the main window too";
    EXPECT_EQ(main->messages[1][0].toInt(), (1 << 30) + 5);

    // 999 matches no window here, so the message is forwarded once to the other process, which
    // RemotePeer records. After a short wait nothing has arrived locally, so the message is not
    // looped back.
    popup.ipc()->sendMessageToWindow(999, QStringLiteral("lost"));
    EXPECT_EQ(RemotePeer::waitForCalls(1),
              QStringList{QStringLiteral("lumocefosr remoteowindowservice.sendMessage(%1,999,"
                                         "\"lost\")")
                              .arg(popup.id())});
    QTest::qWait(10);
    EXPECT_EQ(main->messages.size(), 2);
    EXPECT_TRUE(popup.messages.isEmpty());
}

TEST_F(Ipc, ABroadcastReachesEveryWindowOfThisProcessOnceAndTheOtherProcess) {
    enterWithHost();
    Page popup;
    // This page is in OSR host mode, so its window object is not in the binding, yet it must still
    // receive the broadcast.
    Page hidden(true);
    popup.ipc()->broadcastMessageToWindows(QStringLiteral("all"));
    // Every window, the sender included, gets exactly one broadcast and no direct message.
    for (Page* page : {main.get(), &popup, &hidden}) {
        ASSERT_EQ(page->broadcasts.size(), 1);
        EXPECT_EQ(page->broadcasts[0][0].toInt(), popup.id());
        EXPECT_EQ(page->broadcasts[0][1].toString(), "all");
        EXPECT_TRUE(page->messages.isEmpty());
    }
    // The broadcast is also forwarded exactly once to the other process, carrying the sender's id.
    EXPECT_EQ(RemotePeer::waitForCalls(1),
              QStringList{QStringLiteral("lumocefosr remoteowindowservice.broadCastMessage(%1,"
                                         "\"all\")")
                              .arg(popup.id())});
}

TEST_F(Ipc, MessagesFromTheOtherProcessArriveFromTheEventLoop) {
    Page page;
    Page hidden(true);
    LumoRemoteWindowService service;
    const int far = (1 << 30) + 5;  // a window of the OSR host
    service.sendMessage(far, page.id(), QStringLiteral("one"));
    service.sendMessage(far, hidden.id(), QStringLiteral("found without the binding"));
    // Id 999 matches neither page, so this message must reach nobody here.
    service.sendMessage(far, 999, QStringLiteral("nobody"));
    service.broadCastMessage(far, QStringLiteral("all"));
    // Messages from the remote service are queued rather than delivered inside sendMessage, so
    // nothing arrives until the posted events run.
    EXPECT_TRUE(page.messages.isEmpty());
    EXPECT_TRUE(page.broadcasts.isEmpty());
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
    QPointer<LumoIPC> ipc = a.ipc();
    // The Page keeps its window and IPC object while the browser goes, and QPointer guards the IPC
    // object. With the browser gone, neither kind of message may be sent.
    a.browser.reset();
    ipc->sendMessageToWindow(b.id(), QStringLiteral("x"));
    ipc->broadcastMessageToWindows(QStringLiteral("y"));
    EXPECT_TRUE(b.messages.isEmpty());
    EXPECT_TRUE(b.broadcasts.isEmpty());
}

}  // namespace

namespace {

// The OSR host program, run as the client runs it, with the lines it prints.
struct HostProcess {
    HostProcess() {
        const QString dir = QCoreApplication::applicationDirPath();
        // The host program is started from the test binary's folder with -extl and the roomweb
        // library path, as the client starts it.
        process.start(dir + "/vuzuviveduze", {"-extl", dir + "/roomweb.dll"});
    }
    ~HostProcess() {
        // A host still running at teardown is killed and awaited for up to 5 s, so a failed test
        // leaves no process behind.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Runs this process's event loop until the host printed `line`.
    bool waitForLine(const QString& line) {
        // On each wait tick, every complete line is read, trimmed, into lines, for up to 20 s.
        // Lines accumulate across calls, so a line printed earlier still satisfies a later wait.
        return QTest::qWaitFor(
            [&] {
                while (process.canReadLine())
                    lines << QString::fromUtf8(process.readLine()).trimmed();
                return lines.contains(line);
            },
            20000);
    }
    // Commands go to the host's standard input, one per line.
    void tell(const QString& line) { process.write((line + "\n").toUtf8()); }

    QProcess process;
    QStringList lines;
};

class IpcWithHostProcess : public BrowserTest {
protected:
    IpcWithHostProcess() { client::testing::hostServiceCentre(true); }
};

TEST_F(IpcWithHostProcess, MessagesCrossToAndFromTheOsrHostProgram) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    Page main(app()->mainBrowser());
    QSignalSpy exits(app()->root(), &LumoRoot::sigLumoHostExit);
    HostProcess host;
    ASSERT_TRUE(host.waitForLine("ready")) << host.lines.join("\n").toStdString();
    ASSERT_TRUE(RemotePeer::reachedBy(app()->remoteWindowService()));

    QFuture<QVariantMap> opened =
        app()->openBrowserWindow({{"url", "https://host.test/"}, {"width", 320}}, true);
    ASSERT_TRUE(waitFor([&] { return opened.isFinished(); }));
    const int hostWindow = opened.result().value("windowId").toInt();
    EXPECT_GT(hostWindow, 1 << 30) << "an id of the host's range";
    EXPECT_EQ(opened.result().value("isOsr").toInt(), 1);
    ASSERT_TRUE(host.waitForLine(QStringLiteral("window %1 opens").arg(hostWindow)));

    // Asks the host window to message id 0; it must arrive at the main page with the host window
    // as sender.
    host.tell("send 0 hello from the host");
    ASSERT_TRUE(waitFor([&] { return main.messages.size() == 1; }));
    EXPECT_EQ(main.messages[0][0].toInt(), hostWindow);
    EXPECT_EQ(main.messages[0][1].toString(), "hello from the host");

    // A message to a window in the host's range crosses to the host, which prints the receiving
    // window, the sender and the text.
    main.ipc()->sendMessageToWindow(hostWindow, QStringLiteral("hello back"));
    EXPECT_TRUE(host.waitForLine(
        QStringLiteral("window %1 hears from %2: hello back").arg(hostWindow).arg(main.id())));

    host.tell("broadcast to all");
    ASSERT_TRUE(waitFor([&] { return main.broadcasts.size() == 1; }));
    EXPECT_EQ(main.broadcasts[0][0].toInt(), hostWindow);
    EXPECT_TRUE(host.waitForLine(
        QStringLiteral("window %1 hears a broadcast from %1: to all").arg(hostWindow)));
    // After 50 ms there is still one broadcast on each side, so a host broadcast is neither echoed
    // back to the host nor delivered twice here.
    QTest::qWait(50);
    EXPECT_EQ(main.broadcasts.size(), 1) << "once";
    EXPECT_EQ(host.lines.filter("hears a broadcast").size(), 1) << "once there too";

    // Quitting the host must end its process normally with code 0 and also emit sigLumoHostExit on
    // the root.
    host.tell("quit");
    EXPECT_TRUE(host.waitForLine("stopped"));
    EXPECT_TRUE(waitFor([&] { return exits.size() == 1; })) << "the pages hear the host end";
    EXPECT_TRUE(waitFor([&] { return host.process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(host.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.process.exitCode(), 0) << host.process.readAllStandardError().toStdString();
}

}  // namespace
