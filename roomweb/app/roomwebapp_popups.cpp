// Pop-up browser windows of the channel entry and the snap windows that follow the
// channel frame window.

#include "client/comstore.h"
#include "gexfw/framewindow.h"
#include "lumocefcore/browser.h"
#include "lumocefcore/coreapp.h"
#include "roomweb/app/lumocefosrapp.h"
#include "roomweb/app/lumohostlauncher.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/dpiscale.h"
#include "roomweb/core/finishedfuture.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/comservice.h"
#include "roomweb/pages/cefapiwindow.h"
#include "roomweb/pages/lumoremotewindowserviceclient.h"

namespace {

// Opens and closes pop-up browser windows and keeps snap windows placed relative to the channel
// frame window. openBrowserWindow scales the requested geometry by the DPI factor and reuses a
// local browser found by windowId. Otherwise it hands the request to a remote window service,
// first starting the host process when not in OSR mode. addMovingSnapWindows stores each window's
// rules in m_snapWindows, as anchor codes mapped to offsets; the native handles come from
// m_popupWindows, which cachePopupWindowIds fills. When the frame's rectangle changes, each snap
// window is moved to snapPosition and keeps its size.
enum Anchor { Left = 0, CenterX = 1, Right = 2, Top = 3, CenterY = 4, Bottom = 5 };

// These flags only move the window: its size, z-order and activation stay unchanged.
constexpr UINT kSnapMoveFlags = SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE;
// A maximised window's frame lies this far off the screen at the left and top.
constexpr int kMaximisedInset = 8;

// The wrapper's DPI against the DPI at which it draws at scale 1; a base of 0 counts as 1.
float dpiFactor() {
    const minilib::DPI* dpi = minilib::DPI::instance();
    if (!dpi || dpi->base == 0)
        return 1.0f;
    // For example, x 144 over base 96 gives 1.5.
    return static_cast<float>(dpi->x) / static_cast<float>(dpi->base);
}

QString rulesText(const QMap<int, int>& rules) {
    QStringList pairs;
    // QMap iterates its keys in ascending order, so rules 3→20 and 0→10 print as {"0":10,"3":20}.
    for (auto it = rules.begin(); it != rules.end(); ++it)
        pairs << QStringLiteral("\"%1\":%2").arg(it.key()).arg(it.value());
    return QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Snap windows that are gone, minimised or maximised stay where they are.
void moveSnapWindow(HWND window, const QMap<int, int>& rules, const QRect& frame) {
    if (!window || !IsWindow(window) || IsIconic(window) || IsZoomed(window))
        return;
    const QPoint p = snapPosition(window, rules, frame);
    SetWindowPos(window, nullptr, p.x(), p.y(), 0, 0, kSnapMoveFlags);
}

HWND handleOf(quint32 value) {
    // The 32-bit value is zero-extended into a handle; 0 becomes null, which moveSnapWindow skips.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

}  // namespace

namespace {

// The window's offset on one axis: from the near edge, else from the far edge, else
// centred with an offset. `extent` is the frame's last pixel minus its first.
int snapOffset(const QMap<int, int>& rules, int nearCode, int farCode, int centreCode, int extent,
               int size) {
    if (rules.contains(nearCode))
        return rules.value(nearCode);
    // Example: a frame 800 wide (extent 799) and a window 200 wide. A near rule of 10 gives 10. A
    // far rule of 10 gives 799 - 10 - 200 + 1 = 590, which puts the window's right edge 10 px
    // inside the frame's. With no rule, the result is 400 - 100 = 300, which centres the window.
    if (rules.contains(farCode))
        return extent - rules.value(farCode) - size + 1;
    return rules.value(centreCode, 0) + (extent + 1) / 2 - size / 2;
}

}  // namespace

QPoint snapPosition(HWND window, const QMap<int, int>& rules, const QRect& frame) {
    RECT r{};
    GetWindowRect(window, &r);
    // On each axis separately, a near rule wins over a far one and a far rule wins over the
    // centre; the window's current size is taken from its rectangle.
    const int dx =
        snapOffset(rules, Left, Right, CenterX, frame.right() - frame.left(), r.right - r.left);
    const int dy =
        snapOffset(rules, Top, Bottom, CenterY, frame.bottom() - frame.top(), r.bottom - r.top);
    // The offsets count from the frame's top-left corner.
    return QPoint(frame.left() + dx, frame.top() + dy);
}

QFuture<QVariantMap> RoomwebApp::openBrowserWindow(QVariantMap param,
                                                   bool ifNotExistThenCreateOsrBrowser) {
    const int windowId = param.value(QStringLiteral("windowId"), 0).toInt();
    const QString url = param.value(QStringLiteral("url")).toString();
    LUMO_LOG("WebApi", 1) << "url:" << url << ", windowId:" << windowId;

    QVariantMap scaled = param;
    const float factor = dpiFactor();
    // Only the keys that are present get scaled.
    for (const char* key : {"width", "height", "x", "y"}) {
        const QString k = QString::fromLatin1(key);
        if (scaled.contains(k))
            scaled[k] = lumo::scaledByDpi(scaled.value(k).toInt(), factor);
    }

    LumoCefBrowser* existing =
        windowId != 0 && m_coreApp ? m_coreApp->getBrowserByWindowId(windowId) : nullptr;
    // A windowId of 0 never matches, so it always leads to a new window.
    if (existing) {
        const QString newUrl = scaled.value(QStringLiteral("url")).toString();
        if (!newUrl.isEmpty())
            existing->navigate(newUrl);
        // The window is resized only when both sizes are given; centring and showing are on unless
        // the request turns them off.
        if (scaled.contains(QStringLiteral("width")) && scaled.contains(QStringLiteral("height")))
            existing->window()->resize(scaled.value(QStringLiteral("width"), 800).toInt(),
                                       scaled.value(QStringLiteral("height"), 600).toInt());
        if (scaled.value(QStringLiteral("center"), true).toBool())
            existing->window()->moveCenter();
        if (scaled.value(QStringLiteral("visible"), true).toBool())
            existing->show();
        // The future is already finished and holds the window's info.
        return finishedFuture(CefApi::Window::getBrowserWindowInfo(existing));
    }

    if (!isOsr())
        checkOsrProcess();
    if (LumoRemoteWindowServiceWrapper* wrapper = processRemoteWindowWrapper())
        return wrapper->openBrowserWindow(scaled, ifNotExistThenCreateOsrBrowser);
    LUMO_LOG("WebApi", 1) << "getRemoteWindowServiceWrapper error";
    return finishedFuture(QVariantMap{
        {QStringLiteral("errorMsg"), QStringLiteral("getRemoteWindowServiceWrapper error")}});
}

LumoRemoteWindowServiceWrapper* RoomwebApp::remoteWindowWrapper() const {
    // Outside OSR mode this is the app's own service; in OSR mode it is the current OSR app's
    // service, or null when there is no such app.
    if (!isOsr())
        return remoteWindowService();
    LumoCefOsrApp* osrApp = LumoCefOsrApp::current();
    return osrApp ? osrApp->remoteWindowService() : nullptr;
}

void RoomwebApp::on_openBrowserWindow(QVariantMap param, bool ifNotExistThenCreateOsrBrowser) {
    // The returned future is dropped.
    lumo::guarded("RoomwebApp::on_openBrowserWindow",
                  [&] { openBrowserWindow(param, ifNotExistThenCreateOsrBrowser); });
}

void RoomwebApp::checkOsrProcess() {
    if (isOsr()) {
        LUMO_LOG("WebApi", 1) << "is osr mode";
        return;
    }
    // Nothing is started when the remote service already reports itself ready.
    if (m_windowServiceClient && m_windowServiceClient->isRemoteServiceReady())
        return;
    LUMO_LOG("WebApi", 1) << "try create lumohost";
    auto store = getComService<IKZComStore>("com.lumo.comstore");
    // Without the component store, the path is empty and is passed to createUniLumoHost as it is.
    const QString path =
        store ? QString::fromStdWString(store->getInstalledComponentPath("com.lumo.quarn2"))
              : QString();
    createUniLumoHost(path);
}

void RoomwebApp::cachePopupWindowIds(int id, quint32 hwnd) {
    // A later handle for the same id replaces the earlier one.
    m_popupWindows.insert(id, hwnd);
}

void RoomwebApp::closePopupWindows() {
    // The ids are taken once and used for both the local close and the remote request.
    const QList<int> ids = m_popupWindows.keys();
    for (int id : ids) {
        if (LumoCefBrowser* browser = m_coreApp ? m_coreApp->getBrowserByWindowId(id) : nullptr)
            browser->close();
    }
    if (LumoRemoteWindowServiceWrapper* wrapper = remoteWindowService()) {
        QVariantList windowIds;
        for (int id : ids)
            windowIds << id;
        wrapper->closeWindows(windowIds);
        wrapper->closeAllPendingOpenRequests();
    }
    // The snap rules in m_snapWindows are kept.
    m_popupWindows.clear();
}

// The channel frame's rectangle for placing snap windows; empty without a frame.
QRect RoomwebApp::_snapFrameRect() const {
    GexFrameWindow* frame = channelFrameWindow();
    if (!frame)
        return QRect();
    QRect rect = frame->realFrameGeometry();
    if (IsZoomed(frame->nativeHandle()))
        rect.adjust(kMaximisedInset, kMaximisedInset, 0, 0);
    return rect;
}

void RoomwebApp::addMovingSnapWindows(const QVariantList& list) {
    // Without the channel window the rules are kept and applied once it moves.
    const QRect frame = _snapFrameRect();
    // An empty frame leaves the last known rectangle in place.
    if (!frame.isNull())
        m_entry.lastFrameRect = frame;
    static const char* const kAnchors[] = {"left", "centerX", "right", "top", "centerY", "bottom"};
    for (const QVariant& element : list) {
        const QVariantMap map = element.toMap();
        const int windowId = map.value(QStringLiteral("windowId")).toInt();
        QMap<int, int> rules;
        const QVariantMap offset = map.value(QStringLiteral("offsetPos")).toMap();
        const QVariantMap anchor = map.value(QStringLiteral("anchor")).toMap();
        // offsetPos wins over anchor and sets the left and top codes; with neither present, the
        // rules stay empty and the window is centred.
        if (!offset.isEmpty()) {
            rules[Left] = offset.value(QStringLiteral("x")).toInt();
            rules[Top] = offset.value(QStringLiteral("y")).toInt();
        } else if (!anchor.isEmpty()) {
            // kAnchors follows the enum's order, so each name maps to the code equal to its index.
            for (int code = Left; code <= Bottom; ++code) {
                const QString key = QString::fromLatin1(kAnchors[code]);
                if (anchor.contains(key))
                    rules[code] = anchor.value(key).toInt();
            }
        }
        LUMO_LOG("Channel", 1) << "RoomwebApp addMovingSnapWindows windowId=" << windowId << " "
                               << rulesText(rules);
        // Rules for a windowId that is already listed are replaced.
        m_snapWindows.insert(windowId, rules);
        // The window is moved right away only when the frame exists and the window's handle is
        // known.
        if (!frame.isNull() && m_popupWindows.contains(windowId))
            moveSnapWindow(handleOf(m_popupWindows.value(windowId)), rules, m_entry.lastFrameRect);
    }
}

void RoomwebApp::applyWindowIdList(const QVariantList& ids) {
    // Handles in m_popupWindows are kept, so a window can be listed again later.
    for (const QVariant& id : ids)
        m_snapWindows.remove(id.toInt());
}

void RoomwebApp::onChannelWindowMoved() {
    const QRect rect = _snapFrameRect();
    // Nothing moves when there is no frame or the rectangle is unchanged.
    if (rect.isNull() || rect == m_entry.lastFrameRect)
        return;
    m_entry.lastFrameRect = rect;
    _moveMovingSnapWindows();
}

void RoomwebApp::_moveMovingSnapWindows() {
    LUMO_LOG("Channel", 1) << "RoomwebApp _moveMovingSnapWindows ";
    for (auto it = m_snapWindows.begin(); it != m_snapWindows.end(); ++it)
        moveSnapWindow(handleOf(m_popupWindows.value(it.key(), 0)), it.value(),
                       m_entry.lastFrameRect);
}
