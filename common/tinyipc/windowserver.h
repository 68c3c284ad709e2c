// The server over two windows: the server window on a worker thread receives the other
// processes' messages and watches the peers' processes; the logic window on the
// starting thread turns what the worker posts into listener calls.
#pragma once

#include <windows.h>

#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/tinyipc/connection.h"
#include "common/tinyipc/ipcserver.h"

namespace tinyipc {

class WindowIpcServer final : public IpcServer {
public:
    // One slot of the wait is the worker's message queue.
    static constexpr size_t kMaxWatched = MAXIMUM_WAIT_OBJECTS - 1;

    WindowIpcServer() = default;
    ~WindowIpcServer() override;

    bool start(const std::string& name, IpcServerListener* listener) override;
    void stop() override;
    bool send(IpcClient* client, uint32_t a, uint32_t b, const Message& message) override;
    bool closeClient(IpcClient* client) override;

    HWND serverWindow() const { return m_serverWindow; }
    size_t watchedCount() const;
    size_t clientCount() const;

private:
    struct Packet {
        uint32_t pid;
        uint32_t type;
        uint32_t value;
        std::string body;
    };
    using ConnectionPtr = std::unique_ptr<IpcConnection>;

    static LRESULT CALLBACK serverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK logicProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void workerMain(std::promise<bool>* started);
    void allowMessages(HWND window);
    bool receivePacket(const COPYDATASTRUCT* cds);

    void on_data();
    void on_connect(HWND peerWindow);
    void on_disconnect(uint32_t pid);
    void on_peerDied(HANDLE process);

    // Takes the matching connections out of the map, under lock A.
    template <typename Match>
    std::vector<ConnectionPtr> takeConnections(Match match);
    // Under lock B; false when the handle was not watched.
    bool removeWatched(HANDLE process);
    // The handle leaves the watch list and the worker has left any wait on it when
    // this returns, so that the handle can be closed.
    void unwatch(HANDLE process);
    // Listener told (when `notify`), handle unwatched, connection closed and freed.
    void endConnections(std::vector<ConnectionPtr> connections, bool notify);

    IpcServerListener* m_listener = nullptr;
    std::string m_name;
    bool m_running = false;

    mutable std::mutex m_lockA;  // the connection map; taken before m_lockB
    std::map<HWND, ConnectionPtr> m_connections;

    HWND m_logicWindow = nullptr;
    HWND m_serverWindow = nullptr;
    std::thread m_worker;

    mutable std::mutex m_lockB;  // the watch list
    std::vector<HANDLE> m_watched;

    std::mutex m_packetLock;  // packets from the worker, in the order of their kData posts
    std::deque<Packet> m_packets;
};

}  // namespace tinyipc
