// The stand-in client program: sets up a client with a user in a channel, loads roomweb
// by name, as the client does, and shows what the library answers and what it logs
// through the client's logging. It links no code of roomweb: what it shows comes from
// the exports, the remote-object nodes and the stand-ins. It also starts the OSR host
// program as a second process, as the client's host executable would run, and shows
// windows of the two processes talking.
#include <shlobj.h>
#include <windows.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "client/testing.h"
#include "lumoclient_chat.h"
#include "lumoclient_transfers.h"
#include "farobject/testing.h"
#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "kzbase/nameid.h"
#include "kzbase/testing.h"
#include "kzutility/testing.h"
#include "lumocefcore/testing.h"
#include "lumocefv8bind2/v8bindapp.h"
#include "weftrpc/testing.h"
#include "win32/testing.h"
#include "lumoclient_addons.h"
#include "lumoclient_audio.h"
#include "lumoclient_bulletin.h"
#include "lumoclient_channel.h"
#include "lumoclient_desktop.h"
#include "lumoclient_files.h"
#include "lumoclient_friend.h"
#include "lumoclient_information.h"
#include "lumoclient_legacyui.h"
#include "lumoclient_maixu.h"
#include "lumoclient_messaging.h"
#include "lumoclient_sysinfo.h"
#include "lumoclient_overlay.h"
#include "lumoclient_search.h"
#include "lumoclient_tree.h"
#include "lumoclient_users.h"

