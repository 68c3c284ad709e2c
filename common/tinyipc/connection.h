// One peer of a server: its window, its process handle and the packets waiting for the
// connection to be established. GUI thread only.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <string>

#include "common/tinyipc/ipcserver.h"

namespace tinyipc {

class IpcConnection final : public IpcClient {
public:
    // Takes the process handle (opened for waiting); the window is the peer's.
    IpcConnection(std::wstring name, std::string serverName, HWND window, HANDLE process,
                  uint32_t pid);
    ~IpcConnection() override;

    void addHandler(IpcClientHandler* handler) override;
    void removeHandler(IpcClientHandler* handler) override;
    bool isConnected() const override { return m_state == kConnected; }
    uint32_t pid() const override { return m_pid; }
    std::wstring name() const override { return m_name; }
    int state() const override { return m_state; }
    void setSendTimeout(bool useTimeout) override { m_useTimeout = useTimeout; }

    HWND window() const { return m_window; }
    HANDLE process() const { return m_process; }
    // Tells apart two connections that had the same window one after the other.
    uint64_t serial() const { return m_serial; }

    // Sends a whole packet to the peer, or queues it (true) until establish().
    bool send(const std::string& packet);
    // Connected: handlers told, queued packets sent in order.
    void establish();
    // Handlers told, process handle closed; the owner frees the connection next.
    void close();

private:
    bool transmit(const std::string& packet);

    std::wstring m_name;
    std::string m_serverName;
    HWND m_window;
    HANDLE m_process;
    uint32_t m_pid;
    uint64_t m_serial;
    std::map<uint32_t, IpcClientHandler*> m_handlers;
    int m_state = 0;
    std::deque<std::string> m_queue;
    bool m_useTimeout = true;
};

}  // namespace tinyipc
