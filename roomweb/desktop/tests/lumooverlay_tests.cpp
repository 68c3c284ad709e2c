// The overlay controller against game sides played by fake processes: registration, the
// link's life, what the game side may ask and what the pages are told.
#include <gtest/gtest.h>

#include <windows.h>

#include <QSignalSpy>
#include <QVariantMap>
#include <memory>
#include <string>

#include "common/tinyipc/ipcserver.h"
#include "kzbase/testing.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/desktop/overlay/lumooverlay.h"
#include "roomweb/desktop/overlay/lumooverlay_p.h"
#include "roomweb/desktop/tests/overlayfixture.h"
#include "tests/support/nestedjson.h"
#include "win32/testing.h"

namespace {

namespace wt = win32::testing;

// A game counts as taken when a mutex exists whose name is this prefix followed by the game's
// decimal pid. The tests create that name themselves to hold the game, and they probe it again
// after a stop or a link end to see that it was released.
constexpr const char kGameMutexPrefix[] = "{8796433A-736B-4FE7-CD08-BC0E7E8F12C3}_";
// A helper counts as running for a game when a mutex exists whose name is this prefix followed by
// the game's decimal pid. While it exists, enumGame leaves that game's window out and logs "pre
// load exe running".
constexpr const char kHelperMutexPrefix[] = "{AEAA74E3-4482-7503-5C41-6C667BFD073C}_n_glazer_";

// Each test gets a new LumoOverlay built on `root`, together with the overlay windows that game
// input may be posted to.
class OverlayController : public OverlayFolderTest {
protected:
    // The controller lives behind a unique_ptr so that a test can destroy it partway through and
    // then check what its destruction told the pages and the game.
    OverlayController() : overlay(std::make_unique<LumoOverlay>(&root)) {}

    // Registers the game with one overlay window: the page's id 7 and the handle of
    // `windows.chat`.
    bool start(const GameSide& game, QVariantMap extra = {}) {
        // The page's window id is the unsigned 7. The native handle is the chat window's handle
        // cut to 32 bits through uintptr_t, and the assertions below repeat that conversion so the
        // values compare equal.
        QVariantMap params{{"windowId", 7u},
                           {"nativeHandle", uint(reinterpret_cast<uintptr_t>(windows.chat))},
                           {"name", "chat"},
                           {"rect", QVariantMap{{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}}};
        // QVariantMap::insert replaces an existing key, so `extra` can override the defaults. For
        // example, {{"windowId", menu}} replaces the 7 with the menu window's handle.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            params.insert(it.key(), it.value());
        // Gives back startOverlay's answer as it stands. The tests below show it is false for a
        // pid already registered, for a game whose mutex is held and for a process showing no game
        // window.
        return overlay->startOverlay(game.pid(), game.threadId, params);
    }
    // Because && short-circuits, connect is only tried after registration has succeeded.
    bool startAndLink(GameSide& game) { return start(game) && game.connect(); }

    // enumGame hands back a future, so this helper blocks on it and returns the list of matching
    // windows.
    QVariantList enumGame(const QVariantList& titles) {
        QFuture<QVariantList> future = overlay->enumGame(titles);
        future.waitForFinished();
        return future.result();
    }

    // Builds the map a page is expected to receive, with the notice type as a QString and the pid
    // as uint, so that a whole-map comparison matches on type as well as value.
    static QVariantMap notice(const char* type, DWORD pid) {
        return {{"type", QString(type)}, {"pid", uint(pid)}};
    }

    // Parent for the overlay under test. The overlay publishes itself on this object as the
    // "Overlay" property.
    QObject root;
    // Windows owned by a peer process. Game input addressed to them is checked through
    // `windows.peer`.
    OverlayWindows windows;
    // Declared after `root` and `windows`, so it is destroyed before either of them.
    std::unique_ptr<LumoOverlay> overlay;
};

// ---- Registration ----

TEST_F(OverlayController, IsTheRootsOverlay) {
    // The object name and the property name on `root` are the same string.
    EXPECT_EQ(overlay->objectName(), "Overlay");
    EXPECT_EQ(root.property("Overlay").value<QObject*>(), overlay.get());
}

// Covers three starts in a row: a duplicate registration is refused without starting a process,
// and after a stop the same pid registers again and starts a second process.
TEST_F(OverlayController, StartTwiceAndAgainAfterStop) {
    GameSide game;
    EXPECT_TRUE(start(game));
    EXPECT_EQ(wt::startedProcesses().size(), 1u);
    // The same pid while still registered is refused, and the started-process count stays at 1.
    EXPECT_FALSE(start(game));
    EXPECT_TRUE(log.contains("startOverlay failed, already exist overlay"));
    EXPECT_EQ(wt::startedProcesses().size(), 1u);

    // Stopping releases the game mutex, which is what lets the third start succeed.
    overlay->stopOverlay(game.pid());
    EXPECT_TRUE(log.contains("stopOverlay, pid=" + std::to_string(game.pid())));
    EXPECT_TRUE(start(game)) << "the game mutex was let go";
    EXPECT_EQ(wt::startedProcesses().size(), 2u);
    EXPECT_TRUE(log.contains("startOverlay, pid=" + std::to_string(game.pid()) +
                             ", threadId=" + std::to_string(game.threadId)));
}

// The held mutex blocks only this game's pid. `other` carries the same title and is still listed
// and can still be used.
TEST_F(OverlayController, AHeldGameMutexRefusesTheGameAndHidesItsWindow) {
    GameSide game;
    GameSide other(L"Star Miner");
    // The test creates the mutex without taking ownership, so the mere existence of the name is
    // enough for the overlay to refuse the game.
    HANDLE held =
        CreateMutexA(nullptr, FALSE, (kGameMutexPrefix + std::to_string(game.pid())).c_str());
    ASSERT_NE(held, nullptr);

    EXPECT_FALSE(start(game));
    EXPECT_TRUE(log.contains("startOverlay failed, game already used"));
    EXPECT_TRUE(wt::startedProcesses().empty());

    // Both windows carry the title "Star Miner", yet only `other` is returned. The held game is
    // skipped and logged under its pid.
    const QVariantList found = enumGame({"Star Miner"});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].toMap().value("pid").toUInt(), other.pid());
    EXPECT_TRUE(log.contains("process already in overlay, title=Star Miner, pid=" +
                             std::to_string(game.pid())));
    // Once its only handle is closed, the named mutex no longer exists, and the same registration
    // succeeds.
    CloseHandle(held);
    EXPECT_TRUE(start(game));
}