namespace {

// Each name is looked up with GetProcAddress once the library has loaded, spelled exactly as it
// must appear in roomweb's export table. A name that does not match is reported as missing and
// does not stop the run.
const char* const kExports[] = {
    "initCef",     "preloadCef",   "initCefWeb",          "createCefWeb",
    "closeCefWeb", "isUsedCefWeb", "flushStorage",        "setPerfomeMonitorInfo",
    "uninitCef",   "Run",          "InitVuzuViveduzeOsr",
};

// The page the main browser was last made with or sent to.
std::string g_landing;

// This is the log sink installed in main. It echoes every log line and remembers the page the main
// browser was created with or sent to, for the landing-page lines printed later.
void showLine(const kzbase::testing::LogLine& line) {
    const std::string text = line.textUtf8();
    for (const char* prefix : {"create cef web, url=", "navigate, url="}) {
        if (text.rfind(prefix, 0) == 0)
            g_landing = text.substr(std::strlen(prefix));
    }
    // A line with an empty log name is shown under "default". The text is converted to UTF-8 a
    // second time here rather than reusing `text`.
    std::printf("  [log %s] %s(%s:%u) %s: %s\n",
                line.logName.empty() ? "default" : line.logName.c_str(), line.tag.c_str(),
                line.moduleName.c_str(), line.line, line.function.c_str(), line.textUtf8().c_str());
}

// This uid is the own user everywhere in the run: the builder's `.me`, the host reads, walkUsers
// and the performance call.
constexpr uint64_t kMyUid = 50012345678ull;
// kSid is the top channel the client enters. The same number appears as the "-pdid" on the command
// line and in every web link written to the entry's shared memory, so these places must change
// together.
constexpr uint32_t kSid = 88001;
constexpr uint32_t kSubSid = 88002;

// One user in the sub-channel of a channel, in a client whose web component is 2.1.2.
client::testing::Client setUpClient() {
    // The sub-channel gets template 33, which showChannelEntry then changes to 34. The component
    // folder ends in 131330, which versionNumberOf reads as 0x020102, i.e. 2.1.2.
    return client::testing::ClientBuilder()
        .channel(kSid, 520)
        .subChannel(kSubSid, 33)
        .templateName(33, L"Entertainment")
        .user({kMyUid, L"Morning Lark", 1200, 25})
        .me(kMyUid)
        .component(L"C:/Lumo/components/com.lumo.quarn2/131330/")
        .serviceCentre(true)
        .install();
}

// The client's product version, as the root object shows it.
void setProductVersion(const client::testing::Client& client) {
    // The configuration's texts are edited in place. The root object reads the version from the
    // client when a page asks, so this must be set before roomweb is loaded.
    client.config->texts[L"FullProductVersion"] = L"9.8.7.6543";
}

// The number of the web component's version folder (its last folder).
uint32_t versionNumberOf(const std::wstring& folder) {
    // This strips trailing separators. For ".../131330/", find_last_not_of finds the final '0', so
    // the slash is cut. An empty or all-slash folder gives npos + 1 == 0, an empty text and hence
    // version 0.
    const std::wstring trimmed = folder.substr(0, folder.find_last_not_of(L"/\\") + 1);
    // The text after the last separator is parsed as decimal, giving "131330" → 131330. With no
    // separator, npos + 1 == 0 keeps the whole text. Non-digits end the parse, and a name with no
    // leading digits gives 0.
    return static_cast<uint32_t>(
        std::wcstoul(trimmed.substr(trimmed.find_last_of(L"/\\") + 1).c_str(), nullptr, 10));
}

// The level that the client shows for a user's points.
long long levelOf(uint32_t points) {
    // This computes floor((sqrt(16p + 1) − 1) / 2 + 1). For p = 1200: sqrt(19201) ≈ 138.57, then
    // 137.57 / 2 + 1 ≈ 69.78, which floors to 69. For p = 0 the result is level 1. The level grows
    // with the square root of the points.
    return static_cast<long long>(std::floor((std::sqrt(16.0 * points + 1.0) - 1.0) / 2.0 + 1.0));
}

// A null bag reads as "not set". A missing sub-channel bag therefore adds no ban to the rights
// computed below.
bool flagOf(const comptr<IPropBagWrapper>& bag, const wchar_t* field) {
    return bag && bag->getBool(insert_name_id(field)) != 0;
}

// What the client holds about the own user and the channel, the values roomweb reads
// through its host access.
void showHostReads(const client::testing::Client& client) {
    std::printf("lumoclient: host reads\n");
    const unsigned long long uid = client.auth->myUid();
    std::printf("  lumo::myUid()          %llu\n", uid);
    const std::wstring folder = client.component->componentPath();
    // The version packs three bytes. 131330 >> 16 = 2, (131330 >> 8) & 0xFF = 1 and 131330 & 0xFF
    // = 2, giving "2.1.2". Each part is limited to 0–255.
    const uint32_t version = versionNumberOf(folder);
    std::printf("  lumo::versionNumber()  %u\n", version);
    std::printf("  lumo::versionString()  %u.%u.%u\n", (version >> 16) & 0xFF,
                (version >> 8) & 0xFF, version & 0xFF);

    ILumoChannelInfomation& channel = *client.channel;
    const uint32_t subSid = channel.getSubSid();
    comptr<IPropBagWrapper> sub = channel.getSubChannelInfo(subSid);
    std::wstring templateName;
    // The template name is looked up only when the client holds the sub-channel's bag. Otherwise
    // the printed template stays "" and the rights below use no sub-channel flags.
    if (sub)
        client.templates->getTemplateName(sub->getUInt32(insert_name_id(L"dwTemplateId")),
                                          templateName);
    std::printf("  channel                sid %u, sub-channel %u, number %u, template \"%s\"\n",
                channel.getSid(), subSid, channel.getAsid(),
                qPrintable(QString::fromStdWString(templateName)));

    // Without the own user's bag, the nickname, level and rights line is skipped entirely.
    comptr<IPropBagWrapper> me = client.users->getUserInfo(uid);
    if (!me)
        return;
    // Rights as the bags grant them: no ban on the user, none on the sub-channel.
    const bool mayType = !flagOf(me, L"bIsIgnoreText") && !flagOf(me, L"bIsTextDisable") &&
                         !flagOf(sub, L"bIsAllTextDisable") && !flagOf(sub, L"bIsGuestTextDisable");
    // Speaking is refused by either voice flag on the user, or by a set "bGuestVoice" on the
    // sub-channel.
    const bool maySpeak = !flagOf(me, L"bIsIgnoreVoice") && !flagOf(me, L"bIsVoiceDisable") &&
                          !flagOf(sub, L"bGuestVoice");
    std::printf("  own bag                nickname \"%s\", level %lld, may type %s, may speak %s\n",
                qPrintable(QString::fromWCharArray(me->getString(insert_name_id(L"strNickname")))),
                levelOf(me->getUInt32(insert_name_id(L"dwUinfoJifen"))), mayType ? "yes" : "no",
                maySpeak ? "yes" : "no");
}

// GetProcAddress returns a generic function pointer. Passing it through `void (*)()` turns it into
// the wanted signature with one function-to-function cast. A name the library does not export
// yields null.
template <typename Fn>
Fn exportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// This lists every remote-object node currently published, with the names of its objects. Entries
// that are null print as "<gone>", so a node left behind by a leave stays visible.
void showNodes() {
    for (const auto& node : farobject::testing::nodes()) {
        QStringList names;
        for (QObject* o : node.objects)
            names << (o ? o->objectName() : QStringLiteral("<gone>"));
        std::printf("  node \"%s\" (%s): %s\n", node.nodeName.c_str(), node.transport.c_str(),
                    qPrintable(names.join(QStringLiteral(", "))));
    }
}

void showReports() {
    for (const auto& report : lumocefcore::testing::sentReports()) {
        QStringList fields;
        for (auto it = report.fields.cbegin(); it != report.fields.cend(); ++it)
            fields << it.key() + QStringLiteral("=") + it.value();
        std::printf("  report %s (%s): %s\n", qPrintable(report.eventId), qPrintable(report.source),
                    qPrintable(fields.join(QStringLiteral(", "))));
    }
}

// A channel entry as the client drives it: the shared memories written before the entry,
// then the channel events.
void showChannelEntry(HMODULE roomweb, const client::testing::Client& client,
                      client::testing::EntrySharedMemories& memories) {
    // The export is fetched now because the re-entry below calls it directly, after rewriting the
    // web link.
    auto initCefWeb = exportOf<void (*)()>(roomweb, "initCefWeb");
    client::testing::DebusHelper& debus = *client.debus;
    std::printf("  landing page: %s\n", g_landing.c_str());
    showNodes();

    std::printf("lumoclient: the channel is joined\n");
    // The events must come in this order: the join, then the template change from 0 to 33, then 33
    // to 34. The landing page is printed after each, so the output shows which event moved the
    // main browser.
    client::testing::fireChannelJoined(debus, kSid, 520);
    std::printf("lumoclient: the sub-channel's template is 33, then it changes to 34\n");
    client::testing::fireTemplateChanged(debus, kSid, kSid, 0, 33);
    std::printf("  landing page: %s (the first template keeps the page)\n", g_landing.c_str());
    client::testing::fireTemplateChanged(debus, kSid, kSid, 33, 34);
    std::printf("  landing page: %s\n", g_landing.c_str());

    std::printf("lumoclient: the channel is left\n");
    // After the leave, showNodes shows which published nodes and objects the entry left behind.
    client::testing::fireChannelLeft(debus, kSid, kSid);
    showNodes();

    std::printf(
        "lumoclient: the client enters again, with a new web link, and calls initCefWeb()\n");
    // The web link must be in the shared memory before initCefWeb runs, because the new entry's
    // landing page comes from it. This page differs from the first entry's by its "/again" path.
    memories.writeWebLink({1, kSid, kSid, 0, 200, "https://web.lumo.example/channel/88001/again"});
    initCefWeb();
    std::printf("  landing page: %s\n", g_landing.c_str());
    showNodes();
    client::testing::fireChannelJoined(debus, kSid, 520);
}

void showWindow(const char* what, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("  %s: (%d, %d)-(%d, %d) on the screen, parent %p, style 0x%08X\n", what,
                int(r.left), int(r.top), int(r.right), int(r.bottom),
                static_cast<void*>(GetParent(window)), unsigned(GetWindowLongW(window, GWL_STYLE)));
}

// The main browser docks into the channel frame window once its page has loaded; a
// pop-up of the OSR host snapped to the frame's bottom right follows the frame. Answers
// the main browser.
LumoCefBrowser* showDocking(const client::testing::Client& client, GexFrameWindow& frame) {
    // The browser created last is taken as the main one. If no browser is live, docking cannot be
    // shown and the function returns null, which makes the later steps that need the main browser
    // skip.
    QList<LumoCefBrowser*> browsers = lumocefcore::testing::liveBrowsers();
    if (browsers.isEmpty())
        return nullptr;
    LumoCefBrowser* main = browsers.last();
    const HWND browser = main->window()->hwnd();
    std::printf("lumoclient: the channel frame window is %p\n",
                static_cast<void*>(frame.nativeHandle()));
    showWindow("channel frame", frame.nativeHandle());
    std::printf("lumoclient: the main browser starts loading\n");
    // Start, first paint and end are reported in the order a real load would produce. The window
    // is shown after the start and again after the end with status 200, so the move from covering
    // the frame to docked shows in the output.
    lumocefcore::testing::reportLoadStart(main, QString::fromStdString(g_landing));
    showWindow("main browser, covering the frame", browser);
    std::printf("lumoclient: the page paints and ends loading with 200\n");
    lumocefcore::testing::reportFirstPaint(main);
    lumocefcore::testing::reportLoadEnd(main, 200, QString::fromStdString(g_landing));
    showWindow("main browser, docked", browser);

    // The app is the receiver of the client's named events.
    QObject* app = client.debus->subscriptions.empty()
                       ? nullptr
                       : client.debus->subscriptions.front().receiver.data();
    // The app is the first receiver subscribed to the client's bus events. Without any
    // subscription there is no app to ask for the pop-up, so only the main browser is returned.
    if (!app)
        return main;
    std::printf("lumoclient: a page asks for a pop-up (the request waits for the OSR host)\n");
    // The final `false` asks for the pop-up outside this process. As the printed line says, the
    // request then waits for the OSR host, and nothing opens here yet.
    client.debus->fire(
        "ChannelService", "openBrowserWindow",
        {QVariantMap{{"url", "https://web.lumo.example/gift"}, {"width", 240}, {"height", 160}},
         false});
    std::printf("lumoclient: the OSR host's pop-up 42 appears and snaps to the bottom right\n");
    BrowserWindowOptions options;
    options.width = 240;
    options.height = 160;
    // A browser is created locally with the same size, to play the host's pop-up whose id 42 is
    // announced to the app next.
    auto popup = lumocefcore::testing::createBrowser(options);
    const HWND popupWindow = popup->window()->hwnd();
    // The app's slot takes the window handle as a quint32, so the HWND is narrowed to 32 bits
    // before it is passed.
    QMetaObject::invokeMethod(app, "cachePopupWindowIds", Q_ARG(int, 42),
                              Q_ARG(quint32, quint32(reinterpret_cast<uintptr_t>(popupWindow))));
    // Each entry pairs a cached window id with its anchor: here 16 pixels from the frame's right
    // and bottom edges.
    const QVariantList snaps{
        QVariantMap{{"windowId", 42}, {"anchor", QVariantMap{{"right", 16}, {"bottom", 16}}}}};
    QMetaObject::invokeMethod(app, "addMovingSnapWindows", Q_ARG(QVariantList, snaps));
    showWindow("pop-up 42", popupWindow);
    std::printf("lumoclient: the user drags the channel window 200 pixels right and 50 down\n");
    // The frame's geometry is moved by (200, 50) first. The WM_WINDOWPOSCHANGED that follows is
    // the notice on which snapped windows re-place themselves, and the three windows are printed
    // after it.
    const QRect moved = frame.realFrameGeometry().translated(200, 50);
    gexfw::testing::setFrameGeometry(&frame, moved);
    gexfw::testing::sendWinEvent(&frame, WM_WINDOWPOSCHANGED, 0, 0);
    showWindow("channel frame", frame.nativeHandle());
    showWindow("main browser", browser);
    showWindow("pop-up 42", popupWindow);
    return main;
}

}  // namespace

