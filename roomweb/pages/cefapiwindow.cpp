// The window object's life: construction and its connections, the channel's events, the
// leave flow, inter-window messages, sub-channel messages and custom data. The window
// operations are in cefapiwindow_window.cpp, the operations on other windows in
// cefapiwindow_others.cpp.
#include "roomweb/pages/cefapiwindow.h"

#include <set>

#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "client/commonservice.h"
#include "client/serviceconnection.h"
#include "gexfw/bus.h"
#include "gexfw/framewindow.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/pages/lumochannelwineventfilter.h"
#include "roomweb/pages/lumoipc.h"
#include "roomweb/pages/lumoremotewindowserviceclient.h"
#include "roomweb/pages/windowclosedmessage.h"

namespace CefApi {

namespace {

const char* const kTag = "WebApi";

// The kind and message type under which a window takes a sub-channel's messages; their
// meaning is the client's.
constexpr uint32_t kSubChannelKind = 2;
const std::set<uint32_t> kSubChannelTypes = {31};

// Yields a null pointer when no app exists, as during the app's teardown, so every user tests the
// result or leaves the work to a lookup that gets a null root.
comptr<IKZComRoot> comRoot() {
    lumo::AppContext* app = lumo::AppContext::current();
    return app ? app->comRoot() : comptr<IKZComRoot>();
}

// Looked up anew at each call and may be null; each caller here then skips the subscription work.
comptr<ILumoServiceConnectionEx> serviceConnection() {
    return getComService<ILumoServiceConnectionEx>(lumo::service::kServiceConnection);
}

}  // namespace

// m_ipc is declared before m_browser, so it is built first and reads browser.data() before
// std::move empties `browser`; reordering those members would hand LumoIPC a null browser.
Window::Window(QPointer<LumoCefBrowser> browser, QObject* parent)
    : QObject(parent), m_ipc(new LumoIPC(this, browser.data())), m_browser(std::move(browser)) {
    setObjectName(QStringLiteral("CefWindow"));
    // isMainWnd reads m_browser, which the initializer list has already set.
    _isMainWnd = isMainWnd();
    m_clearTimeMs = 0;
    // The steps' times and the page's clean-up time are least times: no timer of theirs
    // may fire early, as coarse ones do.
    m_shakeTimer.setSingleShot(true);
    m_shakeTimer.setTimerType(Qt::PreciseTimer);
    m_leaveTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_shakeTimer, &QTimer::timeout, this, &Window::on_shakeWindowAnimateTimeout);

    // The slots are named here by strings that match the private slots on_channelAboutToJoin,
    // on_channelJoined and on_channelLeft, so renaming one of them must be carried over here.
    lumo::guarded("CefApi::Window::Window", [&] {
        if (comptr<IKZComRoot> root = comRoot()) {
            auto debus = getServiceInterface<ILumoDebusHelper>(root, lumo::service::kCommonService);
            if (debus) {
                LUMO_LOG(kTag, 1) << "connectSignal";
                const char* const service = lumo::kChannelServiceEvents;
                debus->subscribe(service, "channelAboutToJoin", this, "on_channelAboutToJoin");
                debus->subscribe(service, "channelBeenJoined", this, "on_channelJoined");
                debus->subscribe(service, "channelBeenLeft", this, "on_channelLeft");
            }
            // May be null here. The connections then wait for "channelAboutToJoin", which fetches
            // the interface again.
            m_channelWindow =
                getServiceInterface<ILumoChannelWindow>(root, lumo::service::kChannelService);
            if (m_channelWindow)
                _connectSignals();
        }
    });

    // When the browser is already gone, none of its signals are connected and only the IPC
    // connection below is made.
    if (LumoCefBrowser* b = m_browser.data()) {
        connect(b, &LumoCefBrowser::windowVisibleChanged, this, &Window::on_windowVisibleChanged);
        connect(b, &LumoCefBrowser::windowStateChanged, this, &Window::on_windowStateChanged);
        connect(b, &LumoCefBrowser::windowDestroyed, this, &Window::on_windowDestroyedChanged);
        // These three signals are forwarded unchanged from the browser to the page as this
        // object's own signals.
        connect(b, &LumoCefBrowser::osrWindowCursorChange, this, &Window::sigOsrWindowCursorChange);
        connect(b, &LumoCefBrowser::osrWindowFrameUpdate, this, &Window::sigOsrWindowFrameUpdate);
        connect(b, &LumoCefBrowser::pageErrored, this, &Window::pageErrored);
    }
    connect(m_ipc.data(), &LumoIPC::ipcMessageArrived, this, &Window::on_ipcMessageArrived);
    // For the main window object the state is the frame's, which _frame() gets through
    // m_channelWindow, so this must come after the lookup above.
    m_wasMaximized = _isMaximized();
}

