// The server against peers played by other threads with process ids of their own.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/tinyipc/connection.h"
#include "tests/support/logcapture.h"
#include "common/tinyipc/ipcserver.h"
#include "win32/testing.h"
#include "common/tinyipc/windowserver.h"

namespace wt = win32::testing;
namespace proto = tinyipc::protocol;
using tinyipc::IpcClient;

namespace {

// One listener call as recorded. pid is copied at call time, so it can still be read after the
// client itself has been freed.
struct Event {
    std::string kind;  // "connect", "close" or "message"
    IpcClient* client;
    uint32_t pid;
    uint32_t a = 0;
    uint32_t b = 0;
    std::string payload;
};

class RecordingListener : public tinyipc::IpcServerListener {
public:
    std::vector<Event> events;
    // Runs after the event is stored, so the hook sees its own event at the end of events.
    std::function<void(const Event&)> hook;  // runs inside the listener call

    // pid() is read during the call, because after onClientClose returns the client pointer may
    // only be compared, never dereferenced.
    void onClientConnect(IpcClient* c) override { add({"connect", c, c->pid(), 0, 0, {}}); }
    void onClientClose(IpcClient* c) override { add({"close", c, c->pid(), 0, 0, {}}); }
    void onClientMessage(IpcClient* c, uint32_t a, uint32_t b, const std::string& p) override {
        add({"message", c, c->pid(), a, b, p});
    }
    size_t count(const std::string& kind) const {
        size_t n = 0;
        for (const Event& e : events)
            n += e.kind == kind;
        return n;
    }

private:
    void add(const Event& e) {
        events.push_back(e);
        if (hook)
            hook(e);
    }
};

// A body of one unsigned 32-bit value, as the system's one writer.
class ValueMessage : public tinyipc::Message {
public:
    // The value rides in the kind field, so write() emits exactly four little-endian bytes after
    // the header.
    explicit ValueMessage(uint32_t v) : Message(v) {}
};

// Takes any mark, so tests can forge wrong-marked packets. For example, packetBytes(1, 3, 4, "")
// is 12 bytes: 01 00 00 00, 03 00 00 00, 04 00 00 00.
std::string packetBytes(uint32_t mark, uint32_t type, uint32_t value, const std::string& body) {
    std::string p;
    tinyipc::appendUint32(p, mark);
    tinyipc::appendUint32(p, type);
    tinyipc::appendUint32(p, value);
    return p + body;
}

class TinyIpc : public ::testing::Test {
protected:
    void SetUp() override {
        // A new name for each test, so FindWindowExW finds only this test's server window.
        static int serial = 0;
        m_name = "test-server-" + std::to_string(++serial);
        ASSERT_TRUE(m_server.start(m_name, &m_listener));
        const std::wstring title(m_name.begin(), m_name.end());
        // The server window is a message-only STATIC window titled with the server name. Tests
        // send raw protocol messages straight to it.
        m_serverWindow = FindWindowExW(HWND_MESSAGE, nullptr, L"STATIC", title.c_str());
        ASSERT_NE(m_serverWindow, nullptr);
    }
    void TearDown() override { m_server.stop(); }