// What a page of this process hears: its window's inter-window messages, and the root
// object's notice that the OSR host ended.
class IpcListener : public QObject {
    Q_OBJECT
public:
    // Only the pointer is stored, so the text must outlive the listener. The callers pass string
    // literals.
    explicit IpcListener(const char* who) : m_who(who) {}

public slots:
    // The text signatures in showOsrHost connect to these slots, so their parameter lists must
    // keep matching the signals' (int, QString).
    void heard(int fromId, const QString& message) {
        std::printf("  %s hears from %d: %s\n", m_who, fromId, qPrintable(message));
    }
    void heardBroadcast(int fromId, const QString& message) {
        std::printf("  %s hears a broadcast from %d: %s\n", m_who, fromId, qPrintable(message));
    }
    void hostExited() { std::printf("  %s hears sigLumoHostExit\n", m_who); }

private:
    const char* m_who;
};

namespace {

// The object of that name published on the entry's node "roomweb"; null outside an
// entry.
QObject* entryObject(const char* name) {
    // The node is looked up by name on every call and never cached. After a leave and a new entry,
    // the objects returned are therefore the new entry's.
    farobject::testing::NodeInfo entry;
    if (!farobject::testing::findNode("roomweb", &entry))
        return nullptr;
    for (QObject* o : entry.objects) {
        if (o && o->objectName() == QLatin1String(name))
            return o;
    }
    return nullptr;
}

// The root object "Lumo" of the entry.
QObject* lumoRoot() {
    return entryObject("Lumo");
}

// The OSR host program, its printed lines shown as they come.
class HostProgram {
public:
    // The host executable is expected next to this program. It is given "-extl" and the path of
    // roomweb, so it loads the same library this process loaded.
    void start(const QString& library) {
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vuzuviveduze"),
                        {QStringLiteral("-extl"), library});
    }
    // The host reads commands from its standard input, one per newline-terminated line.
    void tell(const char* line) { m_process.write(QByteArray(line) + '\n'); }
    // Shows what the host printed; true once it printed `line`.
    bool printed(const QString& line) {
        // This drains every complete line now readable, echoes it and keeps it. The answer covers
        // everything the host has printed so far, not only this call's lines, so a line printed
        // earlier still counts.
        while (m_process.canReadLine()) {
            const QString text = QString::fromUtf8(m_process.readLine()).trimmed();
            std::printf("  [host] %s\n", qPrintable(text));
            m_lines << text;
        }
        return m_lines.contains(line);
    }
    // This holds while the process is starting or running, and is false once it has ended.
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
    QStringList m_lines;
};

// Runs the event loop until `done` or 20 s have passed, showing what the host prints.
bool spinUntil(HostProgram& host, const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before each pass. Each pass processes events for at most 20 ms and
    // then echoes the host's new lines, so host output appears while this process waits.
    while (!done() && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        host.printed(QString());
    }
    // done() is evaluated once more, so a condition that became true on the last pass still
    // returns true after the 20 s deadline.
    return done();
}

