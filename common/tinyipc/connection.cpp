/*
 * Holds one peer's link. Packets sent before establish() wait in a queue and go out in order once
 * it runs, each delivered to the peer window as a WM_COPYDATA stamped with this process's id.
 * Handlers are keyed by an id from a process-wide counter. establish() and close() notify them
 * over a copy of the map, so a handler may remove itself during the call. The process handle is
 * owned here: close() closes it and nulls it, so the destructor does not close it a second time.
 */
#include "common/tinyipc/connection.h"

#include <atomic>
#include <vector>

namespace tinyipc {

namespace {

// Shared by every connection, so handler ids are unique across connections and not just within
// one. The first handler added anywhere gets 1.
std::atomic<uint32_t> g_nextHandlerId{1};
// Each connection takes the next serial, so two connections that reuse one window handle still
// differ.
std::atomic<uint64_t> g_nextSerial{1};

}  // namespace

IpcConnection::IpcConnection(std::wstring name, std::string serverName, HWND window, HANDLE process,
                             uint32_t pid)
    : m_name(std::move(name)),
      m_serverName(std::move(serverName)),
      m_window(window),
      m_process(process),
      m_pid(pid),
      m_serial(g_nextSerial++) {}

IpcConnection::~IpcConnection() {
    if (m_process)
        CloseHandle(m_process);
}

void IpcConnection::addHandler(IpcClientHandler* handler) {
    if (!handler)
        return;
    const uint32_t id = g_nextHandlerId++;
    handler->attached(this, id);
    m_handlers[id] = handler;
}

void IpcConnection::removeHandler(IpcClientHandler* handler) {
    // Erases every entry holding this handler, since it may have been added more than once. An
    // unknown handler leaves the map unchanged.
    for (auto it = m_handlers.begin(); it != m_handlers.end();)
        it = it->second == handler ? m_handlers.erase(it) : std::next(it);
}

bool IpcConnection::send(const std::string& packet) {
    // Until establish(), packets are queued and reported as sent, whatever later becomes of them.
    if (m_state != kConnected) {
        m_queue.push_back(packet);
        return true;
    }
    return transmit(packet);
}

void IpcConnection::establish() {
    m_state = kConnected;
    // A copy: a handler may remove itself.
    const auto handlers = m_handlers;
    for (const auto& entry : handlers)
        entry.second->connected(this);
    // The swap empties m_queue before anything is transmitted, so the queue is empty afterwards.
    std::deque<std::string> queued;
    queued.swap(m_queue);
    for (const std::string& packet : queued)
        transmit(packet);
}

void IpcConnection::close() {
    const auto handlers = m_handlers;
    // Cleared before the calls, so a handler that calls removeHandler, or a later close(), finds
    // nothing left to notify.
    m_handlers.clear();
    for (const auto& entry : handlers)
        entry.second->closed(this);
    if (m_process)
        CloseHandle(m_process);
    m_process = nullptr;
    m_window = nullptr;
    // State 0 makes isConnected() false, so a later send() queues instead of transmitting.
    m_state = 0;
}

bool IpcConnection::transmit(const std::string& packet) {
    if (!m_window)
        return false;
    COPYDATASTRUCT cds{GetCurrentProcessId(), static_cast<DWORD>(packet.size()),
                       const_cast<char*>(packet.data())};
    const LPARAM lParam = reinterpret_cast<LPARAM>(&cds);
    // With the time-out, a peer that is hung or slower than kSendTimeoutMs makes the call return
    // 0, which is reported as false.
    if (m_useTimeout) {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(m_window, WM_COPYDATA, 0, lParam, SMTO_ABORTIFHUNG,
                                   protocol::kSendTimeoutMs, &result) != 0;
    }
    // SendMessageW answers only the receiver's result: a failed call shows in the last error.
    SetLastError(ERROR_SUCCESS);
    SendMessageW(m_window, WM_COPYDATA, 0, lParam);
    return GetLastError() == ERROR_SUCCESS;
}

}  // namespace tinyipc
