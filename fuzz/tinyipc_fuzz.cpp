// tinyipc over whatever other processes send: packets, connect and disconnect messages
// arriving at a running server through the window stand-in, from two peers and a
// stranger, in an order the input picks; and the message body reader over each payload.
// Input: up to 24 operations, each an operation byte and its arguments.
// Promises: a packet is taken (answer 1) exactly when it has a whole header with the mark
// and a sender id of 32 bits; the listener hears a message only as it was sent and only
// on a connection of the process the packet names; connections are made only for windows
// of live processes, never for the server's own two windows, named after the window (at
// most 260 units); every connection heard
// of is closed exactly once, after which the server holds and watches nothing; a message
// body reads back as written.
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/tinyipc/ipcserver.h"
#include "common/tinyipc/windowserver.h"
#include "fuzz/support/fuzzing.h"
#include "kzbase/testing.h"
#include "win32/testing.h"

namespace wt = win32::testing;
namespace proto = tinyipc::protocol;

namespace {

struct Heard {
    enum Kind { kConnect, kClose, kMessage } kind;
    tinyipc::IpcClient* client;
    uint32_t pid;
    std::wstring name;
    uint32_t a = 0;
    uint32_t b = 0;
    std::string payload;
};

class Listener : public tinyipc::IpcServerListener {
public:
    std::vector<Heard> heard;

    void onClientConnect(tinyipc::IpcClient* c) override {
        heard.push_back({Heard::kConnect, c, c->pid(), c->name(), 0, 0, {}});
    }
    void onClientClose(tinyipc::IpcClient* c) override {
        heard.push_back({Heard::kClose, c, c->pid(), c->name(), 0, 0, {}});
    }
    void onClientMessage(tinyipc::IpcClient* c, uint32_t a, uint32_t b,
                         const std::string& p) override {
        heard.push_back({Heard::kMessage, c, c->pid(), c->name(), a, b, p});
    }
    bool heardFrom(Heard::Kind kind, uint32_t pid, const std::wstring& name) const {
        return std::any_of(heard.begin(), heard.end(), [&](const Heard& h) {
            return h.kind == kind && h.pid == pid && h.name == name;
        });
    }
};

struct Sent {
    uint32_t pid;
    uint32_t a;
    uint32_t b;
    std::string payload;
};

// The server, two peers with two windows each, a stranger and the witness whose own
// connect and disconnect mark the end of what came before: posted messages keep their
// order, and every packet before them was answered already.
struct World {
    Listener listener;
    tinyipc::WindowIpcServer server;
    HWND serverWindow = nullptr;
    HWND logicWindow = nullptr;
    wt::PeerProcess peers[2];
    wt::PeerProcess stranger;
    wt::PeerProcess witness;
    std::vector<HWND> windows;
    HWND witnessWindow = nullptr;

    World() {
        fuzz::ensureApplication();
        if (!server.start("fuzz-tinyipc", &listener))
            fuzz::fail("server.start", __FILE__, __LINE__, "the server does not start");
        serverWindow = server.serverWindow();
        logicWindow = FindWindowExW(HWND_MESSAGE, nullptr, L"STATIC", L"IpcLogic");
        if (!logicWindow)
            fuzz::fail("logicWindow", __FILE__, __LINE__, "the server has no logic window");
        for (wt::PeerProcess& peer : peers) {
            windows.push_back(peer.createWindow(L"TinyPeer", L"peer"));
            // A title longer than a connection's name may be.
            windows.push_back(peer.createWindow(L"TinyPeer", std::wstring(300, L'n')));
        }
        witnessWindow = witness.createWindow(L"TinyPeer", L"witness");
    }