// The OSR host runs as a second process: a page of this process opens a window there,
// the main page and that window's page exchange messages, and the pages hear the host
// end.
void showOsrHost(QObject* app, LumoCefBrowser* main, const QString& library) {
    // Both the app, which takes openBrowserWindow, and the main browser, whose page exchanges the
    // messages, are needed. Without either, nothing is started.
    if (!app || !main)
        return;
    // CEF announces the main browser: it gets its window object, whose "IPC" the page uses.
    lumocefcore::testing::reportBrowserCreated(main->cefId());
    QObject* mainWindow = LumoCefV8BindApp2::getInstance()->getWindowObject(main->cefId());
    QObject* mainIpc = mainWindow ? mainWindow->property("IPC").value<QObject*>() : nullptr;
    QObject* lumo = lumoRoot();
    if (!mainIpc || !lumo)
        return;
    IpcListener mainPage("the main page");
    QObject::connect(mainIpc, SIGNAL(ipcMessageArrived(int, QString)), &mainPage,
                     SLOT(heard(int, QString)));
    QObject::connect(mainIpc, SIGNAL(ipcBroadcastMessageArrived(int, QString)), &mainPage,
                     SLOT(heardBroadcast(int, QString)));
    // The connections are made before the host starts, so the host's end is heard by the main page
    // below.
    QObject::connect(lumo, SIGNAL(sigLumoHostExit()), &mainPage, SLOT(hostExited()));

    std::printf("lumoclient: the OSR host program starts as a second process\n");
    // The watcher follows the service centre named by an environment variable. Its name is
    // "LumoServiceCenterConnectionString1.0_" followed by the registry node key, so it sees the
    // services the host registers there.
    weftrpc::testing::ServiceWatcher watcher(
        qgetenv(("LumoServiceCenterConnectionString1.0_" +
                 std::to_string(client::testing::kRegistryNodeKey))
                    .c_str())
            .toStdString());
    HostProgram host;
    host.start(library);
    // Two steps must both succeed: first the host must print "ready", then exactly one
    // "lumocefosr" service must be online. If either wait times out after 20 s, the run goes on
    // without the host steps.
    if (!spinUntil(host, [&] { return host.printed(QStringLiteral("ready")); }) ||
        !spinUntil(host, [&] { return watcher.online.count("lumocefosr") == 1; })) {
        std::printf("lumoclient: the OSR host did not come up\n");
        return;
    }

    std::printf(
        "lumoclient: a page opens a window in the OSR host: openBrowserWindow({url: "
        "\"https://web.lumo.example/gift\", width: 240, height: 160}, true)\n");
    QFuture<QVariantMap> opened;
    // `true` places the window in the OSR host. The answer is a future that completes only after
    // the host replies, hence the wait below.
    QMetaObject::invokeMethod(
        app, "openBrowserWindow", Q_RETURN_ARG(QFuture<QVariantMap>, opened),
        Q_ARG(QVariantMap,
              (QVariantMap{
                  {"url", "https://web.lumo.example/gift"}, {"width", 240}, {"height", 160}})),
        Q_ARG(bool, true));
    spinUntil(host, [&] { return opened.isFinished(); });
    // A future still unfinished after the wait is treated as an empty answer. Its "windowId" then
    // reads as 0, and the next waits simply time out.
    const QVariantMap answer = opened.isFinished() ? opened.result() : QVariantMap();
    QStringList fields;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it)
        fields << it.key() + QStringLiteral("=") + it.value().toString();
    std::printf("  answer: {%s}\n", qPrintable(fields.join(QStringLiteral(", "))));
    const int hostWindow = answer.value(QStringLiteral("windowId")).toInt();
    // The host prints "window N opens" once its page exists. Messages sent before that line would
    // find no window to hear them.
    spinUntil(host,
              [&] { return host.printed(QStringLiteral("window %1 opens").arg(hostWindow)); });

    std::printf("lumoclient: the main page sends a message to window %d\n", hostWindow);
    QMetaObject::invokeMethod(mainIpc, "sendMessageToWindow", Q_ARG(int, hostWindow),
                              Q_ARG(QString, QStringLiteral("hello from the main page")));
    // Delivery is confirmed by the host's own line, which names the receiving window and the
    // sender's id: the main browser's windowId.
    spinUntil(host, [&] {
        return host.printed(QStringLiteral("window %1 hears from %2: hello from the main page")
                                .arg(hostWindow)
                                .arg(main->windowId()));
    });

    std::printf("lumoclient: the page of window %d broadcasts back\n", hostWindow);
    // "broadcast" is a host command. The rest of the line is the text that window's page
    // broadcasts.
    host.tell("broadcast hello from the OSR host");
    spinUntil(host, [&] {
        return host.printed(
            QStringLiteral("window %1 hears a broadcast from %1: hello from the OSR host")
                .arg(hostWindow));
    });
    // The broadcast reaches this process's windows from its event loop.
    QElapsedTimer settle;
    settle.start();
    // The host has printed its line, but this process's listeners get the broadcast only when its
    // event loop runs. The loop therefore spins another 200 ms.
    spinUntil(host, [&] { return settle.elapsed() > 200; });

    std::printf("lumoclient: the OSR host stops\n");
    host.tell("quit");
    // Both must hold: the process has ended and the "lumocefosr" service is no longer online.
    spinUntil(host, [&] { return !host.running() && watcher.online.count("lumocefosr") == 0; });
    settle.restart();
    // 100 ms more of the event loop lets notices still queued, such as sigLumoHostExit, reach
    // mainPage before it is destroyed on return.
    spinUntil(host, [&] { return settle.elapsed() > 100; });
}

// What the main page hears from its window object.
class WindowListener : public QObject {
    Q_OBJECT
public:
    // The clock starts on willLeaveChannel. showWindowObject reads it once the client has been
    // asked to leave a second time, so it measures the page's clean-up time.
    QElapsedTimer clock;

public slots:
    void windowClosed(int windowId) {
        std::printf("  the main page hears windowClosed(%d)\n", windowId);
    }
    void willLeaveChannel() {
        clock.start();
        std::printf("  the main page hears willLeaveChannel() and cleans up\n");
    }
};