    // The peer's connect request from a new window; waits for the listener to hear it.
    HWND connect(wt::PeerProcess& peer, const std::wstring& title) {
        HWND window = peer.createWindow(L"TinyPeer", title);
        // The count is taken before the request, so the wait tells this connect apart from earlier
        // ones.
        size_t before = m_listener.count("connect");
        requestConnect(peer, window);
        EXPECT_TRUE(wt::waitUntil([&] { return m_listener.count("connect") > before; }));
        return window;
    }
    void requestConnect(wt::PeerProcess& peer, HWND window) {
        peer.run([&] {
            // Sent from the peer's thread, so the server sees the connect coming from that peer's
            // process id.
            SendMessageW(m_serverWindow, proto::kConnect, reinterpret_cast<WPARAM>(window), 0);
        });
    }
    // What the server window answers to a WM_COPYDATA from the peer's thread.
    LRESULT sendFromPeer(wt::PeerProcess& peer, ULONG_PTR dwData, const std::string& bytes) {
        // -1 marks a call that never ran. The tests expect 1 for a packet the window took and 0
        // for a malformed one.
        LRESULT result = -1;
        peer.run([&] {
            // dwData carries the sender's claimed process id, and tests vary it to forge senders.
            COPYDATASTRUCT cds{dwData, static_cast<DWORD>(bytes.size()),
                               const_cast<char*>(bytes.data())};
            result = SendMessageW(m_serverWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        });
        return result;
    }
    IpcClient* lastConnected() const {
        // Searched newest first, so after several connects this returns the latest client.
        for (auto it = m_listener.events.rbegin(); it != m_listener.events.rend(); ++it) {
            if (it->kind == "connect")
                return it->client;
        }
        return nullptr;
    }

    std::string m_name;
    RecordingListener m_listener;
    tinyipc::WindowIpcServer m_server;
    HWND m_serverWindow = nullptr;
};

// The server's own windows, named as a client with the server's own process id, make no
// connection: a send to one would come back to the server as a client's message.
TEST_F(TinyIpc, TheServersOwnWindowsAreNoClient) {
    LogCapture log;
    const HWND logic = FindWindowExW(HWND_MESSAGE, nullptr, L"STATIC", L"IpcLogic");
    ASSERT_NE(logic, nullptr);
    wt::PeerProcess peer;
    // Both the server window and its IpcLogic window are offered as the peer's window.
    requestConnect(peer, m_serverWindow);
    requestConnect(peer, logic);
    // This real connect only returns once a connect is heard, so it also shows that the two
    // refused requests made no client.
    connect(peer, L"after them");
    EXPECT_EQ(m_listener.count("connect"), 1u);
    EXPECT_EQ(m_server.clientCount(), 1u);
    EXPECT_EQ(log.find("connect refused: the server's own window").size(), 2u);
}

TEST_F(TinyIpc, ConnectTwiceGivesTwoAcceptsAndOneConnection) {
    wt::PeerProcess peer;
    HWND window = connect(peer, L"peer-one");
    // Asking again with the same window earns a second kAccept but no second client and no second
    // watch.
    requestConnect(peer, window);
    ASSERT_TRUE(peer.waitForMessages(proto::kAccept, 2));
    for (const auto& m : peer.received(proto::kAccept)) {
        EXPECT_EQ(m.window, window);
        // The wParam of kAccept is the server's process id.
        EXPECT_EQ(m.wParam, GetCurrentProcessId());
    }
    EXPECT_EQ(m_listener.count("connect"), 1u);
    EXPECT_EQ(m_server.clientCount(), 1u);
    EXPECT_EQ(m_server.watchedCount(), 1u);
    IpcClient* client = lastConnected();
    EXPECT_EQ(client->pid(), peer.pid());
    EXPECT_EQ(client->name(), L"peer-one");
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->state(), IpcClient::kConnected);
}

TEST_F(TinyIpc, TwoWindowsWithOneTitleAreTwoConnections) {
    wt::PeerProcess first;
    wt::PeerProcess second;
    connect(first, L"same");
    connect(second, L"same");
    EXPECT_EQ(m_server.clientCount(), 2u);
    // Both peers are titled "same", yet the packet is taken (answer 1) and credited only to the
    // sender, which is matched by pid.
    EXPECT_EQ(sendFromPeer(second, second.pid(), packetBytes(1, 3, 4, "")), 1);
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("message") == 1; }));
    EXPECT_EQ(m_listener.events.back().pid, second.pid());
}

