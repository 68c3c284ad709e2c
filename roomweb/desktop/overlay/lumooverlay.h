// The page object "Overlay": puts a web overlay into a running game. It lists candidate
// game windows, registers a game's overlay windows and hotkey, starts the client's
// overlay helper for it, keeps one link per game process over a window-message server
// and tells the pages when a game's link ends. Made by the root with the root as parent;
// GUI thread only, apart from enumGame's search.
#pragma once

#include <QFuture>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class LumoOverlayPrivate;

class LumoOverlay : public QObject {
    Q_OBJECT
public:
    // Sets the parent's property "Overlay" to this object and starts the link server.
    explicit LumoOverlay(QObject* parent);
    // Ends every live link, which reaches the pages as "ProcessExit" notices.
    ~LumoOverlay() override;

    // The link server's listener and the per-game state (for tests).
    LumoOverlayPrivate* d_func() const { return d.get(); }

signals:
    void sigChannel2Overlay(QVariantMap info);
    // Also {"type": "CloseWindow" or "ProcessExit", "pid": the game's process id}.
    void sigOverlay2Channel(QVariantMap info);
    void sigGameInputInterceptChanged(uint pid, bool status);

public:
    // Registers an overlay for a game process and starts the helper. Refused for a game
    // registered already, one that another overlay serves, this process, and a process
    // with no visible titled top-level window.
    Q_INVOKABLE bool startOverlay(uint pid, uint threadId, QVariantMap params);
    Q_INVOKABLE void stopOverlay(uint pid);
    Q_INVOKABLE void intercept(uint pid, bool value);
    // The game that registered an overlay window with this id; 0 when none did.
    Q_INVOKABLE quint32 processId(uint windowId);
    Q_INVOKABLE void notifyFrameUpdate(uint pid, uint windowId);
    Q_INVOKABLE void notifyCursorChanged(uint pid, QString cursor);
    // Visible top-level windows with one of these titles whose process no overlay or
    // helper serves yet, found on the global thread pool: {"title", "pid", "threadId",
    // "hwnd", "iconic"} each.
    Q_INVOKABLE QFuture<QVariantList> enumGame(QVariantList gameWindowNames);
    Q_INVOKABLE void hideWindow(uint pid);
    Q_INVOKABLE void closeWindow(uint pid);
    Q_INVOKABLE void Channel2Overlay(QVariantMap info);
    Q_INVOKABLE void Overlay2Channel(QVariantMap info);

private:
    std::unique_ptr<LumoOverlayPrivate> d;
};