namespace {

// Runs the event loop until `done` or 5 s have passed.
bool spinFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    // This works like spinUntil with a 5 s deadline and 10 ms passes, without the host's output.
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The main page works its window object "CefWindow": the channel frame moves, resizes and
// shakes, a pop-up is taken among the channel's pop-ups and closes itself, and the page
// leaves the channel with a clean-up time, the client playing its part of the leave.
void showWindowObject(const client::testing::Client& client, LumoCefBrowser* mainBrowser,
                      GexFrameWindow& frame) {
    if (!mainBrowser)
        return;
    LumoCefV8BindApp2* binding = LumoCefV8BindApp2::getInstance();
    // The window object is made only when the browser is reported as created. This reports it
    // unless the host steps already did, so it is not announced twice.
    if (!binding->getWindowObject(mainBrowser->cefId()))
        lumocefcore::testing::reportBrowserCreated(mainBrowser->cefId());
    QObject* window = binding->getWindowObject(mainBrowser->cefId());
    if (!window)
        return;
    WindowListener page;
    QObject::connect(window, SIGNAL(windowClosed(int)), &page, SLOT(windowClosed(int)));
    QObject::connect(window, SIGNAL(willLeaveChannel()), &page, SLOT(willLeaveChannel()));
    const HWND native = frame.nativeHandle();

    std::printf("lumoclient: the main page calls CefWindow.move(150, 100) and resize(900, 600)\n");
    QMetaObject::invokeMethod(window, "move", Q_ARG(int, 150), Q_ARG(int, 100));
    QMetaObject::invokeMethod(window, "resize", Q_ARG(int, 900), Q_ARG(int, 600));
    showWindow("channel frame", native);

    std::printf("lumoclient: the main page calls CefWindow.shake()\n");
    // The recorded SetWindowPos calls are cleared first, so the list printed below holds only the
    // shake's moves.
    win32::testing::clearWindowPosCalls();
    const DWORD start = GetTickCount();
    QMetaObject::invokeMethod(window, "shake");
    // The property returns to 0 once the shake animation has ended. Until then the loop runs the
    // timer that moves the frame.
    spinFor([&] { return window->property("shakeWindowAnimateTick").toUInt() == 0; });
    // Each of the frame's positions is printed with its time since the shake began. Moves of other
    // windows are left out.
    for (const auto& call : win32::testing::windowPosCalls()) {
        if (call.window == native)
            std::printf("  after %u ms the frame moves to (%d, %d)\n", unsigned(call.tick - start),
                        call.x, call.y);
    }

    std::printf("lumoclient: a page of the channel opens a pop-up in this process\n");
    // The screen size is fixed at 1920 × 1080, so the pop-up's centred position printed below is
    // predictable.
    win32::testing::setSystemMetric(SM_CXSCREEN, 1920);
    win32::testing::setSystemMetric(SM_CYSCREEN, 1080);
    BrowserWindowOptions options;
    options.width = 200;
    options.height = 120;
    // The pop-up exists before the call, and the page passes its windowId. With `false` the window
    // is taken among the channel's pop-ups in this process rather than opened in the OSR host, and
    // it is given 320 × 200.
    QSharedPointer<LumoCefBrowser> popup = lumocefcore::testing::createBrowser(options);
    const int popupId = popup->windowId();
    std::printf(
        "lumoclient: the main page takes it among the channel's pop-ups: "
        "openBrowserWindow({windowId: %d, width: 320, height: 200}, false)\n",
        popupId);
    QFuture<QVariantMap> opened;
    QMetaObject::invokeMethod(
        window, "openBrowserWindow", Q_RETURN_ARG(QFuture<QVariantMap>, opened),
        Q_ARG(QVariantMap, (QVariantMap{{"windowId", popupId}, {"width", 320}, {"height", 200}})),
        Q_ARG(bool, false));
    // One pass of the event loop lets the queued placement run before the pop-up's window is
    // printed.
    QCoreApplication::processEvents();
    showWindow("pop-up, centred", popup->window()->hwnd());
    std::printf("lumoclient: the pop-up's page calls its own CefWindow.close()\n");
    // The call goes to the pop-up's own window object, as the pop-up's page would make it, not to
    // the main page's object.
    QMetaObject::invokeMethod(binding->getWindowObject(popup->cefId()), "close");
    std::printf("  the pop-up's browser is %s\n", popup->isClosed() ? "closed" : "open");
    // CEF's notice that the browser closed is given next. Resetting the shared pointer then drops
    // this program's last hold on the pop-up.
    lumocefcore::testing::reportBrowserClosed(popup->cefId());
    popup.reset();

    std::printf("lumoclient: the main page calls setClearTime(300) and leaveChannel()\n");
    // `asked` counts asyncLeave requests. The lambda holds it by reference, which is why the
    // answer is removed again at the end of the function.
    int asked = 0;
    client::testing::ChannelInfo* channel = client.channel.get();
    // The first request is answered with deliverWillLeave, which starts the page's clean-up. The
    // second is answered with deliverLeaveReady(true). Both are queued by singleShot(0) so they
    // arrive after asyncLeave has returned, as an asynchronous client would answer.
    gexfw::testing::setBusAnswer(
        "ChannelService", "IChannel", "asyncLeave", [&](const QVariantList&) {
            ++asked;
            std::printf("  the client is asked to leave (%d)\n", asked);
            if (asked == 1)
                QTimer::singleShot(0, [channel] { channel->deliverWillLeave(); });
            else
                QTimer::singleShot(0, [channel] {
                    std::printf("  the client is ready to leave\n");
                    channel->deliverLeaveReady(true);
                });
            return QVariant();
        });
    // The clean-up time is set before leaveChannel, so the leave uses 300 ms.
    QMetaObject::invokeMethod(window, "setClearTime", Q_ARG(int, 300));
    // A QPointer becomes null if the main browser object is deleted during the leave, so the
    // checks below cannot read a deleted browser.
    QPointer<LumoCefBrowser> main(mainBrowser);
    QMetaObject::invokeMethod(window, "leaveChannel");
    spinFor([&] { return asked == 2; });
    std::printf("  the clean-up time ran %lld ms\n", static_cast<long long>(page.clock.elapsed()));
    spinFor([&] { return !main || main->isClosed(); });
    std::printf("  the main browser is %s\n", !main || main->isClosed() ? "closed" : "open");
    // The empty function removes the answer. Otherwise a later asyncLeave would call a lambda
    // whose referenced locals (`asked`) are gone.
    gexfw::testing::setBusAnswer("ChannelService", "IChannel", "asyncLeave",
                                 std::function<QVariant(const QVariantList&)>());
}

}  // namespace

// What a page hears from the objects it holds.
class PageListener : public QObject {
    Q_OBJECT
public slots:
    // The bytes are printed as a C string, so printing stops at the first zero byte.
    void onData(quint32 connId, QByteArray data) {
        std::printf("  dataArrived(%u, \"%s\")\n", connId, data.constData());
    }
    void onTicket(QVariantMap map) {
        std::printf("  ticketArrived_signal: ticket \"%s\", cookie %u\n",
                    qPrintable(map.value("ticket").toString()), map.value("cookie").toUInt());
    }
};

// A page's call of a method that answers an object (a shared pointer of one), kept in
// `holder` as the page's reference; `argument`, when given, is its one text argument.
QObject* callForObject(QObject* target, const char* name, QVariant& holder,
                       const QString* argument = nullptr) {
    const QMetaObject* meta = target->metaObject();
    // This finds the first method with that name that takes no argument, or one argument when a
    // text argument is given. Overloads with other counts are skipped.
    for (int i = 0; i < meta->methodCount(); ++i) {
        QMetaMethod method = meta->method(i);
        if (method.name() != name || method.parameterCount() != (argument ? 1 : 0))
            continue;
        // The holder is made as a default value of the method's return type, found by the type's
        // name, so that invoke can write the returned value into its storage.
        holder = QVariant(QMetaType::type(method.typeName()), nullptr);
        method.invoke(target, Qt::DirectConnection,
                      QGenericReturnArgument(method.typeName(), holder.data()),
                      argument ? Q_ARG(QString, *argument) : QGenericArgument());
        // The object pointer is read from the holder. The holder keeps the page's reference, so
        // the object remains held until the holder is cleared or reassigned. If no method matches,
        // null is returned.
        return holder.value<QObject*>();
    }
    return nullptr;
}

