/*
 * Routes text messages between the page windows of this process and, through the remote window
 * wrapper, those of the other process. Each LumoIPC is tied to one browser and kept in a
 * process-wide list from construction to destruction, so of() finds it even when the binding holds
 * no window object. A send resolves the target with localTarget, finds its IPC object with of, and
 * hands the text over with deliver. A target not found here goes to the wrapper instead, and a
 * broadcast reaches every local browser before the wrapper.
 */
#include "roomweb/pages/lumoipc.h"

#include <algorithm>
#include <vector>

#include "lumocefcore/browser.h"
#include "lumocefcore/coreapp.h"
#include "lumocefv8bind2/v8bindapp.h"
#include "roomweb/core/boundary.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/pages/lumoremotewindowserviceclient.h"

namespace {

// Every IPC object of the process, so that those of browsers that the binding does not
// hold are found too.
std::vector<LumoIPC*>& allIpcs() {
    static std::vector<LumoIPC*> ipcs;
    return ipcs;
}

}  // namespace

LumoIPC::LumoIPC(QObject* window, LumoCefBrowser* browser) : QObject(window), m_browser(browser) {
    setObjectName(QStringLiteral("IPC"));
    if (window)
        window->setProperty("IPC", QVariant::fromValue<QObject*>(this));
    // 0 when made without a browser.
    setProperty("cefid", browser ? browser->cefId() : 0);
    allIpcs().push_back(this);
}

LumoIPC::~LumoIPC() {
    auto& ipcs = allIpcs();
    // Removing itself here keeps the scan in of() from ever reaching a destroyed object.
    ipcs.erase(std::remove(ipcs.begin(), ipcs.end(), this), ipcs.end());
}

LumoCefBrowser* LumoIPC::localTarget(int windowId) {
    if (windowId != 0)
        return LumoCefCoreApp::getInstance()->getBrowserByWindowId(windowId);
    lumo::AppContext* app = lumo::AppContext::current();
    return app ? app->mainBrowser().data() : nullptr;
}

LumoIPC* LumoIPC::of(LumoCefBrowser* browser) {
    if (!browser)
        return nullptr;
    if (QObject* window = LumoCefV8BindApp2::getInstance()->getWindowObject(browser->cefId())) {
        // A window object without an "IPC" property, or with one of another type, falls through to
        // the scan.
        if (auto* ipc = qobject_cast<LumoIPC*>(window->property("IPC").value<QObject*>()))
            return ipc;
    }
    for (LumoIPC* ipc : allIpcs()) {
        if (ipc->m_browser == browser)
            return ipc;
    }
    return nullptr;
}

void LumoIPC::deliver(LumoIPC* target, int fromId, const QString& message, bool broadcast) {
    // Whether the sender's window id is known here decides the timing: an id that no browser here
    // has, such as a window of the other process, is emitted through the event loop.
    if (LumoCefCoreApp::getInstance()->getBrowserByWindowId(fromId)) {
        if (broadcast)
            emit target->ipcBroadcastMessageArrived(fromId, message);
        else
            emit target->ipcMessageArrived(fromId, message);
        return;
    }
    QMetaObject::invokeMethod(target,
                              broadcast ? "ipcBroadcastMessageArrived" : "ipcMessageArrived",
                              Qt::QueuedConnection, Q_ARG(int, fromId), Q_ARG(QString, message));
}

void LumoIPC::deliverToAll(int fromId, const QString& message) {
    // A page that hears the message may close browsers: each is looked at when its turn
    // comes.
    QList<QPointer<LumoCefBrowser>> browsers;
    // Copied into guarded pointers first, so a browser destroyed by an earlier page's handler
    // reads as null and of() skips it.
    for (LumoCefBrowser* browser : LumoCefCoreApp::getInstance()->getBrowsers())
        browsers << browser;
    for (const QPointer<LumoCefBrowser>& browser : browsers) {
        if (LumoIPC* ipc = of(browser.data()))
            deliver(ipc, fromId, message, true);
    }
}

void LumoIPC::sendMessageToWindow(int windowId, QString message) {
    lumo::guarded("LumoIPC::sendMessageToWindow", [&] {
        if (!m_browser)
            return;
        const int ownId = m_browser->windowId();
        // A local browser without an IPC object gets nothing, and the other process is not asked
        // either.
        if (LumoCefBrowser* target = localTarget(windowId)) {
            if (LumoIPC* ipc = of(target))
                deliver(ipc, ownId, message, false);
            return;
        }
        // Only a window id unknown here, or 0 with no main browser, reaches the other process.
        if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper())
            wrapper->sendMessage(ownId, windowId, message);
    });
}

void LumoIPC::broadcastMessageToWindows(QString message) {
    lumo::guarded("LumoIPC::broadcastMessageToWindows", [&] {
        if (!m_browser)
            return;
        const int ownId = m_browser->windowId();
        // The page may close its own browser while hearing the message.
        QPointer<LumoIPC> self(this);
        deliverToAll(ownId, message);
        if (!self)
            return;
        if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper())
            wrapper->broadCastMessage(ownId, message);
    });
}
