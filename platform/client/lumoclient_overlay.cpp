// "Overlay" as a page uses it, driven through its meta-object by name as the JavaScript
// binding does, with a stand-in game process on the other end of the link, speaking the
// link's bytes itself. It links no code of roomweb.
#include "lumoclient_overlay.h"

#include <windows.h>

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <cstdio>
#include <string>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// kConnect is sent by the game to the client's window with the link window in wParam; kAccept is
// the reply the game waits for.
constexpr UINT kConnect = 0x8201;
constexpr UINT kAccept = 0x8202;

// Writes the lowest byte first.
void appendUint32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// Rebuilds the value from the highest byte down, so bytes 05 00 00 00 at `at` read as 5.
uint32_t readUint32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// The game side of the link: a window to show, one to link from.
class Game {
public:
    // The window titled "Star Miner" is the one that enumGame is asked to find below. The client's
    // window is looked up among message-only STATIC windows by a fixed prefix plus this process's
    // id; if none is found, `server` stays null and connect fails.
    Game() {
        window = peer.createWindow(L"GameFrame", L"Star Miner", nullptr);
        ShowWindow(window, SW_SHOW);
        link = peer.createWindow(L"OverlayLink", L"overlay-link");
        const std::string name = "005ed5df-7af0-4e9e-b56e-afe929db0696_lumoquarn2_" +
                                 std::to_string(GetCurrentProcessId());
        server = FindWindowExW(HWND_MESSAGE, nullptr, L"STATIC",
                               std::wstring(name.begin(), name.end()).c_str());
    }

    // The connect message is sent from the peer's side, and the result is whether one kAccept
    // arrives.
    bool connect() {
        peer.run([&] { SendMessageW(server, kConnect, reinterpret_cast<WPARAM>(link), 0); });
        return peer.waitForMessages(kAccept, 1);
    }
    // A packet (mark 1, 0, 0) around the message: kind 100, the topic, the body.
    void send(const std::string& topic, const std::string& body) {
        // E.g. topic "game.process" (12 bytes) and body "{}" give 16 + 4 + 12 + 4 + 2 = 38 bytes.
        std::string bytes;
        for (uint32_t word : {1u, 0u, 0u, 100u})
            appendUint32(bytes, word);
        appendUint32(bytes, uint32_t(topic.size()));
        bytes += topic;
        appendUint32(bytes, uint32_t(body.size()));
        bytes += body;
        peer.sendCopyData(server, peer.pid(), bytes, link);
    }
    // Prints the commands received from the `from`th on.
    void printCommands(size_t from) {
        // Parses the same layout: the topic length at offset 16, the topic from 20, and the body
        // from 24 plus the topic length, skipping the body's 4-byte length. `from` indexes every
        // WM_COPYDATA received so far.
        const auto received = peer.received(WM_COPYDATA);
        for (size_t i = from; i < received.size(); ++i) {
            const std::string& bytes = received[i].data;
            const size_t topicLength = readUint32(bytes, 16);
            const std::string topic = bytes.substr(20, topicLength);
            const std::string body = bytes.substr(24 + topicLength);
            std::printf("  the game received \"%s\": %s", topic.c_str(), body.c_str());
        }
    }

    wt::PeerProcess peer;
    HWND window = nullptr;
    HWND link = nullptr;
    HWND server = nullptr;
};

// Prints what the channel page hears of the overlay.
class OverlayListener : public QObject {
    Q_OBJECT
public:
    // Counted so that the end of the walk can wait for exactly one notice.
    int notices = 0;
public slots:
    void onNotice(QVariantMap info) {
        ++notices;
        std::printf("  the channel page heard %s for the game's process\n",
                    qPrintable(info.value("type").toString()));
    }
};

}  // namespace