TEST_F(TinyIpc, DataBothWaysWithTheSixteenByteLayout) {
    wt::PeerProcess peer;
    HWND window = connect(peer, L"peer");
    IpcClient* client = lastConnected();

    // Header 1, 5, 9, then the kind 0x11223344, all little-endian, gives the 16 bytes expected
    // below.
    EXPECT_TRUE(m_server.send(client, 5, 9, ValueMessage(0x11223344)));
    auto got = peer.received(WM_COPYDATA);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, window);
    // Outgoing dwData is the server's own process id.
    EXPECT_EQ(got[0].dwData, GetCurrentProcessId());
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[0].data, std::string("\x01\0\0\0\x05\0\0\0\x09\0\0\0\x44\x33\x22\x11", 16));

    // The payload contains a NUL, so its length must come from the byte count rather than from a
    // terminator.
    EXPECT_EQ(sendFromPeer(peer, peer.pid(), packetBytes(1, 7, 8, std::string("a\0b", 3))), 1);
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("message") == 1; }));
    const Event& e = m_listener.events.back();
    EXPECT_EQ(e.client, client);
    EXPECT_EQ(e.a, 7u);
    EXPECT_EQ(e.b, 8u);
    EXPECT_EQ(e.payload, std::string("a\0b", 3));

    tinyipc::MessageReader reader(e.payload);
    ValueMessage read(0);
    // Message::read needs four bytes for the kind, and three bytes fail.
    EXPECT_FALSE(read.read(reader)) << "three bytes do not hold a kind";
}

TEST_F(TinyIpc, ForgedOrMalformedInputIsIgnored) {
    wt::PeerProcess peer;
    connect(peer, L"peer");
    wt::PeerProcess stranger;
    HWND strangerWindow = stranger.createWindow(L"TinyPeer", L"stranger");
    LogCapture log;

    // Each case pairs forged bytes with the answer the server window gives. The stranger's
    // well-formed packet is taken (1) but belongs to no connection, so it never reaches the
    // listener. The malformed ones are refused (0).
    struct Case {
        const char* name;
        ULONG_PTR dwData;
        std::string bytes;
        LRESULT answer;
    };
    // clang-format off
    const Case cases[] = {
        {"UnknownSender", stranger.pid(), packetBytes(1, 1, 1, "x"), 1},
        {"ShorterThanHeader", peer.pid(), std::string("\x01\0\0\0\x02\0\0\0", 8), 0},
        {"Empty", peer.pid(), std::string(), 0},
        {"WrongMark", peer.pid(), packetBytes(2, 1, 1, ""), 0},
        {"SenderIdTooWide", (ULONG_PTR(1) << 32) | peer.pid(), packetBytes(1, 1, 1, ""), 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Every case is sent from the stranger's thread. The cases that claim the peer's pid in
        // dwData are rejected by the packet checks alone, and SenderIdTooWide sets a bit above 32
        // so it cannot equal any 32-bit pid.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendFromPeer(stranger, c.dwData, c.bytes), c.answer);
    }

    stranger.run([&] {
        // A disconnect naming no connected process, and connects naming no window.
        PostMessageW(m_serverWindow, proto::kDisconnect, stranger.pid(), 0);
        // Neither wParam here is a window. The server is expected to log "not a window" and send
        // no accept.
        PostMessageW(m_serverWindow, proto::kConnect, 0x7777, 0);
        PostMessageW(m_serverWindow, proto::kConnect, 0, 0);
    });
    // A genuine packet behind them shows that everything before it was handled.
    EXPECT_EQ(sendFromPeer(peer, peer.pid(), packetBytes(1, 2, 3, "")), 1);
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("message") == 1; }));
    EXPECT_TRUE(wt::waitUntil([&] { return log.contains("not a window"); }));
    EXPECT_EQ(m_listener.events.back().pid, peer.pid());
    // The stranger's disconnect closed nothing, not even the peer's connection.
    EXPECT_EQ(m_listener.count("close"), 0u);
    EXPECT_EQ(m_server.clientCount(), 1u);
    EXPECT_TRUE(log.contains("disconnect ignored: unknown pid=" + std::to_string(stranger.pid())));
    // The stranger's own window was never offered, and nothing was accepted for it.
    EXPECT_TRUE(stranger.received(proto::kAccept).empty());
    (void)strangerWindow;
}

