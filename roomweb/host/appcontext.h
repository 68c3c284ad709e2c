// What the objects below the app read of the app of their process and ask of it: the
// entry's state (joined, the page folders mapped, the configuration), the channel window
// and the main browser, the pop-up windows and the remote window service of the process.
//
// The app implements it. Page objects and channel objects sit below the app and reach it
// only through current(), which never makes an app: null before the app is made and once
// its teardown has begun. GUI thread only.
#pragma once

#include <windows.h>

#include <QColor>
#include <QFuture>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "kzbase/commgr.h"
#include "lumocefcore/browser.h"

class GexFrameWindow;
class LumoRemoteWindowServiceWrapper;

namespace lumo {

class AppContext : public QObject {
    Q_OBJECT
public:
    // The app when there is one, else null; never makes one.
    static AppContext* current();
    // The module of the library, recorded at load.
    static HINSTANCE moduleHandle();
    static void setModuleHandle(HINSTANCE module);
    static QString componentName() { return QStringLiteral("quarn2"); }

    virtual comptr<IKZComRoot> comRoot() const = 0;
    virtual bool isChannelJoined() const = 0;
    virtual bool isOsr() const = 0;
    // The root object's version text; empty outside a channel entry.
    virtual QString rootText() const = 0;
    // The folder of the JavaScript package.
    virtual QString infoText() const = 0;
    // The page folders of the JavaScript package that the app has mapped onto their
    // origins ("https://<name>/", and "http://<name>/" where h5.ini asks for it).
    virtual QStringList mappedResourceDirs() const = 0;
    virtual int debugPort() const = 0;
    // A value of the client's configuration centre; empty until it is ready.
    virtual QString configValue(const QString& key) const = 0;

    // ---- The client's channel window and the main browser ----
    // Null without the component root, the channel service's window interface or a frame.
    virtual GexFrameWindow* channelFrameWindow() const = 0;
    virtual HWND channelWindowHandle() const = 0;
    // True when the channel frame window has the keyboard focus.
    virtual bool isMainWidgetFocused() const = 0;
    virtual void activateMainWindow(bool simulateClick) = 0;
    virtual void setBrowserBackgroundColor(const QColor& color) = 0;
    virtual QSharedPointer<LumoCefBrowser> mainBrowser() const = 0;
    virtual void focusBrowser() = 0;
    // The page showed itself (the main window object's show); docks on the first time.
    virtual void setCefMainWindowShow(bool show) = 0;
    virtual void closeCefWeb() = 0;

    // ---- Pop-up and snap windows ----
    // A browser of this process's own for a pop-up: the OSR host's in the OSR host.
    virtual QSharedPointer<LumoCefBrowser> createPopupBrowser(
        const QString& url, const BrowserWindowOptions& options) = 0;
    // Updates an existing window in place, or asks the OSR host's window service for a
    // new one; the future is finished at once when no service is there.
    virtual QFuture<QVariantMap> openBrowserWindow(QVariantMap param,
                                                   bool ifNotExistThenCreateOsrBrowser) = 0;
    // Keeps a pop-up's native window under its window id.
    virtual void cachePopupWindowIds(int id, quint32 hwnd) = 0;
    virtual void checkOsrProcess() = 0;
    virtual void notifyHostExit() = 0;
    virtual void closePopupWindows() = 0;
    virtual void addMovingSnapWindows(const QVariantList& list) = 0;
    virtual void applyWindowIdList(const QVariantList& ids) = 0;
    // The process's handle on the other process's remote window service: the OSR app's
    // in the OSR host, the app's otherwise; null without one.
    virtual LumoRemoteWindowServiceWrapper* remoteWindowWrapper() const = 0;

signals:
    void channelLeftSignal();

protected:
    AppContext() = default;
    ~AppContext() override = default;
    // The app makes itself current once made and stops being current before its
    // teardown begins.
    static void setCurrent(AppContext* app);
};

}  // namespace lumo

// The process's handle on the other process's remote window service; null without an
// app or a service.
LumoRemoteWindowServiceWrapper* processRemoteWindowWrapper();
// True when the app of this process says it is the OSR host; false without an app.
bool isOsrProcess();
