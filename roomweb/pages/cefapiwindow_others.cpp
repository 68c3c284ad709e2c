// The window object's hold on other windows: opening them, acting on them by window id
// (a window of this process directly, any other through the process's remote window
// wrapper) and the snap windows that follow the channel window. Only the main window
// object acts by window id.
#include <QVariant>

#include "lumocefcore/coreapp.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/finishedfuture.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/pages/cefapiwindow.h"
#include "roomweb/pages/lumoremotewindowserviceclient.h"

namespace CefApi {

namespace {

const char* const kTag = "WebApi";

LumoCefBrowser* localBrowser(int windowId) {
    return LumoCefCoreApp::getInstance()->getBrowserByWindowId(windowId);
}

}  // namespace

// ---- Further windows -----------------------------------------------------------------

QFuture<QVariantMap> Window::openBrowserWindow(QVariantMap options,
                                               bool ifNotExistThenCreateOsrBrowser) {
    return lumo::guarded("CefApi::Window::openBrowserWindow", finishedFuture(QVariantMap()), [&] {
        lumo::AppContext* app = lumo::AppContext::current();
        if (!app)
            return finishedFuture(QVariantMap());
        QFuture<QVariantMap> future =
            app->openBrowserWindow(options, ifNotExistThenCreateOsrBrowser);
        // A window opened without the channel is not one of the channel's pop-ups.
        if (options.value(QStringLiteral("withoutChannel"), 0).toInt() != 1) {
            // The watcher lives on the heap and in m_openWatchers so that it outlives this call;
            // the list owns it until on_osrWindowResult takes it out. Any value of
            // "withoutChannel" that converts to the int 1 skips the watch, so the string "1" does
            // too.
            auto watcher = std::make_unique<QFutureWatcher<QVariantMap>>();
            // Connected with this as the context object, so Qt drops the connection if the window
            // object goes first and the slot never runs on a destroyed object.
            connect(watcher.get(), &QFutureWatcher<QVariantMap>::finished, this,
                    &Window::on_osrWindowResult);
            // The future is set after the connect, as QFutureWatcher requires, so a future that
            // has already finished still delivers finished to the slot.
            watcher->setFuture(future);
            m_openWatchers.push_back(std::move(watcher));
        }
        return future;
    });
}

// A new window of the channel is recorded among the pop-ups that close with it; the
// main window object relays a local one's page errors. A result finished without a
// value counts as an empty map.
void Window::on_osrWindowResult() {
    lumo::guarded("CefApi::Window::on_osrWindowResult", [&] {
        // Only the pointer value is used: the sender is matched against the stored watchers, so a
        // call from anything not in m_openWatchers ends at the null check below.
        auto* sender = static_cast<QFutureWatcher<QVariantMap>*>(QObject::sender());
        std::unique_ptr<QFutureWatcher<QVariantMap>> watcher;
        // Moving the unique_ptr out before erase hands ownership to the local, so erase removes an
        // empty slot and does not delete the watcher.
        for (auto it = m_openWatchers.begin(); it != m_openWatchers.end(); ++it) {
            if (it->get() == sender) {
                watcher = std::move(*it);
                m_openWatchers.erase(it);
                break;
            }
        }
        if (!watcher)
            return;
        // The future is copied out first because the watcher is not touched again once it is
        // handed to deleteLater.
        const QFuture<QVariantMap> future = watcher->future();
        // Freed from the event loop: it is inside its own signal.
        watcher.release()->deleteLater();
        const QVariantMap result = future.resultCount() > 0 ? future.resultAt(0) : QVariantMap();
        // A result without "windowId", such as a failed open, caches nothing and connects nothing.
        if (!result.contains(QStringLiteral("windowId")))
            return;
        const int id = result.value(QStringLiteral("windowId")).toInt();
        // A missing "windowHandle" converts to 0, so the id is still cached, with handle 0.
        const quint32 handle = result.value(QStringLiteral("windowHandle")).toUInt();
        if (lumo::AppContext* app = lumo::AppContext::current())
            app->cachePopupWindowIds(id, handle);
        LUMO_LOG(kTag, 1) << "windowId: " << id;
        // Only the main window object relays, and only for a browser of this process;
        // UniqueConnection keeps a second result for the same browser from relaying each error
        // twice.
        if (isMainWnd()) {
            if (LumoCefBrowser* local = localBrowser(id))
                connect(local, &LumoCefBrowser::pageErrored, this, &Window::pageErrored,
                        Qt::UniqueConnection);
        }
    });
}

// ---- Other windows by id -------------------------------------------------------------

void Window::closeWindow(int windowId) {
    // Window objects other than the main one ignore the call; with no local browser and no wrapper
    // the id is dropped without a message.
    lumo::guarded("CefApi::Window::closeWindow", [&] {
        if (!isMainWnd())
            return;
        LUMO_LOG(kTag, 1) << "closeWindow: " << windowId;
        if (LumoCefBrowser* local = localBrowser(windowId))
            local->close();
        else if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper())
            wrapper->closeOtherWindow(windowId);
    });
}