TEST_F(TinyIpc, ConnectFromAProcessThatCannotBeOpenedGetsNoReply) {
    wt::PeerProcess peer;
    // A window whose process id names no process.
    constexpr DWORD kNoProcess = 0x3FFFFFF0;
    // The window is made while the thread claims kNoProcess, so its owner pid names no process.
    // The thread's own pid is restored afterwards.
    peer.run([] { wt::setThreadProcessId(kNoProcess); });
    HWND window = peer.createWindow(L"TinyPeer", L"ghost");
    peer.run([&] { wt::setThreadProcessId(peer.pid()); });
    // The witness asks after the ghost. Once the witness is accepted, the ghost's earlier request
    // has been handled, and it got no reply.
    wt::PeerProcess witness;
    HWND witnessWindow = witness.createWindow(L"TinyPeer", L"witness");
    requestConnect(peer, window);
    requestConnect(witness, witnessWindow);
    ASSERT_TRUE(witness.waitForMessages(proto::kAccept, 1));
    EXPECT_TRUE(peer.received(proto::kAccept).empty());
    // Only the witness became a client.
    EXPECT_EQ(m_server.clientCount(), 1u);
}

TEST_F(TinyIpc, PeerDeathIsNoticed) {
    wt::PeerProcess peer;
    connect(peer, L"mortal");
    ASSERT_EQ(m_server.watchedCount(), 1u);
    const DWORD start = GetTickCount();
    peer.kill();
    // Up to 3000 ms is allowed for the close to arrive, but the check below demands it under 1500
    // ms.
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("close") == 1; }, 3000));
    EXPECT_LT(GetTickCount() - start, 1500u) << "within one pass of the wait";
    EXPECT_EQ(m_listener.events.back().pid, peer.pid());
    EXPECT_EQ(m_server.watchedCount(), 0u);
    EXPECT_EQ(m_server.clientCount(), 0u);
}

TEST_F(TinyIpc, PeerDisconnects) {
    wt::PeerProcess peer;
    wt::PeerProcess other;
    connect(peer, L"leaving");
    connect(other, L"staying");
    // The disconnect names the peer's own pid and comes from its thread, so the server acts on it.
    peer.run([&] { PostMessageW(m_serverWindow, proto::kDisconnect, peer.pid(), 0); });
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("close") == 1; }));
    EXPECT_EQ(m_listener.events.back().pid, peer.pid());
    // The other peer is still watched, while the leaver's process is no longer watched.
    EXPECT_EQ(m_server.watchedCount(), 1u);
    EXPECT_EQ(m_server.clientCount(), 1u);
    peer.kill();  // no longer watched: nothing more is heard
    // A message from the remaining peer after the kill shows that the server has handled what came
    // before. A close count still at 1 shows the death went unreported.
    EXPECT_EQ(sendFromPeer(other, other.pid(), packetBytes(1, 0, 0, "")), 1);
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("message") == 1; }));
    EXPECT_EQ(m_listener.count("close"), 1u);
}

TEST_F(TinyIpc, ServerClosesAClient) {
    wt::PeerProcess peer;
    HWND window = connect(peer, L"peer");
    IpcClient* client = lastConnected();
    // closeClient sends the peer kDisconnect carrying the server's pid, with no listener call.
    EXPECT_TRUE(m_server.closeClient(client));
    ASSERT_TRUE(peer.waitForMessages(proto::kDisconnect, 1));
    auto got = peer.received(proto::kDisconnect);
    EXPECT_EQ(got[0].window, window);
    EXPECT_EQ(got[0].wParam, GetCurrentProcessId());
    EXPECT_EQ(m_listener.count("close"), 0u) << "the listener is not told";
    EXPECT_EQ(m_server.watchedCount(), 0u);
    // After closing, the same pointer is unknown to the server, so both the close and the send
    // below fail.
    EXPECT_FALSE(m_server.closeClient(client)) << "an unknown client is not touched";
    EXPECT_FALSE(m_server.send(client, 1, 2, ValueMessage(3)));
}

