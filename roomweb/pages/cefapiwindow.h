// The page-facing window object of one browser ("CefWindow-cefid-<id>-<pid>"), the page's
// handle on its own native window. Made by the browser creator when CEF reports the
// browser, without a parent, and freed when the browser closes; pages reach it through
// the JavaScript binding and other processes through a node. Its child "IPC" (its
// property of that name) carries the browser's inter-window messages.
//
// One of them is special: the object of the current channel entry's main browser, the
// main window object. Its window operations act on the client's channel frame window,
// closing it leaves the channel, and only it acts on other windows by their window id.
// Whether an object is the main one is asked anew by every operation (isMainWnd);
// `_isMainWnd`, taken at construction, decides only its connections and its clean-up.
//
// The app is reached only while it exists (lumo::AppContext::current), never made: the creator
// frees leftover objects while the app is torn down. GUI thread only.
#pragma once

#include <windows.h>

#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

#include "kzbase/sigslot.h"
#include "kzbase/unk.h"
#include "lumocefcore/browser.h"

class GexFrameWindow;
class QWidget;
class ILumoChannelInfomation;
class ILumoChannelWindow;
class LumoIPC;

namespace CefApi {

class LumoChannelWinEventFilter;

class Window : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    Window(QPointer<LumoCefBrowser> browser, QObject* parent);
    ~Window() override;

    // Null once the browser is gone.
    LumoCefBrowser* browser() const { return m_browser.data(); }
    LumoIPC* ipc() const;

    // "windowId", "windowHandle", "cefId", "isOsr" and "channelWindowHandle" of any
    // browser; empty for none. Defined with the app, whose values it reads.
    static QVariantMap getBrowserWindowInfo(LumoCefBrowser* browser);

    // True while this object's browser is the app's main browser.
    bool isMainWnd() const;

signals:
    void sigWindowStateChanged(QVariantMap state);
    void sigWindowVisibleChanged(bool value);
    void sigWindowMaximined();
    void sigWindowRestored();
    void isActiveWnd(bool val);
    void windowClosed(int windowId);
    void willLeaveChannel();
    void sigOsrWindowCursorChange(int type);
    void sigOsrWindowFrameUpdate();
    void pageErrored(int windowId, QString failedUrl, int statusCode);

private slots:
    void on_shakeWindowAnimateTimeout();
    void on_leaveChannelReady(bool ready);
    void on_windowStateChanged();
    void on_windowDestroyedChanged(int windowId);
    void on_windowVisibleChanged(bool visible);
    void on_ipcMessageArrived(int fromId, QString message);
    void on_willLeave();
    void on_directLeave();
    void on_channelAboutToJoin();
    void on_channelJoined();
    void on_channelLeft(int sytle, quint32 channelId, quint32 subChannelId);
    void on_osrWindowResult();

public:
    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void close();
    Q_INVOKABLE void activate();
    Q_INVOKABLE void focusBrowser();
    Q_INVOKABLE void setCaptionArea(QVariantMap area);
    Q_INVOKABLE void shake();
    Q_INVOKABLE void setResizable(bool v);
    Q_INVOKABLE void setTopMost(bool v);
    Q_INVOKABLE void move(int x, int y);
    Q_INVOKABLE void moveCenter();
    Q_INVOKABLE void resize(int w, int h);
    Q_INVOKABLE void setMinmaxInfo(QVariantMap infos);
    Q_INVOKABLE void maximizeOrRestore();
    Q_INVOKABLE void maximize();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void flashTaskbar();
    Q_INVOKABLE void stopFlashTaskbar();
    Q_INVOKABLE void setAppID(QString appId);
    Q_INVOKABLE QVariantMap getWindowState();
    Q_INVOKABLE QVariantMap getWindowInfo();
    Q_INVOKABLE QFuture<QVariantMap> openBrowserWindow(QVariantMap options,
                                                       bool ifNotExistThenCreateOsrBrowser);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void triggerZoomedSign();
    Q_INVOKABLE bool getIsActiveWnd();
    Q_INVOKABLE QVariantMap getGeometry();
    Q_INVOKABLE QVariantMap getChannelGeometry();
    Q_INVOKABLE void closeWindow(int windowId);
    Q_INVOKABLE void showWindow(int windowId, bool visible);
    Q_INVOKABLE void moveWindow(int windowId, int x, int y);
    Q_INVOKABLE void resizeWindow(int windowId, int w, int h);
    Q_INVOKABLE void topMostWindow(int windowId, bool v);
    Q_INVOKABLE void reloadIgnoreCache(int windowId);
    Q_INVOKABLE void addMovingSnapWindows(QVariantList list);
    Q_INVOKABLE void removeMovingSnapWindows(QVariantList list);
    Q_INVOKABLE void leaveChannel();
    Q_INVOKABLE void setClearTime(int timeInMS);
    Q_INVOKABLE void setCustomData(QString key, QString value);
    Q_INVOKABLE QString getCustomData(QString key);
    Q_INVOKABLE void registerChannelMsg(quint64 subcid);
    Q_INVOKABLE void unregisterChannelMsg(quint64 subcid);

private:
    // ---- Connections ----
    void _connectSignals();
    // The channel frame window that the channel window interface gives; null without it.
    GexFrameWindow* _frame() const;
    comptr<ILumoChannelInfomation> _channelInfo() const;
    // Takes the activation filter off its frame (when the frame is still there) and
    // frees it.
    void _dropActiveFilter();

    // ---- Leaving and messages ----
    void _leaveSequence();
    void _asyncLeave();
    void _sendWindowClosed();
    void _unregisterAllChannelMsg();

    // ---- The window ----
    minilib::Window* _ownWindow() const;
    HWND _ownHandle() const;
    // The handle the state map reports: the frame's for the main window object.
    HWND _stateHandle() const;
    // `test` (IsIconic, IsZoomed) of the window whose state the object reports.
    bool _windowIs(BOOL (*test)(HWND)) const;
    bool _isMinimized() const;
    bool _isMaximized() const;
    bool _isPartlyVisible() const;
    // The frame's call for the main window object, the own window's for a pop-up.
    void _frameOrOwn(void (QWidget::*frameCall)(), void (minilib::Window::*ownCall)());
    // `window` is the own window or a local one's; sizes are scaled by its factor.
    static void _moveScaled(minilib::Window* window, int x, int y);
    static void _resizeScaled(minilib::Window* window, int w, int h);
    void _shakeStep(unsigned tick);

    QPointer<LumoIPC> m_ipc;  // a child
    QPointer<LumoCefBrowser> m_browser;
    comptr<ILumoChannelWindow> m_channelWindow;
    // Made by the first getIsActiveWnd of the main window object and installed on
    // m_activeFilterFrame, which does not own it.
    std::unique_ptr<LumoChannelWinEventFilter> m_activeFilter;
    QPointer<GexFrameWindow> m_activeFilterFrame;
    QMap<QString, QString> m_customData;
    bool m_wasMaximized = false;
    QTimer m_leaveTimer;
    bool _isMainWnd = false;
    int m_clearTimeMs = 0;
    QList<quint64> m_subChannelIds;
    std::vector<std::unique_ptr<QFutureWatcher<QVariantMap>>> m_openWatchers;

    // The shake: one chain of steps at a time; a shake started while one runs starts
    // the chain again from where the running one began, which its first step took.
    QTimer m_shakeTimer;
    std::optional<QPoint> m_shakeOrigin;
};

}  // namespace CefApi