TEST_F(OverlayController, ARunningHelperHidesTheWindow) {
    GameSide game;
    HANDLE helper =
        CreateMutexA(nullptr, FALSE, (kHelperMutexPrefix + std::to_string(game.pid())).c_str());
    // With the helper mutex present the result is empty. After the handle is closed, the same
    // query finds the one window.
    EXPECT_TRUE(enumGame({"Star Miner"}).isEmpty());
    EXPECT_TRUE(log.contains("pre load exe running"));
    CloseHandle(helper);
    EXPECT_EQ(enumGame({"Star Miner"}).size(), 1);
}

// Of four game windows, two are listed: a minimised window counts as visible and is flagged
// iconic, while a hidden window and one with an unrequested title are left out.
TEST_F(OverlayController, EnumGameListsVisibleTitledWindowsWithAGivenTitle) {
    GameSide game;
    GameSide minimised(L"Moon Farm");
    ShowWindow(minimised.window, SW_MINIMIZE);
    GameSide hidden(L"Star Miner");
    ShowWindow(hidden.window, SW_HIDE);
    GameSide otherTitle(L"Editor");

    const QVariantList found = enumGame({"Star Miner", "Moon Farm"});
    ASSERT_EQ(found.size(), 2);
    // The full entry for a visible, non-minimised window: pid and threadId as int, hwnd as the
    // handle cut to uint, and iconic 0.
    EXPECT_EQ(found[0].toMap(),
              (QVariantMap{{"title", "Star Miner"},
                           {"pid", int(game.pid())},
                           {"threadId", int(game.threadId)},
                           {"hwnd", uint(reinterpret_cast<uintptr_t>(game.window))},
                           {"iconic", 0}}));
    EXPECT_EQ(found[1].toMap().value("pid").toUInt(), minimised.pid());
    // The minimised window is reported with iconic set to 1.
    EXPECT_EQ(found[1].toMap().value("iconic"), QVariant(1));

    // An empty title list matches nothing.
    EXPECT_TRUE(enumGame({}).isEmpty());
    // The probe only opens the mutexes: the game can still be registered.
    EXPECT_TRUE(start(game));
}