TEST_F(TinyIpc, StopTellsPeersAndListener) {
    wt::PeerProcess peer;
    connect(peer, L"peer");
    // stop() is synchronous: the close is counted at once, without waiting.
    m_server.stop();
    EXPECT_EQ(m_listener.count("close"), 1u);
    ASSERT_TRUE(peer.waitForMessages(proto::kDisconnect, 1));
    EXPECT_EQ(peer.received(proto::kDisconnect)[0].wParam, GetCurrentProcessId());
    const std::wstring title(m_name.begin(), m_name.end());
    // Both the named server window and IpcLogic are destroyed, so the name is free for the
    // restart.
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"STATIC", title.c_str()), nullptr);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"STATIC", L"IpcLogic"), nullptr);
    EXPECT_TRUE(m_server.start(m_name, &m_listener)) << "a stopped server starts again";
}

TEST_F(TinyIpc, ListenerMayCloseClientsAndStopTheServerFromItsCalls) {
    wt::PeerProcess a;
    wt::PeerProcess b;
    connect(a, L"a");
    connect(b, L"b");
    IpcClient* clientB = lastConnected();
    // Two windows of peer a get the same packet; the first call closes the other.
    HWND second = connect(a, L"a2");
    (void)second;
    // On a message, closes every other client with the same pid, from inside the listener call.
    m_listener.hook = [&](const Event& e) {
        if (e.kind == "message") {
            for (const Event& other : m_listener.events) {
                if (other.kind == "connect" && other.pid == e.pid && other.client != e.client)
                    m_server.closeClient(other.client);
            }
        }
    };
    EXPECT_EQ(sendFromPeer(a, a.pid(), packetBytes(1, 1, 1, "")), 1);
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("message") >= 1; }));
    // Of the three clients (a, b, a2), closing a2 leaves two. The single message count shows that
    // the closed client's delivery was skipped.
    EXPECT_TRUE(wt::waitUntil([&] { return m_server.clientCount() == 2; }));
    EXPECT_EQ(m_listener.count("message"), 1u) << "the closed one hears nothing";

    // Stopping from within onClientClose for b makes stop() close the remaining client a, giving
    // two closes with b's first.
    m_listener.hook = [&](const Event& e) {
        if (e.kind == "close")
            m_server.stop();
    };
    b.kill();
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("close") == 2; }));
    EXPECT_EQ(m_listener.events[m_listener.events.size() - 2].client, clientB);
    EXPECT_EQ(m_server.clientCount(), 0u);
    // Cleared so no later listener call runs the hook.
    m_listener.hook = nullptr;
}

TEST_F(TinyIpc, SendToAHungPeerTimesOut) {
    wt::PeerProcess peer;
    connect(peer, L"slow");
    IpcClient* client = lastConnected();
    // While the peer is hung, the send must fail no sooner than kSendTimeoutMs and within 2000 ms
    // after it.
    peer.hang();
    const DWORD start = GetTickCount();
    EXPECT_FALSE(m_server.send(client, 1, 2, ValueMessage(3)));
    const DWORD took = GetTickCount() - start;
    EXPECT_GE(took, proto::kSendTimeoutMs);
    EXPECT_LT(took, proto::kSendTimeoutMs + 2000);
    peer.resume();
    // Without the time-out, the send waits for the resumed peer and succeeds.
    client->setSendTimeout(false);
    EXPECT_TRUE(m_server.send(client, 1, 2, ValueMessage(3)));
}