// The watchers go first: none may report into a half-destroyed object. The main window
// object leaves the client as it found it: no leave-by-close flag, no sub-channel
// messages, no pop-ups of the entry. At the app's teardown the app is gone already, and
// only what needs no app is done.
Window::~Window() {
    m_openWatchers.clear();
    lumo::guarded("CefApi::Window::~Window", [&] {
        if (_isMainWnd) {
            if (comptr<ILumoChannelInfomation> info = _channelInfo())
                info->setLeaveByWindowClose(false);
            _unregisterAllChannelMsg();
            if (lumo::AppContext* app = lumo::AppContext::current())
                app->closePopupWindows();
        }
        _dropActiveFilter();
    });
    // Drops every sigslot connection this object holds, among them the leave-ready and will-leave
    // connections from _connectSignals.
    disconnect_all();
}

LumoIPC* Window::ipc() const {
    return m_ipc.data();
}

// False without a browser, without an app, or when the app has no main browser. Otherwise the two
// browsers' window ids are compared.
bool Window::isMainWnd() const {
    lumo::AppContext* app = lumo::AppContext::current();
    if (!m_browser || !app)
        return false;
    QSharedPointer<LumoCefBrowser> main = app->mainBrowser();
    return main && main->windowId() == m_browser->windowId();
}

// ---- Connections ---------------------------------------------------------------------

// Run at construction and again at every "channelAboutToJoin": each connection is taken
// down before it is made, so that there is one however often this runs.
void Window::_connectSignals() {
    if (comptr<ILumoChannelInfomation> info = _channelInfo()) {
        LUMO_LOG(kTag, 1) << "spInformation";
        sigslotDisconnect(info->leaveReadySignal(), this);
        sigslotConnect(info->leaveReadySignal(), this, &Window::on_leaveChannelReady);
        if (_isMainWnd) {
            // Only the main window object hears willLeave, so only it runs the clear-time delay
            // that ends in on_directLeave.
            sigslotDisconnect(info->willLeaveSignal(), this);
            sigslotConnect(info->willLeaveSignal(), this, &Window::on_willLeave);
            disconnect(&m_leaveTimer, &QTimer::timeout, this, &Window::on_directLeave);
            connect(&m_leaveTimer, &QTimer::timeout, this, &Window::on_directLeave);
        }
    }
    if (GexFrameWindow* frame = _frame()) {
        disconnect(frame, &GexFrameWindow::visibleChanged, this, &Window::on_windowVisibleChanged);
        connect(frame, &GexFrameWindow::visibleChanged, this, &Window::on_windowVisibleChanged);
        LUMO_LOG(kTag, 1) << "channelWindow";
    }
    if (_isMainWnd) {
        // Qt::UniqueConnection gives the same single connection as the disconnect-then-connect
        // pairs above.
        if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper())
            connect(wrapper, &LumoRemoteWindowServiceWrapper::pageErrored, this,
                    &Window::pageErrored, Qt::UniqueConnection);
    }
}

GexFrameWindow* Window::_frame() const {
    return m_channelWindow ? m_channelWindow->getChannelFrameWindow() : nullptr;
}

comptr<ILumoChannelInfomation> Window::_channelInfo() const {
    return getServiceInterface<ILumoChannelInfomation>(comRoot(), lumo::service::kChannelService);
}

// Resetting both members makes a second call return here at once.
void Window::_dropActiveFilter() {
    if (!m_activeFilter)
        return;
    if (m_activeFilterFrame)
        m_activeFilterFrame->removeWinEvenFilter(m_activeFilter.get());
    m_activeFilter.reset();
    m_activeFilterFrame.clear();
}

// ---- The channel's events ------------------------------------------------------------

void Window::on_channelAboutToJoin() {
    lumo::guarded("CefApi::Window::on_channelAboutToJoin", [&] {
        LUMO_LOG(kTag, 1) << "on_channelAboutToJoin";
        // Fetched again because on_channelLeft reset it.
        m_channelWindow =
            getServiceInterface<ILumoChannelWindow>(comRoot(), lumo::service::kChannelService);
        if (m_channelWindow)
            _connectSignals();
    });
}

void Window::on_channelJoined() {}

// The arguments are ignored. After this, _frame() is null until the next "channelAboutToJoin", so
// _asyncLeave does nothing in between.
void Window::on_channelLeft(int sytle, quint32 channelId, quint32 subChannelId) {
    (void)sytle;
    (void)channelId;
    (void)subChannelId;
    lumo::guarded("CefApi::Window::on_channelLeft", [&] {
        _dropActiveFilter();
        m_channelWindow.reset();
    });
}

// ---- Leaving the channel -------------------------------------------------------------

void Window::leaveChannel() {
    lumo::guarded("CefApi::Window::leaveChannel", [&] { _leaveSequence(); });
}

// Clearing the flag first makes the later leave-ready notice with ready true close the web
// content, because on_leaveChannelReady closes it only while the flag is false.
void Window::_leaveSequence() {
    if (comptr<ILumoChannelInfomation> info = _channelInfo())
        info->setLeaveByWindowClose(false);
    _asyncLeave();
}

