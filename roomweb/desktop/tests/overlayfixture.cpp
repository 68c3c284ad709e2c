/*
 * Test support for the overlay. OverlayFolderTest points the library's module handle at the test
 * binary, gives that module a file name inside a folder with a space, and switches process starts
 * to fakes, then restores the handle when the test ends. GameSide plays a game process through a
 * PeerProcess. It keeps a visible frame window, opens message-only link windows, finds the
 * controller's server window by its channel name and sends it packets. Replies arriving as
 * WM_COPYDATA are parsed back past the protocol header into a topic and a JSON body. connect()
 * sets link, which sendPayload() passes along, so it comes first.
 */
#include "roomweb/desktop/tests/overlayfixture.h"

#include <json/reader.h>

#include "common/tinyipc/ipcserver.h"
#include "roomweb/desktop/overlay/lumooverlay_p.h"
#include "roomweb/host/appcontext.h"

namespace wt = win32::testing;
namespace proto = tinyipc::protocol;

// The handle in force before the test is kept so the destructor can put it back for later tests.
OverlayFolderTest::OverlayFolderTest() : m_previousModule(lumo::AppContext::moduleHandle()) {
    static int anchor;
    // A static local's address lies inside the test binary itself, so moduleOf returns that
    // binary's module.
    const HMODULE module = wt::moduleOf(&anchor);
    lumo::AppContext::setModuleHandle(module);
    // Code that builds paths from the module's file name now sees a folder with a space in it.
    wt::overrideModuleFileName(module, "C:\\A B\\lumo\\roomweb.dll");
    wt::setFakeProcesses(true);
}

OverlayFolderTest::~OverlayFolderTest() {
    lumo::AppContext::setModuleHandle(m_previousModule);
}

namespace {

// The server is a message-only STATIC window titled with the channel name, which is widened one
// char at a time. It returns null when no server window exists.
HWND serverWindow() {
    const std::string name = LumoOverlayPrivate::channelName();
    return FindWindowExW(HWND_MESSAGE, nullptr, L"STATIC",
                         std::wstring(name.begin(), name.end()).c_str());
}

}  // namespace

GameSide::GameSide(const std::wstring& title) {
    // A null parent makes this a top-level window.
    window = peer.createWindow(L"GameFrame", title, nullptr);
    ShowWindow(window, SW_SHOW);
    threadId = GetWindowThreadProcessId(window, nullptr);
}

bool GameSide::connect() {
    link = peer.createWindow(L"OverlayLink", L"overlay-link");
    // Accepts already recorded are counted first, so one left over from an earlier connect is not
    // taken for this one.
    const size_t before = peer.received(proto::kAccept).size();
    const HWND server = serverWindow();
    if (!server)
        return false;
    // The send runs on the peer's thread and carries the new link window's handle in wParam.
    peer.run([&] { SendMessageW(server, proto::kConnect, reinterpret_cast<WPARAM>(link), 0); });
    // A refused link gets no answer: wait no longer than a served one takes.
    return peer.waitForMessages(proto::kAccept, before + 1, 1000);
}

bool GameSide::sendPayload(const std::string& payload) {
    std::string packet;
    // The header is three 32-bit fields, the packet mark and two zeros, and the payload follows it
    // directly.
    tinyipc::appendUint32(packet, proto::kPacketMark);
    tinyipc::appendUint32(packet, 0);
    tinyipc::appendUint32(packet, 0);
    // The server is looked up again on each send, so a packet goes to whichever server window
    // exists at that moment.
    return peer.sendCopyData(serverWindow(), peer.pid(), packet + payload, link);
}

bool GameSide::send(const std::string& topic, const std::string& body) {
    std::string payload;
    OverlayMessage(topic, body).write(payload);
    return sendPayload(payload);
}

std::vector<ReceivedCommand> GameSide::commands() const {
    std::vector<ReceivedCommand> out;
    for (const wt::ReceivedMessage& m : peer.received(WM_COPYDATA)) {
        // Every WM_COPYDATA on any of the peer's windows counts as a command. The header is
        // skipped, and a failed read or JSON parse fails the test but the command is still
        // appended.
        tinyipc::MessageReader in(m.data.data() + proto::kHeaderSize,
                                  m.data.size() - proto::kHeaderSize);
        OverlayMessage message;
        EXPECT_TRUE(message.read(in));
        ReceivedCommand command{message.topic(), {}};
        EXPECT_TRUE(Json::Reader().parse(message.body(), command.body, true));
        out.push_back(command);
    }
    return out;
}

// The count is a total that includes messages already received, not a number of new ones.
bool GameSide::waitForCommands(size_t count) {
    return peer.waitForMessages(WM_COPYDATA, count);
}

// Only disconnects addressed to this window are counted, so an old link's disconnect can be told
// from the current link's.
size_t GameSide::disconnects(HWND window) const {
    size_t n = 0;
    for (const wt::ReceivedMessage& m : peer.received(proto::kDisconnect))
        n += m.window == window;
    return n;
}