// Every case fails with the same log line. A hidden window, an empty title, no window at all, the
// test's own process and a pid no process holds are all treated as showing no game window.
TEST_F(OverlayController, OnlyAProcessShowingAGameWindowIsRegistered) {
    GameSide hidden;
    ShowWindow(hidden.window, SW_HIDE);
    GameSide untitled(L"");
    wt::PeerProcess windowless;
    struct Case {
        const char* name;
        DWORD pid;
    };
    const Case cases[] = {{"Hidden", hidden.pid()},
                          {"Untitled", untitled.pid()},
                          {"Windowless", windowless.pid()},
                          {"ThisProcess", GetCurrentProcessId()},
                          {"NoProcess", 0x7FFFFFF0}};
    // Each case is passed a minimal parameter map holding only the window id.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(overlay->startOverlay(c.pid, 1, {{"windowId", 7}}));
    }
    // One "no game window" line for each of the five cases.
    EXPECT_EQ(log.find("startOverlay failed, no game window").size(), std::size(cases));
    EXPECT_TRUE(wt::startedProcesses().empty());
}

// Both games register window id 7. The lookup returns the lower pid whatever order they started
// in, and after that game stops it returns the other one.
TEST_F(OverlayController, ProcessIdOfRegisteredWindows) {
    GameSide first;
    GameSide second(L"Moon Farm");
    ASSERT_TRUE(start(second));
    ASSERT_TRUE(start(first));
    EXPECT_EQ(overlay->processId(7), std::min(first.pid(), second.pid()));
    // A window id that nobody registered gives 0.
    EXPECT_EQ(overlay->processId(8), 0u);
    overlay->stopOverlay(std::min(first.pid(), second.pid()));
    EXPECT_EQ(overlay->processId(7), std::max(first.pid(), second.pid()));
}

// ---- The link ----

TEST_F(OverlayController, GameProcessIsAnsweredWithTheOverlayConfiguration) {
    // -1 for maxWidth and a single hotkey are passed through unchanged into the configuration the
    // game is sent.
    GameSide game;
    ASSERT_TRUE(start(
        game, {{"maxWidth", -1},
               {"hotkey", QVariantMap{{"name", "toggle"}, {"keyCode", 192}, {"shift", true}}}}));
    ASSERT_TRUE(game.connect());
    EXPECT_TRUE(log.contains("client connect, pid=" + std::to_string(game.pid())));
    // The game's "game.process" request is answered with exactly one "overlay.init" command
    // carrying the configuration.
    ASSERT_TRUE(game.send("game.process", "{}"));
    ASSERT_TRUE(game.waitForCommands(1));
    const auto commands = game.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].topic, "overlay.init");
    const Json::Value& init = commands[0].body;
    EXPECT_TRUE(init["processEnabled"].asBool());
    EXPECT_TRUE(init["directMessageInput"].asBool());
    EXPECT_FALSE(init["showfps"].asBool());
    EXPECT_EQ(init["fpsPosition"].asUInt(), 1u);
    EXPECT_EQ(init["dragMode"].asUInt(), 1u);
    ASSERT_EQ(init["hotkeys"].size(), 1u);
    EXPECT_EQ(init["hotkeys"][0]["keyCode"].asInt(), 192);
    EXPECT_TRUE(init["hotkeys"][0]["shift"].asBool());
    ASSERT_EQ(init["windows"].size(), 1u);
    const Json::Value& window = init["windows"][0];
    EXPECT_EQ(window["windowId"].asUInt(), 7u);
    EXPECT_EQ(window["nativeHandle"].asUInt(), uint(reinterpret_cast<uintptr_t>(windows.chat)));
    // -1 comes back as 4294967295, the same bits read as an unsigned 32-bit value.
    EXPECT_EQ(window["maxWidth"].asUInt(), 4294967295u);
    EXPECT_EQ(window["rect"]["height"].asInt(), 4);
    // Members the registration did not set, such as caption, are left out instead of being sent
    // empty.
    EXPECT_FALSE(window.isMember("caption"));
}