QString valueText(const QVariant& value) {
    // Object-valued properties are shown by their object name. Null values show as "null", and
    // anything else by QVariant's text conversion.
    if (QObject* object = value.value<QObject*>())
        return object->objectName();
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

// The root object "Lumo" of the entry, as a page reaches it: its properties, the page
// services under it, a message over a transport service that the client echoes, a login
// ticket, and feedback that starts the client's feedback program.
void walkLumo(const client::testing::PageServices& pages) {
    QObject* lumo = lumoRoot();
    if (!lumo)
        return;
    std::printf("lumoclient: a page walks \"Lumo\"\n");
    const QMetaObject* meta = lumo->metaObject();
    // Starting at propertyOffset lists only the properties declared by the root object's own
    // class, not QObject's "objectName".
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        std::printf("  property %-16s %s\n", p.name(), qPrintable(valueText(p.read(lumo))));
    }
    // The class name printed for each service depends only on the object the property holds. A
    // null property prints "missing".
    for (const char* name :
         {"Channel", "ConfigCenter", "Ticket", "Utility", "WindowsApi", "UrlCheck", "Report",
          "Overlay", "SharedConfig", "Friend", "Edu", "CefConfig", "Tarrow"}) {
        QObject* service = lumo->property(name).value<QObject*>();
        std::printf("  service  %-16s %s\n", name,
                    service ? service->metaObject()->className() : "missing");
    }

    PageListener page;
    std::printf(
        "lumoclient: the page opens a transport service and sends \"hello\"; the "
        "client echoes it\n");
    // Echo is switched on before the send, so the same bytes come back on dataArrived to the
    // page's slot.
    pages.commonConnection->echo = true;
    QVariant held;
    if (QObject* service = callForObject(lumo, "createTransService", held)) {
        QObject::connect(service, SIGNAL(dataArrived(quint32, QByteArray)), &page,
                         SLOT(onData(quint32, QByteArray)));
        uint connId = 0;
        QMetaObject::invokeMethod(service, "getConnection", Q_RETURN_ARG(uint, connId));
        std::printf("  getConnection() = %u\n", connId);
        QMetaObject::invokeMethod(service, "sendConnectionData",
                                  Q_ARG(QByteArray, QByteArray("hello")));
    }

    std::printf("lumoclient: the page asks for a login ticket; the client answers it\n");
    if (QObject* ticket = lumo->property("Ticket").value<QObject*>()) {
        QObject::connect(ticket, SIGNAL(ticketArrived_signal(QVariantMap)), &page,
                         SLOT(onTicket(QVariantMap)));
        uint cookie = 0;
        // The answer is a cookie. The ticket is delivered with that same cookie, which ties the
        // client's answer to this request.
        QMetaObject::invokeMethod(ticket, "doGetTicket", Q_RETURN_ARG(uint, cookie));
        std::printf("  doGetTicket() = %u\n", cookie);
        pages.zabTicket->deliver(cookie, L"ZAB-50012345678-a1b2");
    }

    std::printf("lumoclient: the page sends feedback with the log file lumocef.log\n");
    // Output is flushed before the feedback program starts, so this process's lines come before
    // anything the child prints.
    std::fflush(stdout);
    win32::testing::clearStartedProcesses();
    // The processes started during this call are recorded, so only those started by the feedback
    // are listed and waited for.
    QMetaObject::invokeMethod(lumo, "feedBack", Q_ARG(QStringList, {"lumocef.log"}),
                              Q_ARG(QString, QStringLiteral("it froze")));
    for (const auto& started : win32::testing::startedProcesses()) {
        std::printf("  started %s with \"%s\"\n",
                    started.application.substr(started.application.find_last_of("/\\") + 1).c_str(),
                    started.commandLine.c_str());
        std::fflush(stdout);
        // Each started process is waited for, up to 10 s, before the next steps run. A process
        // that cannot be opened is not waited for.
        if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, started.processId)) {
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }
}

// What a page hears from "Utility" and "UrlCheck".
class UtilityListener : public QObject {
    Q_OBJECT
public slots:
    void onHotkey(quint32 modifier, quint32 virtualKey) {
        std::printf("  hotkeyActivated(%u, %u)\n", modifier, virtualKey);
    }
    void onSettingTag(QString tag) {
        std::printf("  registerSettingTagChanged(\"%s\")\n", qPrintable(tag));
    }
    void onUrlChecked(QString url, int status) {
        std::printf("  urlCheckedArrived(\"%s\", %d)\n", qPrintable(url), status);
    }
    void onUserInfo(quint32 res, QString json) {
        std::printf("  userInfoArrived(%u, %s)\n", res, qPrintable(json));
    }
};

// The page service "Utility" as a page uses it: machine and client facts, a hot key
// pressed through the client's manager, a setting changed with its notice, a URL rated
// and a user-information query answered by the client.
void walkUtility(const client::testing::Client& client,
                 const client::testing::UtilityServices& services) {
    QObject* lumo = lumoRoot();
    // Both services are needed. Without the root object or either property, the whole walk is
    // skipped.
    QObject* utility = lumo ? lumo->property("Utility").value<QObject*>() : nullptr;
    QObject* urlCheck = lumo ? lumo->property("UrlCheck").value<QObject*>() : nullptr;
    if (!utility || !urlCheck)
        return;
    UtilityListener page;
    std::printf("lumoclient: a page asks \"Utility\" about the machine and the client\n");
    QVariantMap info;
    QMetaObject::invokeMethod(utility, "getSystemInfo", Q_RETURN_ARG(QVariantMap, info));
    std::printf("  getSystemInfo() = {cpuname: \"%s\", cpucore: %u, phys: %llu}\n",
                qPrintable(info.value("cpuname").toString()), info.value("cpucore").toUInt(),
                info.value("phys").toULongLong());
    // The client's "FromId" text is set before getFromId is called, so the answer is expected to
    // be that number parsed.
    client.config->texts[L"FromId"] = L"2031";
    uint fromId = 0;
    QMetaObject::invokeMethod(utility, "getFromId", Q_RETURN_ARG(uint, fromId));
    std::printf("  getFromId() = %u (the client's \"FromId\" is \"2031\")\n", fromId);
    // Points of 0 are set to give level 0, so the first query shows the icon for no level.
    services.levels->levels[0] = 0;  // no points, no level
    // Each line shows the icon index next to the level the client's table gives for the same
    // points, so the mapping from level to icon can be read off.
    for (uint points : {0u, 3u, 30u, 300u, 3000u}) {
        int icon = 0;
        QMetaObject::invokeMethod(utility, "getLevelIconIndeFromPoints", Q_RETURN_ARG(int, icon),
                                  Q_ARG(uint, points));
        std::printf("  getLevelIconIndeFromPoints(%u) = %d (level %u)\n", points, icon,
                    services.levels->levelFromPoints(points));
    }

    std::printf("lumoclient: the page registers Ctrl+Alt+K; the user presses it\n");
    QObject::connect(utility, SIGNAL(hotkeyActivated(quint32, quint32)), &page,
                     SLOT(onHotkey(quint32, quint32)));
    bool registered = false;
    // The modifier and key are the values pressHotkey uses below. The hot key must be registered
    // before it is pressed for hotkeyActivated to be heard.
    QMetaObject::invokeMethod(utility, "registerHotkey", Q_RETURN_ARG(bool, registered),
                              Q_ARG(uint, 3), Q_ARG(uint, 0x4B));
    std::printf("  registerHotkey(3, 75) = %s\n", registered ? "true" : "false");
    gexfw::testing::pressHotkey(3, 0x4B);

    std::printf("lumoclient: the page sets the audio volume; the client tells its receivers\n");
    QObject::connect(utility, SIGNAL(registerSettingTagChanged(QString)), &page,
                     SLOT(onSettingTag(QString)));
    // The value is set first. The read below passes "80" as its fallback, so "60" in the answer
    // shows that the set value was kept.
    QMetaObject::invokeMethod(utility, "kzSettingSetTagValue", Q_ARG(QString, "config/audio"),
                              Q_ARG(QString, "volume"), Q_ARG(QString, "60"));
    QString volume;
    QMetaObject::invokeMethod(utility, "kzSettingTagValue", Q_RETURN_ARG(QString, volume),
                              Q_ARG(QString, "config/audio"), Q_ARG(QString, "volume"),
                              Q_ARG(QString, "80"));
    std::printf("  kzSettingTagValue(\"config/audio\", \"volume\", \"80\") = \"%s\"\n",
                qPrintable(volume));

    std::printf("lumoclient: the page checks a URL; the client rates it 2\n");
    QObject::connect(urlCheck, SIGNAL(urlCheckedArrived(QString, int)), &page,
                     SLOT(onUrlChecked(QString, int)));
    QMetaObject::invokeMethod(urlCheck, "checkUrl",
                              Q_ARG(QString, "https://gift.lumo.example/shop"));
    // The rating is given after the page's checkUrl. Every rating comes on the checker's one
    // signal, and the URL reaches the page's urlCheckedArrived with status 2.
    services.urlChecker->rate("https://gift.lumo.example/shop", 2);

    std::printf("lumoclient: the page asks for two users' nicknames; the client answers\n");
    QObject::connect(utility, SIGNAL(userInfoArrived(quint32, QString)), &page,
                     SLOT(onUserInfo(quint32, QString)));
    // The uids are passed as numbers, as a page's script would. 50012345678 is below 2^53, so it
    // survives as a double exactly.
    QMetaObject::invokeMethod(utility, "queryUsersInfosByWebDb",
                              Q_ARG(QVariantList, (QVariantList{50012345678.0, 50002.0})),
                              Q_ARG(bool, false), Q_ARG(QVariantList, {"nick"}));
    const QStringList queries = services.userInfoQuery->calls.calls();
    std::printf("  the client was asked %s\n", qPrintable(queries.value(0)));
    // The reply carries the context of the last query, which the client returns unchanged. This
    // lets the service match the reply to the page's query.
    services.userInfoQuery->reply(
        0, R"([{\"uid\":50012345678,\"nick\":\"Morning Lark\"},{\"uid\":50002,\"nick\":\"Owl\"}])",
        services.userInfoQuery->lastContext);
}