// A local browser is shown or hidden directly and logged with the root window's id; any other id
// goes to the wrapper unlogged.
void Window::showWindow(int windowId, bool visible) {
    lumo::guarded("CefApi::Window::showWindow", [&] {
        if (!isMainWnd())
            return;
        if (LumoCefBrowser* local = localBrowser(windowId)) {
            LUMO_LOG(kTag, 1) << "windowId: " << windowId << ", visible:" << visible
                              << ", rootWinId:" << m_browser->windowId();
            if (visible)
                local->show();
            else
                local->hide();
        } else if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper()) {
            wrapper->showWindow(windowId, visible);
        }
    });
}

// For a local browser the page's x and y are converted by that window's own dpiScale through
// _moveScaled; the wrapper gets them unconverted. A local browser with no window yet also goes to
// the wrapper.
void Window::moveWindow(int windowId, int x, int y) {
    lumo::guarded("CefApi::Window::moveWindow", [&] {
        if (!isMainWnd())
            return;
        LumoCefBrowser* local = localBrowser(windowId);
        if (local && local->window())
            _moveScaled(local->window(), x, y);
        else if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper())
            wrapper->moveWindow(windowId, x, y);
    });
}

// Same path as moveWindow: the local window's width and height are scaled by its dpiScale, while
// the remote path passes them as given.
void Window::resizeWindow(int windowId, int w, int h) {
    lumo::guarded("CefApi::Window::resizeWindow", [&] {
        if (!isMainWnd())
            return;
        LumoCefBrowser* local = localBrowser(windowId);
        if (local && local->window())
            _resizeScaled(local->window(), w, h);
        else if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper())
            wrapper->resizeWindow(windowId, w, h);
    });
}

// Unlike the other by-id methods this logs the refusal on a pop-up and logs a miss before asking
// the wrapper; the local case returns early so the wrapper is never asked as well.
void Window::topMostWindow(int windowId, bool v) {
    lumo::guarded("CefApi::Window::topMostWindow", [&] {
        if (!isMainWnd()) {
            LUMO_LOG(kTag, 1) << "topMostWindow _isMainWnd false ";
            return;
        }
        LumoCefBrowser* local = localBrowser(windowId);
        if (local && local->window()) {
            LUMO_LOG(kTag, 1) << "topMostWindow windowId: " << windowId << ", v:" << v
                              << ", rootWinId:" << m_browser->windowId();
            local->window()->setTopMost(v);
            return;
        }
        LUMO_LOG(kTag, 1) << "topMostWindow not found...windowId: " << windowId;
        if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper())
            wrapper->topMostWindow(windowId, v);
    });
}

// Id 0 is the caller's own browser on every window object.
void Window::reloadIgnoreCache(int windowId) {
    // Without an own browser nothing happens, not even the by-id path of the main window object.
    lumo::guarded("CefApi::Window::reloadIgnoreCache", [&] {
        if (!m_browser)
            return;
        const int ownId = m_browser->windowId();
        LUMO_LOG(kTag, 1) << "reloadIgnoreCache , rootWinId:" << ownId;
        // A pop-up may also name its own id. The main window object's own id is not caught here
        // and goes through localBrowser like any other id.
        if (windowId == 0 || (!isMainWnd() && windowId == ownId)) {
            m_browser->reloadIgnoreCache();
            return;
        }
        // A pop-up naming any other id stops here.
        if (!isMainWnd())
            return;
        if (LumoCefBrowser* local = localBrowser(windowId))
            local->reloadIgnoreCache();
        else if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper())
            wrapper->reloadIgnoreCache(windowId);
    });
}

// ---- Snap windows --------------------------------------------------------------------

void Window::addMovingSnapWindows(QVariantList list) {
    // The list goes to the app as it came, without the int conversion that removeMovingSnapWindows
    // applies.
    lumo::guarded("CefApi::Window::addMovingSnapWindows", [&] {
        if (isMainWnd())
            lumo::AppContext::current()->addMovingSnapWindows(list);
    });
}

void Window::removeMovingSnapWindows(QVariantList list) {
    lumo::guarded("CefApi::Window::removeMovingSnapWindows", [&] {
        if (!isMainWnd())
            return;
        // Each entry is forced to an int, so a value that does not convert becomes 0: ["12", "x"]
        // gives [12, 0].
        QVariantList ids;
        for (const QVariant& id : list)
            ids.append(id.toInt());
        lumo::AppContext::current()->applyWindowIdList(ids);
    });
}

}  // namespace CefApi
