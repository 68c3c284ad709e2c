// A browser's inter-window messages, the object "IPC" of its window object: pages send
// texts to one window by its window id, or to every window of both processes, and hear
// the ones addressed to them. Windows of the other process are reached through the
// process's remote window wrapper, whose service there delivers by the same rules.
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class LumoCefBrowser;

class LumoIPC : public QObject {
    Q_OBJECT
public:
    // A child of the window object, which gets the property "IPC" pointing here.
    LumoIPC(QObject* window, LumoCefBrowser* browser);
    ~LumoIPC() override;

    // 0 is the channel's main window.
    Q_INVOKABLE void sendMessageToWindow(int windowId, QString message);
    // Every window of both processes, this one included.
    Q_INVOKABLE void broadcastMessageToWindows(QString message);

    // The browser of this process with that window id; for 0, the app's main browser.
    static LumoCefBrowser* localTarget(int windowId);
    // The IPC object of a browser of this process: the one its window object in the
    // JavaScript binding holds, else the one made for it (the binding holds no window
    // object of a browser in OSR host mode); null when there is none.
    static LumoIPC* of(LumoCefBrowser* browser);
    // Hands a message to `target` as coming from the window `fromId`: at once when that
    // window is in this process, else from the event loop.
    static void deliver(LumoIPC* target, int fromId, const QString& message, bool broadcast);
    // Hands a broadcast to every browser of this process, in the core's order.
    static void deliverToAll(int fromId, const QString& message);

signals:
    void ipcMessageArrived(int fromId, QString message);
    void ipcBroadcastMessageArrived(int fromId, QString message);

private:
    QPointer<LumoCefBrowser> m_browser;
};
