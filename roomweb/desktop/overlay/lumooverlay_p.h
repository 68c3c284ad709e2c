// The overlay controller's link server and per-game state. A game goes from registered
// (startOverlay: its windows listed, its game mutex held, the helper started) to linked
// (its game side connected) and back to nothing (stopOverlay or the end of its link).
#pragma once

#include <windows.h>

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/tinyipc/ipcserver.h"
#include "roomweb/desktop/overlay/overlaymessage.h"

namespace Json {
class CharReader;
class Value;
}  // namespace Json
class LumoOverlay;

class LumoOverlayPrivate : public tinyipc::IpcServerListener {
public:
    // Starts the link server on the channel name of this process.
    explicit LumoOverlayPrivate(LumoOverlay* owner);
    // Stops the server (every live link ends through onClientClose) and lets the game
    // mutexes go.
    ~LumoOverlayPrivate() override;
    // Ends every live link now (each through onClientClose); the destructor does it too.
    void stopServer() { m_server->stop(); }

    // "{8796433A-...}_<pid>", held while this client serves the game.
    static std::string gameMutexName(uint32_t pid);
    // "{AEAA74E3-...}_n_glazer_<pid>", which a running helper holds.
    static std::string helperMutexName(uint32_t pid);
    // Where the game side finds this client: the name carries this process's id.
    static std::string channelName();
    // True when another overlay or a running helper serves the process. Only opens the
    // mutexes, so a concurrent startOverlay never sees one made by the probe.
    static bool isProcessAlreadyHaveOverlay(uint32_t pid);
    // A window that can be a game's: top-level, visible and titled.
    static bool isCandidateWindow(HWND window, std::wstring* title);
    static bool processHasCandidateWindow(uint32_t pid);
    // The candidate windows with one of the titles whose process no overlay serves.
    static QVariantList enumGameWindows(const QVariantList& gameWindowNames);

    bool startOverlay(uint32_t pid, uint32_t threadId, const QVariantMap& params);
    void stopOverlay(uint32_t pid);
    quint32 processId(uint32_t windowId) const;
    bool isLinked(uint32_t pid) const { return m_clients.count(pid) != 0; }
    // Sends a command to the game's link; dropped when the game has none.
    void sendCommand(uint32_t pid, const OverlayMessage& message);

    void onClientConnect(tinyipc::IpcClient* client) override;
    void onClientClose(tinyipc::IpcClient* client) override;
    void onClientMessage(tinyipc::IpcClient* client, uint32_t a, uint32_t b,
                         const std::string& payload) override;

private:
    using Handler = void (LumoOverlayPrivate::*)(tinyipc::IpcClient*, const Json::Value&);
    struct MutexCloser {
        void operator()(HANDLE handle) const { CloseHandle(handle); }
    };
    using MutexHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, MutexCloser>;

    void _onGameProcess(tinyipc::IpcClient* client, const Json::Value& value);
    void _onGameInput(tinyipc::IpcClient* client, const Json::Value& value);
    void _onGameInputIntercept(tinyipc::IpcClient* client, const Json::Value& value);
    // Forgets the game: its windows, hotkeys and mutex (not its link).
    void forgetGame(uint32_t pid);
    bool isGameWindow(uint32_t pid, uint32_t window) const;

    LumoOverlay* m_owner;
    // Reads every body, one at a time on the thread that started the server.
    std::unique_ptr<Json::CharReader> m_bodyReader;
    std::unique_ptr<tinyipc::IpcServer> m_server;
    std::map<uint32_t, tinyipc::IpcClient*> m_clients;            // owned by the server
    std::map<std::string, Handler, std::less<>> m_topicHandlers;  // null: accepted and ignored
    std::map<uint32_t, std::vector<OverlayHotkey>> m_hotkeys;
    std::map<uint32_t, std::vector<OverlayWindow>> m_windows;
    std::map<uint32_t, MutexHandle> m_mutexes;
};