TEST_F(TinyIpc, PeersBeyondWhatTheWaitWatchesAreRefused) {
    wt::PeerProcess peer;
    LogCapture log;
    // The watch is filled to its limit with fake processes of one window each, so one more peer is
    // refused with neither a connect nor an accept.
    const size_t limit = tinyipc::WindowIpcServer::kMaxWatched;
    std::vector<DWORD> pids;
    peer.run([&] {
        // One thread plays many processes, one window each.
        for (size_t i = 0; i < limit; ++i) {
            pids.push_back(wt::createFakeProcess());
            wt::setThreadProcessId(pids.back());
            HWND w = CreateWindowExW(0, L"STATIC", L"many", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     nullptr, nullptr);
            // Posted rather than sent, so the loop does not wait on each connect.
            PostMessageW(m_serverWindow, proto::kConnect, reinterpret_cast<WPARAM>(w), 0);
        }
        // The thread's real pid is restored, so later windows of this peer belong to it.
        wt::setThreadProcessId(peer.pid());
    });
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("connect") == limit; }));
    EXPECT_EQ(m_server.watchedCount(), limit);

    HWND extra = peer.createWindow(L"TinyPeer", L"one too many");
    requestConnect(peer, extra);
    ASSERT_TRUE(wt::waitUntil([&] { return log.contains("connect refused"); }));
    EXPECT_EQ(m_listener.count("connect"), limit);
    EXPECT_TRUE(peer.received(proto::kAccept).empty());

    // A death frees a place, and the loop goes on watching the rest.
    wt::killFakeProcess(pids.front());
    ASSERT_TRUE(wt::waitUntil([&] { return m_listener.count("close") == 1; }));
    requestConnect(peer, extra);
    EXPECT_TRUE(peer.waitForMessages(proto::kAccept, 1));
    EXPECT_EQ(m_server.watchedCount(), limit);
    // Every fake process is ended, the killed one included.
    for (DWORD pid : pids)
        wt::endFakeProcess(pid, 0);
}

TEST_F(TinyIpc, AFailedWaitEndsTheWorkerInsteadOfSpinning) {
    wt::PeerProcess peer;
    connect(peer, L"peer");
    LogCapture log;
    // The watched handle closed behind the server's back makes every wait fail.
    CloseHandle(static_cast<tinyipc::IpcConnection*>(lastConnected())->process());
    PostMessageW(m_serverWindow, WM_NULL, 0, 0);  // the next wait comes at once
    ASSERT_TRUE(wt::waitUntil([&] { return log.contains("wait failed, error="); }));
    // The worker logs the failure exactly once and the server window goes away, instead of
    // retrying the wait.
    EXPECT_TRUE(wt::waitUntil([&] { return !IsWindow(m_serverWindow); }));
    EXPECT_EQ(log.find("wait failed").size(), 1u);
    // stop() still tells the listener about the remaining client.
    m_server.stop();
    EXPECT_EQ(m_listener.count("close"), 1u);
}

TEST_F(TinyIpc, MessagesAllowedThroughTheFilter) {
    m_server.stop();
    // The server starts once with the per-window filter call available and once with
    // ChangeWindowMessageFilterEx hidden. Both starts must let through WM_COPYDATA, kConnect,
    // kAccept and kDisconnect.
    for (bool hideEx : {false, true}) {
        wt::clearMessageFilterCalls();
        wt::hideExport("ChangeWindowMessageFilterEx", hideEx);
        ASSERT_TRUE(m_server.start(m_name, &m_listener));
        // Unhidden right after start, so only the start under test sees the export missing.
        wt::hideExport("ChangeWindowMessageFilterEx", false);
        std::vector<UINT> messages;
        for (const auto& call : wt::messageFilterCalls()) {
            messages.push_back(call.message);
            // The per-window call names the server window with MSGFLT_ALLOW, while the fallback
            // names no window and uses MSGFLT_ADD.
            EXPECT_EQ(call.window, hideEx ? nullptr : m_server.serverWindow());
            EXPECT_EQ(call.action, hideEx ? MSGFLT_ADD : MSGFLT_ALLOW);
        }
        EXPECT_EQ(messages, (std::vector<UINT>{WM_COPYDATA, 0x8201, 0x8202, 0x8203}))
            << (hideEx ? "fallback" : "per window");
        m_server.stop();
    }
}

