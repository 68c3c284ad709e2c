/*
 * Runs an IPC server over two message-only windows. A worker thread owns the server window: it
 * receives WM_COPYDATA packets and connect or disconnect posts from other processes, and it waits
 * on the peers' process handles. The logic window is made on the thread that calls start; it
 * receives what the worker posts and turns it into listener calls. Packets pass between the
 * threads through a deque under m_packetLock, one kData post per packet, and each on_data call
 * takes one packet. Connections live in a map keyed by peer window under m_lockA, and process
 * handles live in a watch list under m_lockB. Calls to send or closeClient find a client only
 * after start has succeeded, and stop joins the worker before it destroys the logic window.
 */
#include "common/tinyipc/windowserver.h"

#include <algorithm>
#include <future>

#include "common/tinyipc/log.h"

namespace tinyipc {

namespace {

// The worker's wait times out this often, so it copies the watch list again even when nothing has
// happened.
constexpr DWORD kWaitMs = 1000;
// Titles are read up to this many UTF-16 units, and GetWindowTextW cuts a longer title.
constexpr int kMaxNameUnits = 260;

template <typename T>
T* fromUserData(HWND window) {
    // Both window procedures reach the server through this pointer; it reads as null until
    // SetWindowLongPtrW stores it, which both procedures check.
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

std::wstring widen(const std::string& ascii) {
    // Widens each char to one wchar_t of the same value, without any code page conversion.
    return std::wstring(ascii.begin(), ascii.end());
}

uint32_t readWord(const unsigned char* p) {
    // Reads four bytes as little-endian, so bytes 01 02 03 04 give 0x04030201.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::wstring windowText(HWND window) {
    wchar_t buffer[kMaxNameUnits + 1] = {};
    // A failure and an empty title both return 0 and give an empty string; the buffer has one unit
    // more for the terminator, so n is at most kMaxNameUnits.
    int n = GetWindowTextW(window, buffer, kMaxNameUnits + 1);
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

std::unique_ptr<IpcServer> IpcServer::create() {
    return std::make_unique<WindowIpcServer>();
}

WindowIpcServer::~WindowIpcServer() {
    // stop returns at once unless start succeeded, so destroying a server that was never started
    // does nothing.
    stop();
}

bool WindowIpcServer::start(const std::string& name, IpcServerListener* listener) {
    // A second start while running, or a null listener, fails before any member changes.
    if (m_running || !listener)
        return false;
    m_listener = listener;
    m_name = name;
    // The logic window belongs to the calling thread, so its messages, and with them every
    // listener call, run in that thread's message loop.
    m_logicWindow = CreateWindowExW(0, L"STATIC", L"IpcLogic", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, nullptr, nullptr);
    if (!m_logicWindow)
        return false;
    SetWindowLongPtrW(m_logicWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // USERDATA is stored before the procedure is swapped in, so logicProc finds the server from
    // its first message.
    SetWindowLongPtrW(m_logicWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&logicProc));

    std::promise<bool> started;
    // The worker gets the address of a local promise; start blocks on its future until the worker
    // reports whether it made the server window, so the promise lives as long as it is used.
    m_worker = std::thread(&WindowIpcServer::workerMain, this, &started);
    if (!started.get_future().get()) {
        // On failure the worker has already returned, so join finishes at once.
        m_worker.join();
        DestroyWindow(m_logicWindow);
        m_logicWindow = nullptr;
        return false;
    }
    m_running = true;
    return true;
}

void WindowIpcServer::stop() {
    if (!m_running)
        return;
    m_running = false;
    // DefWindowProcW destroys the window on WM_CLOSE, its WM_DESTROY posts WM_QUIT, and WM_QUIT
    // ends the worker loop; after a failed wait the window is already gone and nothing is posted.
    if (IsWindow(m_serverWindow))
        PostMessageW(m_serverWindow, WM_CLOSE, 0, 0);
    // join comes before the logic window is destroyed, since the worker posts to m_logicWindow.
    m_worker.join();
    m_serverWindow = nullptr;
    DestroyWindow(m_logicWindow);
    m_logicWindow = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_packetLock);
        m_packets.clear();
    }
    // Every remaining connection is taken, each connected peer is told with a kDisconnect that
    // carries this process id, and the listener is told through endConnections.
    std::vector<ConnectionPtr> all = takeConnections([](const IpcConnection&) { return true; });
    for (const ConnectionPtr& c : all) {
        if (c->isConnected())
            PostMessageW(c->window(), protocol::kDisconnect, GetCurrentProcessId(), 0);
    }
    endConnections(std::move(all), true);
    // The worker has been joined, so no wait uses the list while it is cleared.
    std::lock_guard<std::mutex> lock(m_lockB);
    m_watched.clear();
}

bool WindowIpcServer::send(IpcClient* client, uint32_t a, uint32_t b, const Message& message) {
    IpcConnection* connection = nullptr;
    {
        // The client is found by comparing pointers, so a pointer that matches no entry makes send
        // return false.
        std::lock_guard<std::mutex> lock(m_lockA);
        for (const auto& entry : m_connections) {
            if (entry.second.get() == client)
                connection = entry.second.get();
        }
    }
    if (!connection)
        return false;
    // The header is the mark, a and b as 32-bit words, the same three words that receivePacket
    // reads, and the message body follows it.
    std::string packet;
    appendUint32(packet, protocol::kPacketMark);
    appendUint32(packet, a);
    appendUint32(packet, b);
    message.write(packet);
    return connection->send(packet);
}

bool WindowIpcServer::closeClient(IpcClient* client) {
    // Only one connection can match, since each map value is a distinct pointer.
    std::vector<ConnectionPtr> taken =
        takeConnections([client](const IpcConnection& c) { return &c == client; });
    if (taken.empty())
        return false;
    // The peer is told before its connection closes; notify is false because the caller asked for
    // the close itself.
    PostMessageW(taken.front()->window(), protocol::kDisconnect, GetCurrentProcessId(), 0);
    endConnections(std::move(taken), false);
    return true;
}

size_t WindowIpcServer::watchedCount() const {
    std::lock_guard<std::mutex> lock(m_lockB);
    return m_watched.size();
}

size_t WindowIpcServer::clientCount() const {
    std::lock_guard<std::mutex> lock(m_lockA);
    return m_connections.size();
}

// Worker thread.
void WindowIpcServer::workerMain(std::promise<bool>* started) {
    const std::wstring title = widen(m_name);
    HWND window = CreateWindowExW(0, L"STATIC", title.c_str(), WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
    if (!window) {
        started->set_value(false);
        return;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&serverProc));
    // Opens the protocol messages to the message filter, so processes at a lower integrity level
    // can still send them to this window.
    allowMessages(window);
    // Set before start is released, so start's caller and on_connect can read it.
    m_serverWindow = window;
    started->set_value(true);

    for (;;) {
        // The list is copied under lock B each round, so other threads can change it while the
        // worker waits; a change takes effect in the next round, which the timeout or a WM_NULL
        // starts.
        std::vector<HANDLE> handles;
        {
            std::lock_guard<std::mutex> lock(m_lockB);
            handles = m_watched;
        }
        const DWORD count = static_cast<DWORD>(handles.size());
        // Returns WAIT_OBJECT_0 + count when input is queued and a lower index when a watched
        // process has ended; with no handles, count is 0 and only the queue is waited on.
        const DWORD r = MsgWaitForMultipleObjectsEx(count, handles.data(), kWaitMs, QS_ALLINPUT, 0);
        if (r == WAIT_OBJECT_0 + count) {
            MSG msg;
            // The whole queue is drained, because without MWMO_INPUTAVAILABLE the next wait would
            // not wake for messages that are already queued.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // WM_QUIT comes from serverProc's WM_DESTROY, so the window is gone when the
                // thread ends.
                if (msg.message == WM_QUIT)
                    return;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        } else if (r < WAIT_OBJECT_0 + count) {
            // r indexes the copy taken for this wait, not the live list.
            HANDLE process = handles[r - WAIT_OBJECT_0];
            // An unwatched handle belongs to a connection that is ending already.
            if (removeWatched(process))
                PostMessageW(m_logicWindow, protocol::kPeerDied, reinterpret_cast<WPARAM>(process),
                             0);
        } else if (r != WAIT_TIMEOUT) {
            // Waiting again would fail again at once; without the loop the server no
            // longer receives, which the log tells.
            detail::logLine(__func__, "wait failed, error=" + std::to_string(GetLastError()));
            // Destroyed on its own thread before the loop ends, so stop finds it gone and posts no
            // WM_CLOSE.
            DestroyWindow(window);
            return;
        }
    }
}

void WindowIpcServer::allowMessages(HWND window) {
    using FilterEx = BOOL (*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
    // Looked up at run time; where user32 lacks it, the process-wide ChangeWindowMessageFilter
    // opens these messages for every window of the process.
    FilterEx filterEx = nullptr;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
        if (FARPROC proc = GetProcAddress(user32, "ChangeWindowMessageFilterEx"))
            filterEx = reinterpret_cast<FilterEx>(reinterpret_cast<void*>(proc));
    }
    // kData and kPeerDied are posted to the logic window from within this process, so they are not
    // opened here.
    for (UINT message : {static_cast<UINT>(WM_COPYDATA), protocol::kConnect, protocol::kAccept,
                         protocol::kDisconnect}) {
        if (filterEx)
            filterEx(window, message, MSGFLT_ALLOW, nullptr);
        else
            ChangeWindowMessageFilter(message, MSGFLT_ADD);
    }
}

LRESULT CALLBACK WindowIpcServer::serverProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    auto* self = fromUserData<WindowIpcServer>(window);
    if (self) {
        switch (message) {
            case WM_DESTROY:
                // Ends the worker loop through WM_QUIT.
                PostQuitMessage(0);
                return 0;
            case WM_COPYDATA:
                // The data block is valid only during this call, which is why receivePacket copies
                // it; 1 tells the sender it was taken.
                return self->receivePacket(reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? 1 : 0;
            case protocol::kConnect:
            case protocol::kDisconnect:
                // Handed on unchanged, so handling them and calling the listener happen on the
                // logic window's thread.
                PostMessageW(self->m_logicWindow, message, wParam, lParam);
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Worker thread. Anything may arrive here; only a whole header with the mark and a
// sender id that can be a process id goes on.
bool WindowIpcServer::receivePacket(const COPYDATASTRUCT* cds) {
    // Returning false makes the sender's WM_COPYDATA call return 0.
    if (!cds || cds->cbData < protocol::kHeaderSize || !cds->lpData || cds->dwData > UINT32_MAX) {
        detail::logLine(__func__, "packet rejected");
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(cds->lpData);
    if (readWord(bytes) != protocol::kPacketMark) {
        detail::logLine(__func__, "packet rejected");
        return false;
    }
    // The sender id comes from dwData, type and value from the words at offsets 4 and 8, and the
    // body is every byte after the header, so a packet of exactly the header size has an empty
    // body.
    Packet packet{static_cast<uint32_t>(cds->dwData), readWord(bytes + 4), readWord(bytes + 8),
                  std::string(reinterpret_cast<const char*>(bytes) + protocol::kHeaderSize,
                              cds->cbData - protocol::kHeaderSize)};
    {
        std::lock_guard<std::mutex> lock(m_packetLock);
        // The packet is pushed before the post, so by the time on_data runs for a kData post its
        // packet is already in the deque.
        m_packets.push_back(std::move(packet));
    }
    PostMessageW(m_logicWindow, protocol::kData, cds->dwData, 0);
    return true;
}

LRESULT CALLBACK WindowIpcServer::logicProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (auto* self = fromUserData<WindowIpcServer>(window)) {
        switch (message) {
            case protocol::kData:
                self->on_data();
                break;
            case protocol::kConnect:
                // For kConnect, wParam is the peer's window; for kDisconnect it is the peer's
                // process id.
                self->on_connect(reinterpret_cast<HWND>(wParam));
                break;
            case protocol::kDisconnect:
                self->on_disconnect(static_cast<uint32_t>(wParam));
                break;
            case protocol::kPeerDied:
                self->on_peerDied(reinterpret_cast<HANDLE>(wParam));
                break;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// GUI thread from here on.
void WindowIpcServer::on_data() {
    Packet packet;
    {
        std::lock_guard<std::mutex> lock(m_packetLock);
        // An empty deque leaves nothing to deliver.
        if (m_packets.empty())
            return;
        packet = std::move(m_packets.front());
        m_packets.pop_front();
    }
    // Every connection of the packet's process receives it, since one process may hold several
    // peer windows; the serial is kept with each window.
    std::vector<std::pair<HWND, uint64_t>> targets;
    {
        std::lock_guard<std::mutex> lock(m_lockA);
        for (const auto& entry : m_connections) {
            if (entry.second->pid() == packet.pid)
                targets.emplace_back(entry.first, entry.second->serial());
        }
    }
    // A listener call may close any connection: each is looked up again before its call.
    for (const auto& target : targets) {
        IpcConnection* connection = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lockA);
            auto it = m_connections.find(target.first);
            // A connection closed in the meantime is skipped, and the serial check keeps a
            // different connection stored under the same window from receiving the packet.
            if (it != m_connections.end() && it->second->serial() == target.second)
                connection = it->second.get();
        }
        if (connection)
            m_listener->onClientMessage(connection, packet.type, packet.value, packet.body);
    }
}

void WindowIpcServer::on_connect(HWND peerWindow) {
    DWORD pid = 0;
    // GetWindowThreadProcessId returns 0 for a handle that is not a window, and a pid of 0 is
    // refused as well.
    if (!GetWindowThreadProcessId(peerWindow, &pid) || !pid) {
        detail::logLine(__func__, "connect ignored: not a window");
        return;
    }
    // The server's own windows are no client: a send to one would come back to the
    // server as a message of a client.
    if (peerWindow == m_serverWindow || peerWindow == m_logicWindow) {
        detail::logLine(__func__, "connect refused: the server's own window");
        return;
    }
    bool known;
    {
        std::lock_guard<std::mutex> lock(m_lockA);
        // A connect from a known window skips setup and only gets kAccept again.
        known = m_connections.count(peerWindow) != 0;
    }
    if (!known) {
        // SYNCHRONIZE is all the worker's wait needs; if the process cannot be opened, the connect
        // is dropped and the peer gets no accept.
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (!process)
            return;
        auto connection = std::make_unique<IpcConnection>(windowText(peerWindow), m_name,
                                                          peerWindow, process, pid);
        IpcConnection* client = connection.get();
        {
            // Both locks are held, so the connection and its handle appear together.
            std::lock_guard<std::mutex> lockA(m_lockA);
            std::lock_guard<std::mutex> lockB(m_lockB);
            if (m_watched.size() >= kMaxWatched) {
                detail::logLine(__func__, "connect refused: " + std::to_string(m_watched.size()) +
                                              " peers watched already, pid=" + std::to_string(pid));
                return;  // the connection closes its process handle
            }
            m_watched.push_back(process);
            m_connections[peerWindow] = std::move(connection);
        }
        client->establish();
        // Wakes the worker, so its next wait includes the new handle at once rather than after
        // kWaitMs.
        PostMessageW(m_serverWindow, WM_NULL, 0, 0);
        m_listener->onClientConnect(client);
        // The listener may have closed the client, and this check under lock A sees that before
        // the accept is posted.
        std::lock_guard<std::mutex> lock(m_lockA);
        if (!m_connections.count(peerWindow))
            return;  // closed by the listener: no accept after its disconnect
    }
    // Reached for known windows too, so a peer that repeats its connect is answered again.
    PostMessageW(peerWindow, protocol::kAccept, GetCurrentProcessId(), 0);
}

void WindowIpcServer::on_disconnect(uint32_t pid) {
    std::vector<ConnectionPtr> taken =
        takeConnections([pid](const IpcConnection& c) { return c.pid() == pid; });
    if (taken.empty())
        detail::logLine(__func__, "disconnect ignored: unknown pid=" + std::to_string(pid));
    // An empty vector ends nothing.
    endConnections(std::move(taken), true);
}

void WindowIpcServer::on_peerDied(HANDLE process) {
    // A handle value can be reused once closed: only a process that ended counts.
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0)
        return;
    // Every connection that holds this handle ends, and the listener is told.
    endConnections(
        takeConnections([process](const IpcConnection& c) { return c.process() == process; }),
        true);
}

template <typename Match>
std::vector<WindowIpcServer::ConnectionPtr> WindowIpcServer::takeConnections(Match match) {
    std::vector<ConnectionPtr> taken;
    std::lock_guard<std::mutex> lock(m_lockA);
    // erase returns the next iterator, so no element is skipped while matches are moved out.
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (match(*it->second)) {
            taken.push_back(std::move(it->second));
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

bool WindowIpcServer::removeWatched(HANDLE process) {
    std::lock_guard<std::mutex> lock(m_lockB);
    // Only the first equal handle is removed.
    auto it = std::find(m_watched.begin(), m_watched.end(), process);
    if (it == m_watched.end())
        return false;
    m_watched.erase(it);
    return true;
}

void WindowIpcServer::unwatch(HANDLE process) {
    const bool watched = removeWatched(process);
    // Sent, not posted: the worker has answered once it is out of its wait, and its
    // next wait copies the list without the handle.
    if (watched && m_serverWindow) {
        DWORD_PTR result = 0;
        // SMTO_BLOCK holds this thread until the worker answers or kSendTimeoutMs has passed.
        SendMessageTimeoutW(m_serverWindow, WM_NULL, 0, 0, SMTO_BLOCK, protocol::kSendTimeoutMs,
                            &result);
    }
}

void WindowIpcServer::endConnections(std::vector<ConnectionPtr> connections, bool notify) {
    for (ConnectionPtr& c : connections) {
        // Unwatched before close, so the worker no longer waits on the handle when the connection
        // releases it; the listener is told while the connection is still open.
        unwatch(c->process());
        if (notify)
            m_listener->onClientClose(c.get());
        c->close();
        // Freed one at a time, so each connection is gone before the next one's listener call.
        c.reset();
    }
}

}  // namespace tinyipc
