// The remote window service that a process publishes for the other one (on the node
// "roomweb" in the client process, "lumocefosr" in the OSR host): it opens, moves, sizes,
// shows, closes and reloads this process's browser windows and delivers inter-window
// messages into them. Calls come from the node on the GUI thread.
//
// LumoRemoteWindowBrowserCreator turns a page's window options into a pop-up browser of
// this process; the service and the other process's wrapper both use it.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class LumoCefBrowser;

class LumoRemoteWindowService : public QObject {
    Q_OBJECT
public:
    explicit LumoRemoteWindowService(QObject* parent = nullptr);

    // Reuses the window of "windowId" or, in the process that makes windows of the kind
    // asked for, makes one; the window's answer map with "isSuc", true only when a
    // window was reused or made.
    Q_INVOKABLE QVariantMap openBrowserWindow(QVariantMap param, bool isCreateOsrWin);
    // toId 0 is the app's main browser.
    Q_INVOKABLE void sendMessage(int fromId, int toId, QString msg);
    Q_INVOKABLE void broadCastMessage(int fromId, QString msg);
    // These act on OSR-mode browsers only; id 0 is ignored.
    Q_INVOKABLE void closeOtherWindow(int windowId);
    Q_INVOKABLE void showWindow(int windowId, bool visible);
    Q_INVOKABLE void topMostWindow(int windowId, bool v);
    // Scaled by the window's DPI factor.
    Q_INVOKABLE void moveWindow(int windowId, int x, int y);
    Q_INVOKABLE void resizeWindow(int windowId, int w, int h);
    // Each element as an integer id.
    Q_INVOKABLE void closeWindows(QVariantList windowIds);
    // Any browser of this process, OSR mode or not; id 0 is ignored.
    Q_INVOKABLE void reloadIgnoreCache(int windowId);

signals:
    void pageErrored(int windowId, QString failedUrl, int statusCode);
};

class LumoRemoteWindowBrowserCreator {
public:
    // A pop-up browser of this process made from the page's window options (none of them
    // DPI-scaled here); its answer map, or an empty map when no browser was made.
    static QVariantMap createBrowser(const QVariantMap& param);
    // "windowId", "windowHandle", "cefId" and "isOsr" of a browser of this process.
    static QVariantMap answerMap(LumoCefBrowser* browser);
    // Makes the browser's window the foreground window and brings it to the top.
    static void bringToFront(LumoCefBrowser* browser);
};