void walkOverlay(QObject* lumoRoot) {
    QObject* overlay = lumoRoot ? lumoRoot->property("Overlay").value<QObject*>() : nullptr;
    if (!overlay) {
        std::printf("lumoclient: no Overlay\n");
        return;
    }
    Game game;
    wt::PeerProcess views;  // the client's overlay window, as the game side sees it
    const HWND view = views.createWindow(L"OverlayView", L"overlay view", nullptr);
    OverlayListener page;
    QObject::connect(overlay, SIGNAL(sigOverlay2Channel(QVariantMap)), &page,
                     SLOT(onNotice(QVariantMap)));

    std::printf("lumoclient: the page looks for \"Star Miner\" with enumGame\n");
    // enumGame returns a QFuture, so the walk blocks until its result is ready.
    QFuture<QVariantList> future;
    QMetaObject::invokeMethod(overlay, "enumGame", Q_RETURN_ARG(QFuture<QVariantList>, future),
                              Q_ARG(QVariantList, QVariantList{"Star Miner"}));
    future.waitForFinished();
    const QVariantList found = future.result();
    for (const QVariant& v : found) {
        const QVariantMap w = v.toMap();
        std::printf("  found \"%s\", the game's process %s, iconic %d\n",
                    qPrintable(w.value("title").toString()),
                    w.value("pid").toUInt() == game.peer.pid() ? "as expected" : "another",
                    w.value("iconic").toInt());
    }

    std::printf("lumoclient: the page registers the game with startOverlay\n");
    // Between the two setFakeProcesses calls, the process startOverlay starts is listed by
    // startedProcesses, which is cleared first so only this call's starts appear.
    wt::setFakeProcesses(true);
    wt::clearStartedProcesses();
    bool started = false;
    // nativeHandle carries the view window's handle as a uint, the same number that game.input's
    // windowId sends later.
    const QVariantMap params{
        {"windowId", 7},
        {"nativeHandle", uint(reinterpret_cast<uintptr_t>(view))},
        {"name", "chat"},
        {"maxWidth", -1},
        {"rect", QVariantMap{{"x", 0}, {"y", 0}, {"width", 320}, {"height", 240}}}};
    // The second argument is the id of the thread that made the game window.
    QMetaObject::invokeMethod(
        overlay, "startOverlay", Q_RETURN_ARG(bool, started), Q_ARG(uint, game.peer.pid()),
        Q_ARG(uint, GetWindowThreadProcessId(game.window, nullptr)), Q_ARG(QVariantMap, params));
    std::printf("  startOverlay answered %s\n", started ? "true" : "false");
    for (const wt::StartedProcess& p : wt::startedProcesses())
        std::printf("  the launcher started: %s\n", p.commandLine.c_str());
    wt::setFakeProcesses(false);

    std::printf("lumoclient: the game side links and sends \"game.process\"\n");
    std::printf("  linked: %s\n", game.connect() ? "yes" : "no");
    game.send("game.process", "{}");
    // Waits for the first command the game receives and prints it from index 0.
    game.peer.waitForMessages(WM_COPYDATA, 1);
    game.printCommands(0);

    std::printf("lumoclient: the game hands a key press to its overlay window\n");
    // msg 256 is 0x0100, the message the view window is then awaited for, with wparam 65 as the
    // key.
    game.send("game.input",
              "{\"windowId\": " + std::to_string(uint(reinterpret_cast<uintptr_t>(view))) +
                  ", \"msg\": 256, \"wparam\": 65, \"lparam\": 1}");
    if (views.waitForMessages(0x0100, 1))
        std::printf("  the overlay window received WM_KEYDOWN with key %llu\n",
                    static_cast<unsigned long long>(views.received(0x0100)[0].wParam));

    std::printf("lumoclient: the page sends intercept and hideWindow\n");
    QMetaObject::invokeMethod(overlay, "intercept", Q_ARG(uint, game.peer.pid()),
                              Q_ARG(bool, true));
    QMetaObject::invokeMethod(overlay, "hideWindow", Q_ARG(uint, game.peer.pid()));
    // Waits until three commands have arrived in all and prints from index 1, so only the two
    // after the first.
    game.peer.waitForMessages(WM_COPYDATA, 3);
    game.printCommands(1);

    std::printf("lumoclient: the game ends\n");
    game.peer.kill();
    // The walk succeeds only once the page has counted exactly one notice after the game's process
    // is killed.
    if (!wt::waitUntil([&] { return page.notices == 1; }))
        std::printf("  the channel page heard nothing\n");
}

#include "lumoclient_overlay.moc"