// A link is refused until the pid is registered. The request the stranger sends after the refusal
// never produces a command for it.
TEST_F(OverlayController, AnUnregisteredProcessCannotLink) {
    GameSide stranger;
    EXPECT_FALSE(stranger.connect());
    EXPECT_TRUE(
        log.contains("client refused, not registered, pid=" + std::to_string(stranger.pid())));
    stranger.send("game.process", "{}");
    // A registered game's request goes the same way and is answered; the stranger's is not.
    GameSide game(L"Moon Farm");
    // A registered game sending the same request through the same channel gets its answer, which
    // shows the stranger's silence comes from the refusal.
    ASSERT_TRUE(startAndLink(game));
    ASSERT_TRUE(game.send("game.process", "{}"));
    ASSERT_TRUE(game.waitForCommands(1));
    EXPECT_TRUE(stranger.commands().empty());
}

// Stopping closes the link from this side. The pages get no notice, the pid can no longer link,
// and commands for it go nowhere.
TEST_F(OverlayController, AStoppedGameIsAnsweredByNothing) {
    GameSide game;
    ASSERT_TRUE(startAndLink(game));
    QSignalSpy notices(overlay.get(), &LumoOverlay::sigOverlay2Channel);
    overlay->stopOverlay(game.pid());
    EXPECT_TRUE(wt::waitUntil([&] { return game.disconnects(game.link) == 1; }));
    EXPECT_EQ(notices.count(), 0) << "the link was closed by this side";
    EXPECT_FALSE(game.connect()) << "no longer registered";
    overlay->hideWindow(game.pid());
    EXPECT_TRUE(game.commands().empty());
}

// A link ended by the game is reported to the pages as ProcessExit, whether the game is killed or
// sends the disconnect message itself. Either way the window and the game mutex are released.
TEST_F(OverlayController, ProcessExitWhenTheLinkEndsThenItCanStartAgain) {
    struct Case {
        const char* name;
        bool kill;  // else the game side says it disconnects
    };
    for (const Case c : {Case{"GameKilled", true}, Case{"GameDisconnects", false}}) {
        SCOPED_TRACE(c.name);
        GameSide game;
        const DWORD pid = game.pid();
        ASSERT_TRUE(startAndLink(game));
        QSignalSpy notices(overlay.get(), &LumoOverlay::sigOverlay2Channel);
        if (c.kill) {
            game.peer.kill();
        } else {
            // Finds the overlay's message-only STATIC window by the channel name. The narrow name
            // is widened byte by byte into the title searched for.
            const std::string name = LumoOverlayPrivate::channelName();
            const HWND server = FindWindowExW(HWND_MESSAGE, nullptr, L"STATIC",
                                              std::wstring(name.begin(), name.end()).c_str());
            // The disconnect is sent from the game process's own thread and carries the game's pid
            // as wParam.
            game.peer.run([&] { SendMessageW(server, tinyipc::protocol::kDisconnect, pid, 0); });
        }
        ASSERT_TRUE(wt::waitUntil([&] { return notices.count() == 1; }));
        EXPECT_EQ(notices[0][0].toMap(), notice("ProcessExit", pid));
        EXPECT_TRUE(log.contains("client close, pid=" + std::to_string(pid)));
        EXPECT_EQ(overlay->processId(7), 0u);
        // The game mutex is gone, so the pid no longer counts as already having an overlay.
        EXPECT_FALSE(LumoOverlayPrivate::isProcessAlreadyHaveOverlay(pid)) << "mutex let go";
        // Only the disconnect case registers again, because in the kill case the process is gone.
        if (!c.kill) {
            EXPECT_TRUE(start(game));
        }
    }
}

// A second connect from the same game closes the first link without telling the pages. Later
// commands go to the new link, and the game still counts as linked.
TEST_F(OverlayController, ASecondLinkReplacesTheFirst) {
    GameSide game;
    ASSERT_TRUE(startAndLink(game));
    const HWND first = game.link;
    QSignalSpy notices(overlay.get(), &LumoOverlay::sigOverlay2Channel);
    ASSERT_TRUE(game.connect());
    EXPECT_TRUE(wt::waitUntil([&] { return game.disconnects(first) == 1; }));
    EXPECT_TRUE(log.contains("client replaces the previous link"));
    EXPECT_EQ(notices.count(), 0);

    overlay->hideWindow(game.pid());
    ASSERT_TRUE(game.waitForCommands(1));
    EXPECT_EQ(game.peer.received(WM_COPYDATA)[0].window, game.link);
    overlay->closeWindow(game.pid());
    // closeWindow notifies the pages only for a linked game, so this single notice shows the game
    // is still linked.
    EXPECT_EQ(notices.count(), 1) << "still linked";
}

