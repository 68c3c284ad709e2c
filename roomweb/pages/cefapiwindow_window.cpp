// The window operations of the window object: on the own browser window for a pop-up,
// on the client's channel frame window for the main window object; the window's state,
// information and geometry; the shake, the caption areas and the frame's minimum size.
#include <windows.h>

#include <QRect>
#include <QSize>
#include <cstdlib>
#include <vector>

#include "client/channelservice.h"
#include "gexfw/bus.h"
#include "gexfw/framewindow.h"
#include "gexfw/highdpi.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/dpiscale.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/pages/cefapiwindow.h"
#include "roomweb/pages/lumochannelwineventfilter.h"

namespace CefApi {

namespace {

const char* const kTag = "WebApi";
// Name of a dynamic QObject property that carries the next shake step from shake to each
// on_shakeWindowAnimateTimeout call.
const char kShakeTick[] = "shakeWindowAnimateTick";
// The first step comes 200 ms after shake, then one every 30 ms; shake starts at step 1, so steps
// 1 to 5 run at 200, 230, 260, 290 and 320 ms, and step 5 puts the window back where it began.
constexpr int kShakeFirstMs = 200;
constexpr int kShakeStepMs = 30;
constexpr int kShakeSteps = 6;
// Where each step of the shake puts the window, in units of 2 pixels from where the
// shake began: left, right, up, down and back.
constexpr int kShakeOffsets[kShakeSteps][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
// The inset of the points that the occlusion test looks at.
constexpr int kOcclusionInset = 50;
// Caps the climb from the window found at a point up through its parents in _isPartlyVisible; a
// child nested deeper than this is not recognised as part of the own window.
constexpr int kMaxParentHops = 10;

// Keeps the low 32 bits of the handle, the same conversion getBrowserWindowInfo applies, so
// handles from both compare equal in a page.
quint32 handleNumber(HWND handle) {
    return quint32(reinterpret_cast<uintptr_t>(handle));
}

// These x, y, w and h keys are the ones _shakeStep reads back from getGeometry and
// getChannelGeometry.
QVariantMap geometryMap(int x, int y, int w, int h) {
    return QVariantMap{{QStringLiteral("x"), x},
                       {QStringLiteral("y"), y},
                       {QStringLiteral("w"), w},
                       {QStringLiteral("h"), h}};
}

}  // namespace

// ---- The windows ---------------------------------------------------------------------

minilib::Window* Window::_ownWindow() const {
    // Null when there is no browser or the browser has no window yet; the own-window setters below
    // then do nothing.
    return m_browser ? m_browser->window() : nullptr;
}

HWND Window::_ownHandle() const {
    minilib::Window* window = _ownWindow();
    return window ? window->hwnd() : nullptr;
}

// The main window object reports on the frame when there is one and otherwise falls back to its
// own browser window; _windowIs instead gives false for a main window object without a frame.
HWND Window::_stateHandle() const {
    if (isMainWnd()) {
        if (GexFrameWindow* frame = _frame())
            return frame->nativeHandle();
    }
    return _ownHandle();
}

// The main window object's state is the frame's (none without a frame).
bool Window::_windowIs(BOOL (*test)(HWND)) const {
    if (!m_browser)
        return false;
    if (isMainWnd()) {
        GexFrameWindow* frame = _frame();
        return frame && test(frame->nativeHandle());
    }
    return test(_ownHandle());
}

bool Window::_isMinimized() const {
    return _windowIs(IsIconic);
}

bool Window::_isMaximized() const {
    return _windowIs(IsZoomed);
}

// Calls one of two member functions: the frame's QWidget call for the main window object, the own
// window's call for a pop-up. A main window object without a frame does nothing and does not fall
// back to its own window.
void Window::_frameOrOwn(void (QWidget::*frameCall)(), void (minilib::Window::*ownCall)()) {
    if (isMainWnd()) {
        if (GexFrameWindow* frame = _frame())
            (frame->*frameCall)();
    } else if (minilib::Window* window = _ownWindow()) {
        (window->*ownCall)();
    }
}

// Page coordinates become window pixels through the window's own dpiScale, so the same numbers
// land differently on windows of different scale.
void Window::_moveScaled(minilib::Window* window, int x, int y) {
    const float s = window->dpiScale();
    window->move(lumo::scaledByDpi(x, s), lumo::scaledByDpi(y, s));
}

void Window::_resizeScaled(minilib::Window* window, int w, int h) {
    const float s = window->dpiScale();
    window->resize(lumo::scaledByDpi(w, s), lumo::scaledByDpi(h, s));
}

// ---- Showing, hiding, closing --------------------------------------------------------

void Window::show() {
    lumo::guarded("CefApi::Window::show", [&] {
        // Only the main window object shows the frame and tells the app that the main window
        // shows; both kinds then show and focus their own browser.
        if (isMainWnd()) {
            LUMO_LOG(kTag, 1) << "window show, _isMainWnd=" << _isMainWnd;
            if (GexFrameWindow* frame = _frame())
                frame->show();
            if (lumo::AppContext* app = lumo::AppContext::current())
                app->setCefMainWindowShow(true);
        }
        if (m_browser) {
            m_browser->show();
            m_browser->focusBrowser();
        }
    });
}

void Window::hide() {
    lumo::guarded("CefApi::Window::hide", [&] {
        if (!isMainWnd()) {
            if (m_browser)
                m_browser->hide();
            return;
        }
        LUMO_LOG(kTag, 1) << "window hide, isMainWnd=" << true;
        if (GexFrameWindow* frame = _frame()) {
            // The frame is minimised before it is hidden, and the bus notice with true goes out
            // even when there is no frame.
            frame->showMinimized();
            frame->hide();
        }
        gexBus()->emitSignalMessage(QStringLiteral("MainframeService"),
                                    QStringLiteral("channelMinimizedBubbleNotify"),
                                    QVariantList{true});
    });
}

// The main window object leaves the channel; the client's leave-ready notice closes the
// browser. A pop-up tells the main page and closes its browser.
void Window::close() {
    lumo::guarded("CefApi::Window::close", [&] {
        if (isMainWnd()) {
            LUMO_LOG(kTag, 1) << "window close, isMainWnd=" << true;
            // Without a frame the main window object neither leaves nor closes anything.
            if (!_frame())
                return;
            // The leave-by-close flag is set on the channel information before _asyncLeave starts.
            if (comptr<ILumoChannelInfomation> info = _channelInfo())
                info->setLeaveByWindowClose(true);
            _asyncLeave();
            return;
        }
        // The main page is told before the browser closes.
        _sendWindowClosed();
        if (m_browser)
            m_browser->close();
    });
}

void Window::activate() {
    lumo::guarded("CefApi::Window::activate", [&] {
        // The main window object activates the frame; a pop-up is only shown, not focused.
        if (isMainWnd()) {
            if (GexFrameWindow* frame = _frame())
                frame->activateWindow();
        } else if (m_browser) {
            m_browser->show();
        }
    });
}

void Window::focusBrowser() {
    lumo::guarded("CefApi::Window::focusBrowser", [&] {
        lumo::AppContext* app = lumo::AppContext::current();
        // Only the main window object, and only while the app reports its main widget focused,
        // moves focus into the browser; otherwise the call does nothing.
        if (isMainWnd() && app->isMainWidgetFocused())
            m_browser->focusBrowser();
    });
}

void Window::reload() {
    if (m_browser)
        m_browser->reload();
}

void Window::setAppID(QString appId) {
    (void)appId;
}

// ---- Own window settings -------------------------------------------------------------

void Window::setResizable(bool v) {
    // These four setters act on the own browser window even for the main window object, never on
    // the frame.
    if (minilib::Window* window = _ownWindow())
        window->setResizable(v);
}

void Window::setTopMost(bool v) {
    if (minilib::Window* window = _ownWindow())
        window->setTopMost(v);
}

void Window::flashTaskbar() {
    if (minilib::Window* window = _ownWindow())
        window->flashTaskbar();
}

void Window::stopFlashTaskbar() {
    if (minilib::Window* window = _ownWindow())
        window->stopFlashTaskbar();
}

// Each entry [x, y, w, h] becomes a rectangle in the window's pixels; entries shorter
// than 4 are skipped, and no entry at all clears the caption areas.
void Window::setCaptionArea(QVariantMap area) {
    lumo::guarded("CefApi::Window::setCaptionArea", [&] {
        minilib::Window* window = _ownWindow();
        if (!window)
            return;
        const float s = window->dpiScale();
        std::vector<RECT> rects;
        // A missing "rects" key gives an empty list, which clears the caption areas like an empty
        // array does.
        for (const QVariant& entry : area.value(QStringLiteral("rects")).toList()) {
            const QVariantList values = entry.toList();
            if (values.size() < 4)
                continue;
            const int x = lumo::scaledByDpi(values.at(0).toInt(), s);
            const int y = lumo::scaledByDpi(values.at(1).toInt(), s);
            const int w = lumo::scaledByDpi(values.at(2).toInt(), s);
            const int h = lumo::scaledByDpi(values.at(3).toInt(), s);
            // Each value is scaled on its own and right and bottom are added afterwards: scaled x
            // 10, y 20, w 100, h 30 give left 10, top 20, right 110, bottom 50.
            rects.push_back(RECT{x, y, x + w, y + h});
        }
        window->setCaptionArea(rects);
    });
}

// ---- Place and size ------------------------------------------------------------------

// The frame takes the page's position as it is but its size scaled by the browser
// window's factor.
void Window::move(int x, int y) {
    lumo::guarded("CefApi::Window::move", [&] {
        if (isMainWnd()) {
            if (GexFrameWindow* frame = _frame())
                frame->move(x, y);
        } else if (minilib::Window* window = _ownWindow()) {
            _moveScaled(window, x, y);
        }
    });
}

void Window::resize(int w, int h) {
    lumo::guarded("CefApi::Window::resize", [&] {
        // The scale for both paths comes from the own browser window, so with no own window even
        // the main window object's frame is not resized.
        minilib::Window* window = _ownWindow();
        if (!window)
            return;
        if (isMainWnd()) {
            const float s = window->dpiScale();
            if (GexFrameWindow* frame = _frame())
                frame->resize(lumo::scaledByDpi(w, s), lumo::scaledByDpi(h, s));
        } else {
            _resizeScaled(window, w, h);
        }
    });
}

// The frame goes to the middle of the work area's size, not offset by the work area's
// own position.
void Window::moveCenter() {
    lumo::guarded("CefApi::Window::moveCenter", [&] {
        if (!isMainWnd()) {
            if (minilib::Window* window = _ownWindow())
                window->moveCenter();
            return;
        }
        GexFrameWindow* frame = _frame();
        if (!frame)
            return;
        RECT work{};
        // SPI_GETWORKAREA gives the primary monitor's work area. A 1920 by 1040 work area and an
        // 800 by 600 frame give the position (560, 220).
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const QRect g = frame->geometry();
        frame->move(((work.right - work.left) - g.width()) / 2,
                    ((work.bottom - work.top) - g.height()) / 2);
    });
}

void Window::setMinmaxInfo(QVariantMap infos) {
    lumo::guarded("CefApi::Window::setMinmaxInfo", [&] {
        if (!isMainWnd())
            return;
        const QVariant widthValue = infos.value(QStringLiteral("miniWidth"));
        const QVariant heightValue = infos.value(QStringLiteral("miniHeight"));
        // Both "miniWidth" and "miniHeight" must be present and non-zero; any other input changes
        // nothing.
        if (!widthValue.isValid() || !heightValue.isValid())
            return;
        const int miniWidth = widthValue.toInt();
        const int miniHeight = heightValue.toInt();
        GexFrameWindow* frame = _frame();
        if (miniWidth == 0 || miniHeight == 0 || !frame)
            return;

        const HWND handle = frame->nativeHandle();
        RECT rcqWin{};
        // The current outer size is read in native pixels and compared with the minimum converted
        // to native pixels for this window.
        GetWindowRect(handle, &rcqWin);
        const int width = rcqWin.right - rcqWin.left;
        const int height = rcqWin.bottom - rcqWin.top;
        LUMO_LOG(kTag, 1) << "rcqWin.left: " << int(rcqWin.left)
                          << ", rcqWin.top: " << int(rcqWin.top) << ", rcqWin.width: " << width
                          << ", rcqWin.height: " << height;
        LUMO_LOG(kTag, 1) << "miniWidth: " << miniWidth << ", miniHeight: " << miniHeight;
        const QSize minSize = GEXHighDpi::toNativePixels2(QSize(miniWidth, miniHeight), handle);
        LUMO_LOG(kTag, 1) << "minSize.width: " << minSize.width()
                          << ", minSize.height: " << minSize.height();
        // The window only grows: 600 by 400 against a native minimum of 800 by 300 becomes 800 by
        // 400, keeping its left and top.
        const int newWidth = std::max(width, minSize.width());
        const int newHeight = std::max(height, minSize.height());
        LUMO_LOG(kTag, 1) << "resizeRect.left: " << int(rcqWin.left)
                          << ", resizeRect.top: " << int(rcqWin.top)
                          << ", resizeRect.width: " << newWidth
                          << ", resizeRect.height: " << newHeight;
        // MoveWindow runs only when a side actually has to grow.
        if (newWidth != width || newHeight != height)
            MoveWindow(handle, rcqWin.left, rcqWin.top, newWidth, newHeight, TRUE);
        // The frame's own minimum is set from the page's unconverted values, after the native
        // resize.
        frame->setMinimumSize(miniWidth, miniHeight);
    });
}

// ---- Window state --------------------------------------------------------------------

// On the main window object this never maximises: a frame that is not maximised is
// minimised.
void Window::maximizeOrRestore() {
    lumo::guarded("CefApi::Window::maximizeOrRestore", [&] {
        if (!isMainWnd()) {
            if (minilib::Window* window = _ownWindow())
                window->maximizeOrRestore();
            return;
        }
        // The parent of the own browser window is the frame's window; only its maximised state is
        // tested.
        if (IsZoomed(GetParent(_ownHandle())))
            restore();
        else
            minimize();
    });
}

void Window::maximize() {
    lumo::guarded("CefApi::Window::maximize",
                  [&] { _frameOrOwn(&QWidget::showMaximized, &minilib::Window::maximize); });
}

// The main browser's window is docked in the frame: its parent is the frame's window.
void Window::restore() {
    lumo::guarded("CefApi::Window::restore", [&] {
        if (!isMainWnd()) {
            if (minilib::Window* window = _ownWindow())
                window->restore();
            return;
        }
        // Without a parent nothing is restored.
        if (HWND parent = GetParent(_ownHandle()))
            ShowWindow(parent, SW_RESTORE);
    });
}

void Window::minimize() {
    lumo::guarded("CefApi::Window::minimize",
                  [&] { _frameOrOwn(&QWidget::showMinimized, &minilib::Window::minimize); });
}

void Window::triggerZoomedSign() {
    lumo::guarded("CefApi::Window::triggerZoomedSign", [&] {
        // Emits from the current state every time it is called, whether or not the state changed,
        // unlike on_windowStateChanged.
        if (_isMaximized())
            emit sigWindowMaximined();
        else
            emit sigWindowRestored();
    });
}

void Window::on_windowStateChanged() {
    lumo::guarded("CefApi::Window::on_windowStateChanged", [&] {
        // The full state map goes out on every change, the maximised and restored signals only
        // when the maximised flag flips: maximised to minimised emits restored, since a minimised
        // window is not zoomed, and normal to minimised emits neither.
        emit sigWindowStateChanged(getWindowState());
        const bool maximized = _isMaximized();
        if (maximized && !m_wasMaximized)
            emit sigWindowMaximined();
        else if (!maximized && m_wasMaximized)
            emit sigWindowRestored();
        m_wasMaximized = maximized;
    });
}

void Window::on_windowVisibleChanged(bool visible) {
    emit sigWindowVisibleChanged(visible);
}

// ---- Queries -------------------------------------------------------------------------

// "visible" is a number, as pages have always read it; "occlude" says that no corner
// region of the window can be seen.
QVariantMap Window::getWindowState() {
    return lumo::guarded("CefApi::Window::getWindowState", QVariantMap(), [&] {
        if (!m_browser)
            return QVariantMap();
        const HWND handle = _stateHandle();
        // Minimised is tested first, so a minimised window that would come back maximised reports
        // "minimized".
        const char* state = _isMinimized() ? "minimized" : _isMaximized() ? "maximized" : "normal";
        return QVariantMap{
            {QStringLiteral("state"), QString::fromLatin1(state)},
            {QStringLiteral("foreground"), handle == GetForegroundWindow()},
            {QStringLiteral("visible"), IsWindowVisible(handle) ? 1 : 0},
            {QStringLiteral("windowHandle"), handleNumber(handle)},
            {QStringLiteral("occlude"), !_isPartlyVisible()},
        };
    });
}

QVariantMap Window::getWindowInfo() {
    return lumo::guarded("CefApi::Window::getWindowInfo", QVariantMap(),
                         [&] { return getBrowserWindowInfo(m_browser.data()); });
}

// Whether any of four points inset from the window's corners shows the window itself
// (or one of its children) on the screen.
bool Window::_isPartlyVisible() const {
    const HWND own = _ownHandle();
    // A missing, hidden or minimised window counts as not visible, which getWindowState reports as
    // occluded.
    if (!own || !_ownWindow()->isVisible() || _isMinimized())
        return false;
    const RECT r = _ownWindow()->rect();
    const int w = std::abs(r.right - r.left);
    const int h = std::abs(r.bottom - r.top);
    const int a = dpiScaled(kOcclusionInset, nullptr);
    // Only the width and height of rect() are used, so the points are client coordinates: with w
    // 800, h 600 and a scaled inset of 50 they are (50,50), (750,50), (750,550) and (50,550).
    const POINT points[] = {{a, a}, {w - a, a}, {w - a, h - a}, {a, h - a}};
    for (POINT p : points) {
        // A point that cannot be mapped to the screen is skipped, not counted as hidden.
        if (!ClientToScreen(own, &p))
            continue;
        HWND found = WindowFromPoint(p);
        // The window at the point may be a child of the own window, so the loop climbs its parents
        // until it meets own, runs out or reaches kMaxParentHops.
        for (int hops = 0; found && found != own && hops < kMaxParentHops; ++hops)
            found = GetParent(found);
        if (found == own)
            return true;
    }
    return false;
}

bool Window::getIsActiveWnd() {
    return lumo::guarded("CefApi::Window::getIsActiveWnd", false, [&] {
        lumo::AppContext* app = lumo::AppContext::current();
        // Pop-ups and an app without a COM root always get false.
        if (!isMainWnd() || !app->comRoot())
            return false;
        GexFrameWindow* frame = app->channelFrameWindow();
        if (!frame)
            return false;
        // The filter is created and installed on the first call only; later calls reuse it even if
        // channelFrameWindow now returns another frame. It forwards its isActiveWnd signal, while
        // the return value is the frame's state at this call.
        if (!m_activeFilter) {
            m_activeFilter = std::make_unique<LumoChannelWinEventFilter>(frame);
            m_activeFilterFrame = frame;
            connect(m_activeFilter.get(), &LumoChannelWinEventFilter::isActiveWnd, this,
                    &Window::isActiveWnd);
            frame->installWinEvenFilter(m_activeFilter.get());
        }
        return frame->isActiveWindow();
    });
}

QVariantMap Window::getGeometry() {
    return lumo::guarded("CefApi::Window::getGeometry", geometryMap(0, 0, 0, 0), [&] {
        // Position and size come as the window reports them, with no dpi conversion, though move
        // and resize scale their input.
        minilib::Window* window = _ownWindow();
        if (!window)
            return geometryMap(0, 0, 0, 0);
        const QPoint pos = window->pos();
        const QSize size = window->size();
        return geometryMap(pos.x(), pos.y(), size.width(), size.height());
    });
}

// The frame's geometry when the channel shows one; else the rectangle of the top-level
// window that the own window is docked in.
QVariantMap Window::getChannelGeometry() {
    return lumo::guarded("CefApi::Window::getChannelGeometry", geometryMap(0, 0, 0, 0), [&] {
        lumo::AppContext* app = lumo::AppContext::current();
        if (GexFrameWindow* frame = app ? app->channelFrameWindow() : nullptr) {
            const QRect g = frame->geometry();
            // QRect's right and bottom are inclusive, hence the +1: x 100 with right 899 is a
            // width of 800.
            return geometryMap(g.x(), g.y(), g.right() - g.left() + 1, g.bottom() - g.top() + 1);
        }
        // An own window without a parent gets all zeros.
        HWND top = GetParent(_ownHandle());
        if (!top)
            return geometryMap(0, 0, 0, 0);
        // Climbs to the top-level ancestor, whose outer rectangle is returned.
        while (HWND parent = GetParent(top))
            top = parent;
        RECT r{};
        GetWindowRect(top, &r);
        return geometryMap(r.left, r.top, r.right - r.left, r.bottom - r.top);
    });
}

// ---- Shake ---------------------------------------------------------------------------

void Window::shake() {
    lumo::guarded("CefApi::Window::shake", [&] {
        if (!m_browser)
            return;
        // Setting step 1 while a shake runs restarts it from the first offset; m_shakeOrigin is
        // left as it is, so the restarted shake still ends at the first origin.
        setProperty(kShakeTick, 1u);
        m_shakeTimer.start(kShakeFirstMs);
    });
}

void Window::on_shakeWindowAnimateTimeout() {
    lumo::guarded("CefApi::Window::on_shakeWindowAnimateTimeout", [&] {
        // The modulo keeps the index inside the table even for a missing property, which reads as
        // 0 and runs step 0 first.
        const unsigned tick = property(kShakeTick).toUInt() % kShakeSteps;
        _shakeStep(tick);
        const unsigned next = (tick + 1) % kShakeSteps;
        setProperty(kShakeTick, next);
        if (next != 0) {
            m_shakeTimer.start(kShakeStepMs);
        } else {
            // Clearing the origin at the end of a cycle makes the next shake take the window's
            // position anew.
            m_shakeOrigin.reset();
        }
    });
}

// Every step places the window relative to where the shake began, so that one started
// again while it runs still ends there.
void Window::_shakeStep(unsigned tick) {
    const bool main = isMainWnd();
    // The main window object shakes the channel window by its handle and geometry, a pop-up its
    // own window.
    const QVariantMap g = main ? getChannelGeometry() : getGeometry();
    const QVariantMap info = getWindowInfo();
    const HWND handle = reinterpret_cast<HWND>(uintptr_t(
        info.value(main ? QStringLiteral("channelWindowHandle") : QStringLiteral("windowHandle"))
            .toUInt()));
    // The origin is taken on the first step only; width and height are re-read every step and kept
    // unchanged. With origin (300, 200), step 1 puts the window at (298, 200) and step 3 at (300,
    // 198).
    if (!m_shakeOrigin)
        m_shakeOrigin =
            QPoint(g.value(QStringLiteral("x")).toInt(), g.value(QStringLiteral("y")).toInt());
    MoveWindow(handle, m_shakeOrigin->x() + 2 * kShakeOffsets[tick][0],
               m_shakeOrigin->y() + 2 * kShakeOffsets[tick][1],
               g.value(QStringLiteral("w")).toInt(), g.value(QStringLiteral("h")).toInt(), TRUE);
}

}  // namespace CefApi
