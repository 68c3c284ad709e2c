// What the overlay tests share: the library's folder with spaces in it, helper starts
// recorded instead of made, and the game side of a link played by a fake process.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "roomweb/desktop/overlay/overlaymessage.h"
#include "tests/support/logcapture.h"
#include "win32/testing.h"

// The library lies in "C:\A B\lumo\roomweb.dll"; CreateProcessW starts fake processes.
class OverlayFolderTest : public ::testing::Test {
protected:
    static constexpr const char* kOverlayDir = "C:\\A B\\lumo\\overlay\\";

    OverlayFolderTest();
    ~OverlayFolderTest() override;

    LogCapture log;

private:
    HINSTANCE m_previousModule;
};

// A command as the game side received it.
struct ReceivedCommand {
    std::string topic;
    Json::Value body;
};

// A game process: a visible top-level window titled `title`, and a message-only window
// that links to the overlay controller of this process.
class GameSide {
public:
    explicit GameSide(const std::wstring& title = L"Star Miner");

    DWORD pid() const { return peer.pid(); }
    // Sends the connect request from a new link window (the newest link is the one that
    // sends and receives from then on); true when the controller accepted it.
    bool connect();
    // One packet with these payload bytes; true when the server took it.
    bool sendPayload(const std::string& payload);
    bool send(const std::string& topic, const std::string& body);
    // The commands received on every link window so far, in order.
    std::vector<ReceivedCommand> commands() const;
    // Waits until `count` commands arrived.
    bool waitForCommands(size_t count);
    // Disconnect messages that the link window `link` received.
    size_t disconnects(HWND link) const;

    win32::testing::PeerProcess peer;
    HWND window = nullptr;
    HWND link = nullptr;
    DWORD threadId = 0;
};

// A process whose windows stand for the client's overlay windows, recording what is
// posted to them.
struct OverlayWindows {
    win32::testing::PeerProcess peer;
    HWND chat = peer.createWindow(L"OverlayView", L"chat", nullptr);
    HWND menu = peer.createWindow(L"OverlayView", L"menu", nullptr);
    HWND other = peer.createWindow(L"OverlayView", L"other", nullptr);
};