// Before the game links, commands and closeWindow's notice are dropped. After it links, each call
// produces one command in the order the calls were made, and closeWindow sends the pages a notice
// instead of a command.
TEST_F(OverlayController, CommandsGoOnlyToALinkedGame) {
    GameSide game;
    ASSERT_TRUE(start(game));
    QSignalSpy notices(overlay.get(), &LumoOverlay::sigOverlay2Channel);
    overlay->hideWindow(game.pid());
    overlay->intercept(game.pid(), true);
    overlay->closeWindow(game.pid());
    EXPECT_EQ(notices.count(), 0);
    ASSERT_TRUE(game.connect());

    overlay->intercept(game.pid(), true);
    overlay->hideWindow(game.pid());
    overlay->notifyCursorChanged(game.pid(), "hand");
    overlay->notifyFrameUpdate(game.pid(), 7);
    overlay->closeWindow(game.pid());
    // Four commands: intercept, show/hide, cursor and framebuffer. closeWindow adds none.
    ASSERT_TRUE(game.waitForCommands(4));
    const auto commands = game.commands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].topic, "command.input.intercept");
    EXPECT_TRUE(commands[0].body["intercept"].asBool());
    EXPECT_EQ(commands[1].topic, "command.showhide");
    EXPECT_EQ(commands[1].body["show"], Json::Value(false));
    EXPECT_EQ(commands[2].body["cursor"].asString(), "hand");
    EXPECT_EQ(commands[3].topic, "window.framebuffer");
    EXPECT_EQ(commands[3].body["windowId"].asUInt(), 7u);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toMap(), notice("CloseWindow", game.pid()));
}

// Each intercept report from the game becomes one signal carrying the pid as uint and the reported
// flag, in the order the reports were sent.
TEST_F(OverlayController, InterceptReportsFromTheGameSide) {
    GameSide game;
    ASSERT_TRUE(startAndLink(game));
    QSignalSpy changes(overlay.get(), &LumoOverlay::sigGameInputInterceptChanged);
    ASSERT_TRUE(game.send("game.input.intercept", R"({"intercepting": true})"));
    ASSERT_TRUE(game.send("game.input.intercept", R"({"intercepting": false})"));
    ASSERT_TRUE(wt::waitUntil([&] { return changes.count() == 2; }));
    EXPECT_EQ(changes[0], (QList<QVariant>{uint(game.pid()), true}));
    EXPECT_EQ(changes[1], (QList<QVariant>{uint(game.pid()), false}));
    EXPECT_TRUE(log.contains("client intercept changed, pid=" + std::to_string(game.pid()) +
                             ", intercept=true"));
}

// The two relays pass the map on unchanged, each through its own signal, without involving any
// game.
TEST_F(OverlayController, RelaysBetweenThePages) {
    QSignalSpy toOverlay(overlay.get(), &LumoOverlay::sigChannel2Overlay);
    QSignalSpy toChannel(overlay.get(), &LumoOverlay::sigOverlay2Channel);
    overlay->Channel2Overlay({{"a", 1}});
    overlay->Overlay2Channel({{"b", 2}});
    ASSERT_EQ(toOverlay.count(), 1);
    EXPECT_EQ(toOverlay[0][0].toMap(), (QVariantMap{{"a", 1}}));
    ASSERT_EQ(toChannel.count(), 1);
    EXPECT_EQ(toChannel[0][0].toMap(), (QVariantMap{{"b", 2}}));
}

// Destroying the overlay sends ProcessExit for the linked game and closes its link. A slot reached
// by that signal can still call the object, which by then reports no owner for window 7.
TEST_F(OverlayController, DestroyingTheOverlayEndsEveryLink) {
    GameSide game;
    ASSERT_TRUE(startAndLink(game));
    QList<QVariantMap> heard;
    QList<quint32> owners;
    LumoOverlay* raw = overlay.get();
    // A page hearing of the end may still ask the object.
    QObject::connect(raw, &LumoOverlay::sigOverlay2Channel, [&](const QVariantMap& info) {
        heard << info;
        owners << raw->processId(7);
    });
    overlay.reset();
    EXPECT_EQ(heard, (QList<QVariantMap>{notice("ProcessExit", game.pid())}));
    EXPECT_EQ(owners, (QList<quint32>{0}));
    EXPECT_TRUE(wt::waitUntil([&] { return game.disconnects(game.link) == 1; }));
    // The game mutex went with it.
    LumoOverlay next(&root);
    // A new overlay can register the same pid at once, which shows the game mutex was released.
    EXPECT_TRUE(next.startOverlay(game.pid(), game.threadId, {{"windowId", 7}}));
}