// Connections are made connected by the server; the queue serves a connection that is
// not connected yet.
class RecordingHandler : public tinyipc::IpcClientHandler {
public:
    std::vector<std::string> calls;
    void closed(IpcClient*) override { calls.push_back("closed"); }
    void connected(IpcClient*) override { calls.push_back("connected"); }
    void attached(IpcClient*, uint32_t id) override {
        calls.push_back("attached " + std::to_string(id));
    }
};

TEST(TinyIpcConnection, QueuedPacketsGoInOrderOnceEstablished) {
    wt::PeerProcess peer;
    HWND window = peer.createWindow(L"TinyPeer", L"queued");
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, peer.pid());
    // Built by hand rather than by a server, so it starts unconnected and its sends queue.
    tinyipc::IpcConnection connection(L"queued", "server", window, process, peer.pid());
    RecordingHandler first;
    RecordingHandler second;
    connection.addHandler(&first);
    connection.addHandler(&second);
    // substr(9) skips "attached ", leaving the id.
    const uint32_t firstId = std::stoul(first.calls.at(0).substr(9));
    EXPECT_GE(firstId, 1u);
    // Ids come from one counter, so the next handler gets firstId + 1.
    EXPECT_EQ(second.calls.at(0), "attached " + std::to_string(firstId + 1));

    EXPECT_TRUE(connection.send("one"));
    EXPECT_TRUE(connection.send("two"));
    // Both queued sends reported true, yet nothing reached the peer before establish.
    EXPECT_TRUE(peer.received(WM_COPYDATA).empty());
    // Removed before establish, so second hears only its attach.
    connection.removeHandler(&second);
    connection.establish();
    auto got = peer.received(WM_COPYDATA);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].data, "one");
    EXPECT_EQ(got[1].data, "two");
    connection.close();
    // first hears attach, connected and closed in that order.
    EXPECT_EQ(first.calls, (std::vector<std::string>{first.calls[0], "connected", "closed"}));
    EXPECT_EQ(second.calls.size(), 1u);
    // close() nulls the handle it closed.
    EXPECT_EQ(connection.process(), nullptr);
}

TEST(TinyIpcMessage, ReaderStopsAtTheEnd) {
    std::string bytes;
    tinyipc::appendUint32(bytes, 0x01020304);
    bytes += "xy";
    tinyipc::MessageReader in(bytes);
    uint32_t v = 0;
    std::string s;
    EXPECT_TRUE(in.readUint32(v));
    EXPECT_EQ(v, 0x01020304u);
    // A read of 3 bytes with only 2 left fails, leaving the position and the bytes intact, so the
    // 2 bytes can still be read afterwards.
    EXPECT_FALSE(in.readBytes(3, s));
    EXPECT_EQ(in.remaining(), 2u);
    EXPECT_FALSE(in.readUint32(v));
    EXPECT_TRUE(in.readBytes(2, s));
    EXPECT_EQ(s, "xy");
}

TEST(TinyIpcMessage, ReaderGivesBytesInPlace) {
    const std::string bytes = "abcde";
    tinyipc::MessageReader in(bytes);
    std::string_view view;
    EXPECT_FALSE(in.readBytes(6, view));
    // The failed read leaves the view untouched.
    EXPECT_TRUE(view.empty());
    EXPECT_TRUE(in.readBytes(2, view));
    EXPECT_EQ(view, "ab");
    // The views point into the caller's string rather than into a copy.
    EXPECT_EQ(view.data(), bytes.data());
    EXPECT_TRUE(in.readBytes(3, view));
    EXPECT_EQ(view.data(), bytes.data() + 2);
    EXPECT_EQ(in.remaining(), 0u);
}

}  // namespace