// After a leave, the client writes the entry's shared memories again and enters anew.
void enterAgain(HMODULE roomweb, const client::testing::Client& client,
                client::testing::EntrySharedMemories& memories) {
    // This follows the order of the first entry: the web link is written, then initCefWeb is
    // called, then the channel-joined event fires.
    memories.writeWebLink({1, kSid, kSid, 0, 200, "https://web.lumo.example/channel/88001"});
    exportOf<void (*)()>(roomweb, "initCefWeb")();
    client::testing::fireChannelJoined(*client.debus, kSid, 520);
}

// A page keeps an item in its site's storage, which the client flushes; the next entry's
// storage reads it back from the database. A page also writes a profile entry under the
// user's application-data folder.
void showLocalStorage(HMODULE roomweb, const client::testing::Client& client,
                      client::testing::EntrySharedMemories& memories) {
    auto flushStorage = exportOf<bool (*)()>(roomweb, "flushStorage");
    const QString host = QStringLiteral("web.lumo.example");
    // Only the current entry's storage object is used. After the re-entry it is looked up again,
    // because the old entry's object is gone.
    QObject* storage = entryObject("lumoLocalStorage");
    QVariant held;
    QObject* site = storage ? callForObject(storage, "getStorage", held, &host) : nullptr;
    if (!site)
        return;
    std::printf("lumoclient: the page sets \"greeting\" on the storage of %s\n", qPrintable(host));
    // The item is set as a dynamic property of the site object, and flushStorage then writes it to
    // the database.
    site->setProperty("greeting", QStringLiteral("hello again"));
    std::printf("lumoclient: flushStorage answered %s\n", flushStorage() ? "true" : "false");
    // Dropping the held reference releases the old entry's site object before the leave.
    held.clear();

    std::printf("lumoclient: the channel is left and entered again\n");
    // The new entry's storage can show "greeting" only by reading it from the database, since the
    // old site object was released.
    client::testing::fireChannelLeft(*client.debus, kSid, kSid);
    enterAgain(roomweb, client, memories);
    storage = entryObject("lumoLocalStorage");
    site = storage ? callForObject(storage, "getStorage", held, &host) : nullptr;
    if (site) {
        std::printf("  the new entry's site object: greeting = \"%s\"\n",
                    qPrintable(site->property("greeting").toString()));
    }

    QObject* lumo = lumoRoot();
    QObject* windowsApi = lumo ? lumo->property("WindowsApi").value<QObject*>() : nullptr;
    if (!windowsApi)
        return;
    QString folder;
    QMetaObject::invokeMethod(windowsApi, "appdataPath", Q_RETURN_ARG(QString, folder));
    // The file goes under the folder that callExports set as the user's application data, so it
    // lives in the run's temporary folders.
    const QString file = folder + QStringLiteral("\\Lumo\\demo.ini");
    bool written = false;
    QMetaObject::invokeMethod(windowsApi, "writePrivateProfileString", Q_RETURN_ARG(bool, written),
                              Q_ARG(QString, QStringLiteral("page")),
                              Q_ARG(QString, QStringLiteral("greeting")),
                              Q_ARG(QString, QStringLiteral("hello")), Q_ARG(QString, file));
    std::printf(
        "lumoclient: the page writes [page] greeting=hello into <appdata>\\Lumo\\demo.ini: %s\n",
        written ? "true" : "false");
    // The path is read back with forward slashes for QFile. Lines are trimmed, and empty ones are
    // left out.
    QFile ini(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (ini.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : ini.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                std::printf("  %s\n", line.trimmed().constData());
        }
    }
}