    // Every process a connection may belong to: a connect may name any window.
    std::set<uint32_t> pids() const {
        return {peers[0].pid(), peers[1].pid(), stranger.pid(), witness.pid(),
                uint32_t(GetCurrentProcessId())};
    }
};

World& world() {
    static World* w = new World;  // lives as long as the process: its threads never end
    return *w;
}

void checkMessageBody(const std::string& payload) {
    tinyipc::MessageReader reader(payload);
    tinyipc::Message message;
    const bool read = message.read(reader);
    FUZZ_CHECK(read == (payload.size() >= 4), "a body read " << read);
    FUZZ_CHECK(reader.remaining() == payload.size() - (read ? 4 : 0), "the reader moved wrongly");
    if (read) {
        std::string written;
        message.write(written);
        FUZZ_CHECK(written == payload.substr(0, 4), "the kind written back differs");
    }
}

std::string header(uint32_t mark, uint32_t a, uint32_t b) {
    std::string bytes;
    tinyipc::appendUint32(bytes, mark);
    tinyipc::appendUint32(bytes, a);
    tinyipc::appendUint32(bytes, b);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    w.listener.heard.clear();
    fuzz::Input in(data, size);
    std::vector<Sent> taken;
    const uint32_t ownPid = GetCurrentProcessId();

    for (int op = 0; op < 24 && !in.empty(); ++op) {
        const uint8_t code = in.byte();
        wt::PeerProcess& from = code & 0x10 ? w.stranger : w.peers[(code >> 5) & 1];
        switch (code % 3) {
            case 0: {  // a packet
                ULONG_PTR dwData;
                switch (in.byte() % 4) {
                    case 0:
                        dwData = from.pid();
                        break;
                    case 1:
                        dwData = w.peers[in.flag()].pid();
                        break;
                    case 2:
                        dwData = in.u32();
                        break;
                    default:
                        dwData = ULONG_PTR(in.u64());
                        break;
                }
                std::string bytes;
                if (in.flag()) {
                    const uint32_t a = in.u32();
                    bytes = header(proto::kPacketMark, a, in.u32()) + in.shortBytes();
                } else {
                    bytes = in.shortBytes();
                }
                LRESULT answer = -1;
                from.run([&] {
                    COPYDATASTRUCT cds{dwData, static_cast<DWORD>(bytes.size()),
                                       bytes.empty() ? nullptr : const_cast<char*>(bytes.data())};
                    answer = SendMessageW(w.serverWindow, WM_COPYDATA, 0,
                                          reinterpret_cast<LPARAM>(&cds));
                });
                const auto word = [&](size_t at) {
                    tinyipc::MessageReader r(bytes.data() + at, 4);
                    uint32_t v = 0;
                    r.readUint32(v);
                    return v;
                };
                const bool whole = bytes.size() >= proto::kHeaderSize &&
                                   word(0) == proto::kPacketMark && dwData <= UINT32_MAX;
                FUZZ_CHECK(answer == (whole ? 1 : 0), "packet answered " << answer);
                if (whole)
                    taken.push_back(
                        {uint32_t(dwData), word(4), word(8), bytes.substr(proto::kHeaderSize)});
                break;
            }
            case 1: {  // a connect naming a window, or anything
                const uint8_t pick = in.byte();
                WPARAM window;
                if (pick < 200)
                    window = reinterpret_cast<WPARAM>(w.windows[pick % w.windows.size()]);
                else if (pick < 220)
                    window = reinterpret_cast<WPARAM>(pick & 1 ? w.logicWindow : w.serverWindow);
                else
                    window = WPARAM(in.u64());
                // The witness's window stays for the end.
                if (window == reinterpret_cast<WPARAM>(w.witnessWindow))
                    window = 0;
                from.run([&] { PostMessageW(w.serverWindow, proto::kConnect, window, 0); });
                break;
            }
            case 2: {  // a disconnect naming a process
                const uint8_t pick = in.byte();
                WPARAM pid = pick < 200 ? w.peers[pick & 1].pid() : pick < 220 ? ownPid : in.u32();
                from.run([&] { PostMessageW(w.serverWindow, proto::kDisconnect, pid, 0); });
                break;
            }
        }
    }

    // Everything sent so far has been handled once the witness window is heard connecting.
    const uint32_t witnessPid = w.witness.pid();
    w.witness.run([&] {
        PostMessageW(w.serverWindow, proto::kConnect, reinterpret_cast<WPARAM>(w.witnessWindow), 0);
    });
    FUZZ_CHECK(wt::waitUntil(
                   [&] { return w.listener.heardFrom(Heard::kConnect, witnessPid, L"witness"); }),
               "the witness was not heard");

    // Every process leaves; the witness last.
    const std::set<uint32_t> pids = w.pids();
    for (uint32_t pid : pids) {
        if (pid != witnessPid)
            w.stranger.run([&] { PostMessageW(w.serverWindow, proto::kDisconnect, pid, 0); });
    }
    w.witness.run([&] { PostMessageW(w.serverWindow, proto::kDisconnect, witnessPid, 0); });
    FUZZ_CHECK(
        wt::waitUntil([&] { return w.listener.heardFrom(Heard::kClose, witnessPid, L"witness"); }),
        "the witness's leaving was not heard");
    FUZZ_CHECK(w.server.clientCount() == 0, w.server.clientCount() << " connections stay");
    FUZZ_CHECK(w.server.watchedCount() == 0, w.server.watchedCount() << " processes watched");

    std::set<tinyipc::IpcClient*> open;
    for (const Heard& h : w.listener.heard) {
        switch (h.kind) {
            case Heard::kConnect:
                FUZZ_CHECK(pids.count(h.pid), "a connection of process " << h.pid);
                FUZZ_CHECK(h.pid != ownPid || (h.name != L"fuzz-tinyipc" && h.name != L"IpcLogic"),
                           "a connection of the server's own window");
                FUZZ_CHECK(h.name.size() <= 260, "a name of " << h.name.size() << " units");
                FUZZ_CHECK(open.insert(h.client).second, "connected twice");
                break;
            case Heard::kClose:
                FUZZ_CHECK(open.erase(h.client) == 1, "closed without a connection");
                break;
            case Heard::kMessage: {
                FUZZ_CHECK(open.count(h.client), "a message on no connection");
                const bool sent = std::any_of(taken.begin(), taken.end(), [&](const Sent& s) {
                    return s.pid == h.pid && s.a == h.a && s.b == h.b && s.payload == h.payload;
                });
                FUZZ_CHECK(sent, "a message nobody sent, or on another process's connection");
                checkMessageBody(h.payload);
                break;
            }
        }
    }
    FUZZ_CHECK(open.empty(), open.size() << " connections never closed");

    for (wt::PeerProcess* peer : {&w.peers[0], &w.peers[1], &w.stranger, &w.witness})
        peer->clearReceived();
    kzbase::testing::clearLog();
    return 0;
}
