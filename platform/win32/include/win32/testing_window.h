// Test controls of the window stand-in: playing another process, and what was asked of
// the message filters.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/types.h"
#include "win32/window.h"

namespace win32::testing {

// Marks the calling thread as a thread of process `pid` (0: this process again). Windows
// it creates then belong to that process, and GetCurrentProcessId answers `pid` on it.
void setThreadProcessId(DWORD pid);

// Ends a fake process as a kill does: its windows vanish without a message, senders
// waiting on them fail, and its process handles become signalled.
bool killFakeProcess(DWORD pid, DWORD exitCode = 1);

// Live windows of a process, in creation order.
std::vector<HWND> windowsOfProcess(DWORD pid);

struct MessageFilterCall {
    HWND window;  // null for ChangeWindowMessageFilter
    UINT message;
    DWORD action;
};
std::vector<MessageFilterCall> messageFilterCalls();
void clearMessageFilterCalls();

// Serves the calling thread (its Qt events and its message queue) until `condition`
// holds or `milliseconds` have passed; answers the condition's last value.
bool waitUntil(const std::function<bool()>& condition, DWORD milliseconds = 5000);

// A message that a peer window received. For WM_COPYDATA, `dwData` and `data` hold the
// structure's value and a copy of its bytes.
struct ReceivedMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    ULONG_PTR dwData = 0;
    std::string data;
};

// Another process: a fake process with a thread of its own that serves its message
// queue. Its windows record what they receive and answer WM_COPYDATA with 1.
class PeerProcess {
public:
    PeerProcess();
    // Resumes a hung peer, ends the thread (its windows go with it) and the process.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    DWORD pid() const { return m_pid; }

    // A recording window of `className` (registered in the peer on first use).
    HWND createWindow(const std::wstring& className, const std::wstring& title,
                      HWND parent = HWND_MESSAGE);
    // Runs `fn` on the peer's thread. The caller waits, serving what is sent to it
    // meanwhile, as a SendMessage does. Not while the peer hangs.
    void run(const std::function<void()>& fn);
    // Runs `fn` on the peer's thread without waiting for it.
    void post(const std::function<void()>& fn);

    std::vector<ReceivedMessage> received() const;
    // The received messages numbered `message`.
    std::vector<ReceivedMessage> received(UINT message) const;
    void clearReceived();
    // Waits (serving the caller as waitUntil does) for `count` messages numbered `message`.
    bool waitForMessages(UINT message, size_t count, DWORD milliseconds = 5000);

    // The peer stops serving its queue until resume(), like a hung application; returns
    // once it hangs.
    void hang();
    void resume();
    // Ends the process as killFakeProcess does; the thread keeps running.
    void kill();

    struct State;

private:
    DWORD m_pid = 0;
    DWORD m_threadId = 0;
    HWND m_control = nullptr;
    bool m_killed = false;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace win32::testing
