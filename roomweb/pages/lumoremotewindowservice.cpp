/*
 * Serves the other process's calls on this process's browser windows, resolving window ids here so
 * that 0 never matches. Open either reuses an existing browser or makes one through
 * LumoRemoteWindowBrowserCreator. The close, show, top-most, move and size calls act only on
 * OSR-mode browsers. Messages are handed to LumoIPC for delivery to the target page, and
 * pageErrored is relayed from the OSR-mode browsers this service made.
 */
#include "roomweb/pages/lumoremotewindowservice.h"

#include "lumocefcore/browser.h"
#include "lumocefcore/coreapp.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/dpiscale.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/pages/lumoipc.h"

namespace {

LumoCefBrowser* localBrowser(int windowId) {
    // 0 yields null, so no operation here ever acts on id 0.
    return windowId != 0 ? LumoCefCoreApp::getInstance()->getBrowserByWindowId(windowId) : nullptr;
}

// The window operations act only on browsers in OSR browser mode.
LumoCefBrowser* osrBrowser(int windowId) {
    LumoCefBrowser* browser = localBrowser(windowId);
    return browser && browser->isOsrBrowserMode() ? browser : nullptr;
}

}  // namespace

// The name the clients look for.
LumoRemoteWindowService::LumoRemoteWindowService(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("remoteowindowservice"));
}

QVariantMap LumoRemoteWindowService::openBrowserWindow(QVariantMap param, bool isCreateOsrWin) {
    return lumo::guarded("LumoRemoteWindowService::openBrowserWindow", QVariantMap(), [&] {
        // The zero ids stay in the answer when neither branch runs. Example: an unknown windowId
        // in an OSR process with isCreateOsrWin false gives windowId, windowHandle and cefId 0
        // with isSuc false.
        QVariantMap result{{QStringLiteral("windowId"), 0},
                           {QStringLiteral("windowHandle"), 0},
                           {QStringLiteral("cefId"), 0}};
        bool success = false;
        if (LumoCefBrowser* browser =
                localBrowser(param.value(QStringLiteral("windowId")).toInt())) {
            const QString url = param.value(QStringLiteral("url")).toString();
            if (!url.isEmpty())
                browser->navigate(url);
            // A size below 0 keeps the window's size: the caller's DPI scaling may have
            // turned the page's -1 into -2.
            const int width = param.value(QStringLiteral("width"), 800).toInt();
            const int height = param.value(QStringLiteral("height"), 600).toInt();
            // Both sizes must be at least 0; one negative size keeps both.
            if (width >= 0 && height >= 0)
                browser->window()->resize(width, height);
            if (param.value(QStringLiteral("center"), true).toBool())
                browser->window()->moveCenter();
            if (param.value(QStringLiteral("visible"), true).toBool()) {
                browser->show();
                LumoRemoteWindowBrowserCreator::bringToFront(browser);
            }
            result = LumoRemoteWindowBrowserCreator::answerMap(browser);
            success = true;
        } else if (isOsrProcess() == isCreateOsrWin) {
            result = LumoRemoteWindowBrowserCreator::createBrowser(param);
            // A window that could not be made is no success: the caller may then make it.
            success = !result.isEmpty();
            LumoCefBrowser* made =
                success ? localBrowser(result.value(QStringLiteral("windowId")).toInt()) : nullptr;
            // Only OSR-mode browsers made here have their page errors relayed.
            if (made && made->isOsrBrowserMode())
                connect(made, &LumoCefBrowser::pageErrored, this,
                        &LumoRemoteWindowService::pageErrored, Qt::UniqueConnection);
        }
        result.insert(QStringLiteral("isSuc"), success);
        return result;
    });
}

void LumoRemoteWindowService::sendMessage(int fromId, int toId, QString msg) {
    lumo::guarded("LumoRemoteWindowService::sendMessage", [&] {
        // Unless a browser here has the sender's id, deliver emits through the event loop; a
        // target without an IPC object drops the message.
        if (LumoIPC* ipc = LumoIPC::of(LumoIPC::localTarget(toId)))
            LumoIPC::deliver(ipc, fromId, msg, false);
    });
}

void LumoRemoteWindowService::broadCastMessage(int fromId, QString msg) {
    lumo::guarded("LumoRemoteWindowService::broadCastMessage",
                  [&] { LumoIPC::deliverToAll(fromId, msg); });
}

void LumoRemoteWindowService::closeOtherWindow(int windowId) {
    if (LumoCefBrowser* browser = osrBrowser(windowId))
        browser->close();
}

void LumoRemoteWindowService::showWindow(int windowId, bool visible) {
    LumoCefBrowser* browser = osrBrowser(windowId);
    // An unknown or non-OSR id does nothing either way.
    if (browser && visible)
        browser->show();
    else if (browser)
        browser->hide();
}

void LumoRemoteWindowService::topMostWindow(int windowId, bool v) {
    if (LumoCefBrowser* browser = osrBrowser(windowId))
        browser->window()->setTopMost(v);
}

void LumoRemoteWindowService::moveWindow(int windowId, int x, int y) {
    if (LumoCefBrowser* browser = osrBrowser(windowId)) {
        // The window's own DPI factor is read at call time.
        const float s = browser->window()->dpiScale();
        browser->window()->move(lumo::scaledByDpi(x, s), lumo::scaledByDpi(y, s));
    }
}

void LumoRemoteWindowService::resizeWindow(int windowId, int w, int h) {
    if (LumoCefBrowser* browser = osrBrowser(windowId)) {
        const float s = browser->window()->dpiScale();
        browser->window()->resize(lumo::scaledByDpi(w, s), lumo::scaledByDpi(h, s));
    }
}

void LumoRemoteWindowService::closeWindows(QVariantList windowIds) {
    for (const QVariant& id : windowIds) {
        // Elements that do not convert to an int read as 0 and are skipped.
        if (LumoCefBrowser* browser = osrBrowser(id.toInt()))
            browser->close();
    }
}

void LumoRemoteWindowService::reloadIgnoreCache(int windowId) {
    if (LumoCefBrowser* browser = localBrowser(windowId))
        browser->reloadIgnoreCache();
}