// The client leaves the channel; its leave-ready notice decides what closes.
void Window::_asyncLeave() {
    // Without a frame nothing is asked of the client, so this call brings no leave-ready notice.
    if (_frame())
        gexBus()->directCall(QStringLiteral("ChannelService"), QStringLiteral("IChannel"),
                             QStringLiteral("asyncLeave"), QVariantList());
}

void Window::setClearTime(int timeInMS) {
    m_clearTimeMs = timeInMS;
}

// The flow runs willLeave, then the page's willLeaveChannel, then after m_clearTimeMs
// on_directLeave and _leaveSequence. With setClearTime(500) the leave is asked no sooner than 500
// ms later; with 0 it is asked once the event loop next runs the timer. A second willLeave
// restarts the wait.
void Window::on_willLeave() {
    lumo::guarded("CefApi::Window::on_willLeave", [&] {
        emit willLeaveChannel();
        m_leaveTimer.setSingleShot(true);
        m_leaveTimer.start(m_clearTimeMs);
    });
}

void Window::on_directLeave() {
    lumo::guarded("CefApi::Window::on_directLeave", [&] { _leaveSequence(); });
}

// Sub-channel registrations are withdrawn first in every case. With channel info present, ready
// false only clears the flag; ready true closes the web content only when the leave did not come
// from a window close. Without the info, ready true closes it whenever an app exists.
void Window::on_leaveChannelReady(bool ready) {
    lumo::guarded("CefApi::Window::on_leaveChannelReady", [&] {
        _unregisterAllChannelMsg();
        comptr<ILumoChannelInfomation> info = _channelInfo();
        lumo::AppContext* app = lumo::AppContext::current();
        if (info) {
            if (!ready)
                info->setLeaveByWindowClose(false);
            else if (!info->isLeaveByWindowClose() && app)
                app->closeCefWeb();
        } else if (ready && app) {
            app->closeCefWeb();
        }
    });
}

// ---- Inter-window messages -----------------------------------------------------------

void Window::_sendWindowClosed() {
    // The IPC child may already be gone, and then nothing is sent.
    if (!m_ipc)
        return;
    QString text;
    // Sent only when the message could be built.
    if (lumo::makeWindowClosedMessage(&text))
        m_ipc->sendMessageToWindow(0, text);
}

// Other windows learn of the close over IPC, and the page learns of it through windowClosed.
void Window::on_windowDestroyedChanged(int windowId) {
    lumo::guarded("CefApi::Window::on_windowDestroyedChanged", [&] {
        _sendWindowClosed();
        emit windowClosed(windowId);
    });
}

// Messages of other kinds are ignored here.
void Window::on_ipcMessageArrived(int fromId, QString message) {
    lumo::guarded("CefApi::Window::on_ipcMessageArrived", [&] {
        if (lumo::isWindowClosedMessage(message))
            emit windowClosed(fromId);
    });
}

// ---- Sub-channel messages ------------------------------------------------------------

void Window::registerChannelMsg(quint64 subcid) {
    lumo::guarded("CefApi::Window::registerChannelMsg", [&] {
        // Without an app nothing is registered or listed.
        if (!comRoot())
            return;
        if (comptr<ILumoServiceConnectionEx> connection = serviceConnection()) {
            connection->subscribe(kSubChannelKind, subcid, kSubChannelTypes);
            // Listed only after a subscribe. Registering the same id twice lists it twice:
            // unregisterChannelMsg removes one entry, and _unregisterAllChannelMsg then
            // unsubscribes the other.
            m_subChannelIds.append(subcid);
        }
    });
}

void Window::unregisterChannelMsg(quint64 subcid) {
    lumo::guarded("CefApi::Window::unregisterChannelMsg", [&] {
        if (comptr<ILumoServiceConnectionEx> connection = serviceConnection()) {
            connection->unsubscribe(kSubChannelKind, subcid, kSubChannelTypes);
            // Without a connection the id stays listed, and the next _unregisterAllChannelMsg
            // tries it again.
            m_subChannelIds.removeOne(subcid);
        }
    });
}

// The list is emptied, so that a registration is withdrawn once: at the leave-ready
// notice or else with the object, never both.
void Window::_unregisterAllChannelMsg() {
    // The list is emptied before any call, so calling this again, even from within an unsubscribe,
    // finds nothing to do.
    const QList<quint64> ids = std::exchange(m_subChannelIds, {});
    if (ids.isEmpty())
        return;
    if (comptr<ILumoServiceConnectionEx> connection = serviceConnection()) {
        for (quint64 id : ids)
            connection->unsubscribe(kSubChannelKind, id, kSubChannelTypes);
    }
}

// ---- Custom data ---------------------------------------------------------------------

void Window::setCustomData(QString key, QString value) {
    // A key that is already stored gets its value replaced.
    m_customData.insert(key, value);
}

QString Window::getCustomData(QString key) {
    // A missing key gives an empty string, the same as a stored empty value.
    return m_customData.value(key, QStringLiteral(""));
}

}  // namespace CefApi