// ---- Input and untrusted payloads ----

TEST_F(OverlayController, GameInputReachesOnlyTheGamesWindowsAndOnlyInput) {
    GameSide game;
    const uint chat = uint(reinterpret_cast<uintptr_t>(windows.chat));
    const uint menu = uint(reinterpret_cast<uintptr_t>(windows.menu));
    const uint other = uint(reinterpret_cast<uintptr_t>(windows.other));
    // The windowId override replaces the default 7 with the menu handle.
    ASSERT_TRUE(start(game, {{"windowId", menu}}));
    ASSERT_TRUE(game.connect());
    struct Case {
        const char* name;
        uint window;
        uint msg;
        bool posted;
    };
    // The posted cases mark both ends of the two accepted message ranges, and the two "JustPast"
    // cases sit one past each range. Messages outside both ranges are dropped even when addressed
    // to an owned window.
    const Case cases[] = {
        {"KeyDownToTheNativeHandle", chat, 0x0100, true},
        {"LastKeyMessage", chat, 0x0109, true},
        {"MouseMove", chat, 0x0200, true},
        {"HorizontalWheel", chat, 0x020E, true},
        {"ThePagesWindowId", menu, 0x0201, true},
        {"AnotherWindow", other, 0x0100, false},
        {"Close", chat, WM_CLOSE, false},
        {"CopyData", chat, WM_COPYDATA, false},
        {"JustPastTheKeys", chat, 0x010A, false},
        {"JustPastTheMouse", chat, 0x020F, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.peer.clearReceived();
        // The body carries an extra member the handler ignores, and an lparam of 4294967295, the
        // largest value that fits in 32 bits, which must arrive unchanged.
        const std::string body = "{\"windowId\": " + std::to_string(c.window) +
                                 ", \"msg\": " + std::to_string(c.msg) +
                                 ", \"wparam\": 65, \"lparam\": 4294967295, \"extra\": [1]}";
        ASSERT_TRUE(game.send("game.input", body));
        // Every message is handled in order: a "game.process" answered means the input
        // before it was handled too.
        const size_t answered = game.commands().size();
        ASSERT_TRUE(game.send("game.process", "{}"));
        ASSERT_TRUE(game.waitForCommands(answered + 1));
        if (c.posted) {
            ASSERT_TRUE(windows.peer.waitForMessages(c.msg, 1));
            const auto got = windows.peer.received(c.msg)[0];
            EXPECT_EQ(uint(reinterpret_cast<uintptr_t>(got.window)), c.window);
            EXPECT_EQ(got.wParam, 65u);
            EXPECT_EQ(uint32_t(got.lParam), 4294967295u);
        } else {
            EXPECT_TRUE(windows.peer.received().empty());
        }
    }
    // Each of the five rejected cases logs one drop.
    EXPECT_EQ(log.find("game input dropped, pid=").size(), 5u);
}

// Every malformed, mistyped or unknown payload is dropped without any effect: no answer, no posted
// input and no intercept signal.
TEST_F(OverlayController, UntrustedPayloadsAreDropped) {
    GameSide game;
    ASSERT_TRUE(startAndLink(game));
    QSignalSpy changes(overlay.get(), &LumoOverlay::sigGameInputInterceptChanged);
    const std::string chat = std::to_string(uint(reinterpret_cast<uintptr_t>(windows.chat)));
    // Serialises a real message with a chosen kind, so a case can break a single field while
    // everything else stays well formed.
    const auto payload = [](uint32_t kind, const std::string& topic, const std::string& body) {
        std::string out;
        OverlayMessage message(topic, body);
        message.setKind(kind);
        message.write(out);
        return out;
    };
    // Keeps only the leading kind and topic of a well-formed input message, so the case can append
    // a body length of its own.
    const std::string input = payload(100, "game.input", "{}").substr(0, 18);  // kind, topic
    struct Case {
        const char* name;
        std::string payload;
    };
    // clang-format off
    const Case cases[] = {
        {"OtherKind", payload(101, "game.process", "{}")},
        {"KindOnly", std::string("\x64\0\0\0", 4)},
        {"TopicBeyondTheBytes", std::string("\x64\0\0\0\xFF\xFF\xFF\x7F", 8) + "game.process"},
        {"BodyBeyondTheBytes", input + std::string("\xFF\xFF\xFF\xFF{}", 6)},
        {"BodyCut", payload(100, "game.process", "{}").substr(0, 25)},
        {"NotJson", payload(100, "game.process", "{\"a\":")},
        {"DeeplyNested", payload(100, "game.input", std::string(5000, '[') + std::string(5000, ']'))},
        {"UnknownTopic", payload(100, "game.proces", "{}")},
        {"TopicWithNul", payload(100, std::string("game.process\0", 13), "{}")},
        {"InputMemberMissing", payload(100, "game.input", "{\"windowId\":" + chat + ",\"msg\":256,\"wparam\":1}")},
        {"InputNegative", payload(100, "game.input", "{\"windowId\":" + chat + ",\"msg\":256,\"wparam\":-1,\"lparam\":0}")},
        {"InputTooWide", payload(100, "game.input", "{\"windowId\":" + chat + ",\"msg\":256,\"wparam\":4294967296,\"lparam\":0}")},
        {"InputString", payload(100, "game.input", "{\"windowId\":\"" + chat + "\",\"msg\":256,\"wparam\":1,\"lparam\":0}")},
        {"InputFraction", payload(100, "game.input", "{\"windowId\":" + chat + ",\"msg\":256.5,\"wparam\":1,\"lparam\":0}")},
        {"InputNotAnObject", payload(100, "game.input", "[1,2,3,4]")},
        {"InterceptNotABool", payload(100, "game.input.intercept", "{\"intercepting\":\"yes\"}")},
        {"InterceptNotAnObject", payload(100, "game.input.intercept", "[true]")},
        {"IgnoredTopic", payload(100, "graphics.fps", "{\"fps\":60}")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each payload is sent on its own. Sending must succeed even though the overlay will drop
        // the payload.
        ASSERT_TRUE(game.sendPayload(c.payload));
    }
    // Handled in order: once this is answered, every payload before it was handled.
    ASSERT_TRUE(game.send("game.process", "{}"));
    ASSERT_TRUE(game.waitForCommands(1));
    // Only the trailing request was answered, so none of the payloads before it produced a
    // command.
    EXPECT_EQ(game.commands().size(), 1u);
    EXPECT_TRUE(windows.peer.received().empty());
    EXPECT_EQ(changes.count(), 0);
    // Only the deeply nested case has a log line of its own that this test checks.
    EXPECT_TRUE(log.contains("body dropped, nested deeper than 256 levels"));
}

// A body is read as deep as any outside JSON may go and no deeper: a deeper one never
// reaches its handler ("game.input" logs each body it drops) and is logged.
TEST_F(OverlayController, BodiesDeeperThanTheJsonLimitAreDropped) {
    // Each row sends a body of a given nesting depth. Only a body no deeper than
    // lumo::kJsonMaxDepth reaches the handler, which then drops it for lacking its members.
    GameSide game;
    ASSERT_TRUE(startAndLink(game));
    const struct {
        const char* name;
        unsigned depth;
        const char* inner;
        bool handled;
    } rows[] = {
        {"as deep as the limit, holding a value", lumo::kJsonMaxDepth, "0", true},
        {"one level deeper, empty inside", lumo::kJsonMaxDepth + 1, "", false},
        {"one level deeper, holding a value", lumo::kJsonMaxDepth + 1, "0", false},
        {"within the reader's own limit", 1000, "0", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The log is cleared for each row, so the two checks below see only this row's lines.
        kzbase::testing::clearLog();
        const size_t answered = game.commands().size();
        ASSERT_TRUE(game.send("game.input", nestedJson(row.depth, row.inner)));
        // Handled in order: once this is answered, the body before it was handled.
        ASSERT_TRUE(game.send("game.process", "{}"));
        ASSERT_TRUE(game.waitForCommands(answered + 1));
        // Exactly one of the two lines appears for each row: "bad members" when the body reached
        // its handler, the depth line when it did not.
        EXPECT_EQ(log.contains("game input dropped, bad members"), row.handled);
        EXPECT_EQ(log.contains("body dropped, nested deeper than 256 levels"), !row.handled);
    }
}

}  // namespace