// The client's calls, in the client's order.
void callExports(HMODULE roomweb, const client::testing::Client& client) {
    // All exports are looked up before use. A missing one gives a null pointer, since exportOf
    // does not check the result.
    auto initCef = exportOf<bool (*)()>(roomweb, "initCef");
    auto setPerfomeMonitorInfo =
        exportOf<void (*)(uint64_t, uint32_t, int64_t, int64_t)>(roomweb, "setPerfomeMonitorInfo");
    auto isUsedCefWeb = exportOf<bool (*)()>(roomweb, "isUsedCefWeb");
    auto uninitCef = exportOf<void (*)()>(roomweb, "uninitCef");

    // The client's cache and the user's application-data folder: folders of the run's own.
    QTemporaryDir folders;
    // The cache and application-data folders lie in the temporary folder, which is removed when
    // this function returns.
    kzutility::testing::setCachePath(folders.filePath("cache").toStdWString());
    win32::testing::setShellFolder(CSIDL_APPDATA, folders.filePath("roaming").toStdWString());

    // The client writes the entry's shared memories for this process, then enters the
    // channel given on its command line.
    win32::testing::setCommandLine(L"lumo.exe -pdid 88001");
    // Every service is installed before initCef, because the entry asks the client for them while
    // it enters.
    client::testing::EntryServices services = client::testing::installEntryServices();
    client::testing::PageServices pages = client::testing::installPageServices();
    client::testing::UtilityServices utility = client::testing::installUtilityServices(client);
    client::testing::AddonServices addons = client::testing::installAddonServices();
    comptr<client::testing::ChannelMaiXuList> maiXu = client::testing::installMaiXuList(client);
    // The three numbers of the SDK version are set by index, 3.4.5.
    pages.sdkVersion->numbers[0] = 3;
    pages.sdkVersion->numbers[1] = 4;
    pages.sdkVersion->numbers[2] = 5;
    GexFrameWindow frame;
    gexfw::testing::addChannelWidgets(&frame);
    // The channel frame starts at (100, 80) with size 960 × 640. showDocking later moves it by
    // (200, 50).
    gexfw::testing::setFrameGeometry(&frame, QRect(100, 80, 960, 640));
    services.channelWindow->frame = &frame;
    // The shared memories are keyed by this process's id, since the entry reads the memories
    // written for its own process.
    client::testing::EntrySharedMemories memories(GetCurrentProcessId());
    memories.writeWebLink({1, kSid, kSid, 0, 200, "https://web.lumo.example/channel/88001"});

    // Messaging links and chat are installed just before initCef, along with the native UI
    // services.
    installMessagingLinks();
    installChat();
    client::testing::NativeUiServices nativeUi = client::testing::installNativeUiServices();
    std::printf("lumoclient: initCef() enters channel %u\n", kSid);
    // initCef enters the channel that the command line names, using the web link written above.
    std::printf("lumoclient: initCef answered %s\n", initCef() ? "true" : "false");
    // The walks depend on each other's state. They reuse the main browser from showDocking, the
    // root object the entry publishes, and the entries remade by showChannelEntry and
    // walkVideoPlayer.
    showChannelEntry(roomweb, client, memories);
    LumoCefBrowser* main = showDocking(client, frame);
    walkLumo(pages);
    walkUtility(client, utility);
    walkUtilityFiles(lumoRoot());
    walkChannel(client, pages);
    walkUsers(client, *services.channelWindow, kMyUid);
    walkUserSearch(client);
    walkChannelTree(client, frame);
    walkMicrophoneQueue(client, *maiXu, kMyUid);
    walkInformation(client, pages);
    walkAudio(client, *services.channelWindow);
    walkAddons(addons, frame);
    walkBulletin(client, *maiXu);
    playFriendServices(lumoRoot(), client);
    walkTransfers(lumoRoot());
    walkMessaging(lumoRoot());
    walkDesktop(lumoRoot());
    walkChat(lumoRoot(), *client.debus);
    walkOverlay(lumoRoot());
    walkLegacyUi(lumoRoot(), *services.channelWindow, nativeUi);
    char library[MAX_PATH] = {};
    // The path of the loaded roomweb is passed to the OSR host, so the second process loads the
    // same library.
    GetModuleFileNameA(roomweb, library, sizeof library);
    QObject* app = client.debus->subscriptions.empty()
                       ? nullptr
                       : client.debus->subscriptions.front().receiver.data();
    showOsrHost(app, main, QString::fromLocal8Bit(library));
    std::printf("lumoclient: setPerfomeMonitorInfo(%llu, 131330, 850, now)\n",
                static_cast<unsigned long long>(kMyUid));
    setPerfomeMonitorInfo(kMyUid, 131330, 850, 0);
    showReports();
    std::printf("lumoclient: isUsedCefWeb answered %s\n", isUsedCefWeb() ? "true" : "false");
    // The window object steps come after the OSR host has ended, and they end by leaving the
    // channel. The steps after this rely on re-entries.
    showWindowObject(client, main, frame);
    walkSystemInfo(entryObject("LumoHardware"), entryObject("LumoSoftware"));
    // When the channel object is missing, null is passed. The callback leaves the channel and
    // enters again for the video player walk.
    walkVideoPlayer(lumoRoot() ? lumoRoot()->property("Channel").value<QObject*>() : nullptr, [&] {
        client::testing::fireChannelLeft(*client.debus, kSid, kSid);
        enterAgain(roomweb, client, memories);
    });
    showLocalStorage(roomweb, client, memories);
    std::printf("lumoclient: uninitCef()\n");
    uninitCef();
    // The frame is a local of this function, so the channel window's pointer to it is cleared
    // before the function returns.
    services.channelWindow->frame = nullptr;
    std::printf("  CEF core calls: %s\n",
                qPrintable(lumocefcore::testing::coreCalls().join(QStringLiteral(", "))));
}

}  // namespace

// The order is fixed: the log sink and client are set up before roomweb loads, so its load-time
// lines and name registrations are caught. The host reads and export calls follow, and then
// unloading and reset.
int main(int argc, char** argv) {
    // Windows here are rectangles of the Windows API stand-in; Qt needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before QApplication is constructed. An explicit
    // QT_QPA_PLATFORM from the environment is kept.
    QApplication app(argc, argv);
    kzbase::testing::setLogSink(showLine);
    client::testing::Client client = setUpClient();
    setProductVersion(client);

    std::printf("lumoclient: loading roomweb.dll\n");
    // The count of insertNameId calls is taken before LoadLibrary, so the difference shows the
    // property names the library registers while loading.
    int namesBefore = kzbase::testing::insertNameIdCalls();
    HMODULE roomweb = LoadLibraryW(L"roomweb.dll");
    // When the load fails, GetLastError gives the reason, and the program exits with status 1.
    if (!roomweb) {
        std::printf("lumoclient: roomweb could not be loaded (error %u)\n", GetLastError());
        return 1;
    }
    char path[MAX_PATH] = {};
    GetModuleFileNameA(roomweb, path, sizeof path);
    std::printf("lumoclient: loaded %s (%d property names registered at load)\n", path,
                kzbase::testing::insertNameIdCalls() - namesBefore);

    // `present` is a bool added to an int, adding 1 for each export found.
    int found = 0;
    for (const char* name : kExports) {
        bool present = GetProcAddress(roomweb, name) != nullptr;
        found += present;
        std::printf("  export %-22s %s\n", name, present ? "present" : "missing");
    }
    // The log line count covers everything logged since the sink was installed, which so far
    // includes the load.
    std::printf("lumoclient: %d of %zu exports present; %zu log lines written at load\n", found,
                sizeof kExports / sizeof kExports[0], kzbase::testing::logLines().size());

    // The host reads come from the client's own objects, before any export is called.
    showHostReads(client);
    callExports(roomweb, client);

    std::printf("lumoclient: unloading roomweb\n");
    // FreeLibrary runs only after uninitCef has been called in callExports.
    FreeLibrary(roomweb);
    std::printf("lumoclient: unloaded roomweb\n");
    // The client's state is reset after the library is unloaded.
    client::testing::reset();
    return 0;
}

#include "lumoclient.moc"
