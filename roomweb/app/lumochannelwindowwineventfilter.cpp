/*
 * Watches the channel frame's window messages and keeps the docked browser in step: moves and
 * sizes go to the browser window, focus is handed to the browser under config flags, and
 * activation focuses the browser only shortly after an Alt press or a restore. A timer polls the
 * Alt key to record that moment in m_lastAltTime, which WM_NCACTIVATE then reads. On Windows 7
 * without composition a restore also forces a one-pixel resize. Only the focus messages under
 * quarn2_setFocus are consumed.
 */
#include "roomweb/app/lumochannelwindowwineventfilter.h"

#include "lumocefcore/browser.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/logrecord.h"

static const char* const kTag = "cefchannel";

namespace {

constexpr int kAltIdleMs = 100;
constexpr int kAltHeldMs = 1000;
// An activation counts only within 3000 ms of the last Alt press or restore.
constexpr quint32 kActivationWindowMs = 3000;

bool isWindows7() {
    const DWORD version = GetVersion();
    // The low byte of GetVersion is the major version and the next byte the minor; 6.1 is Windows
    // 7.
    return (version & 0xFF) == 6 && ((version >> 8) & 0xFF) == 1;
}

QString config(const char* key) {
    RoomwebApp* app = RoomwebApp::current();
    return app ? app->configValue(QString::fromLatin1(key)) : QString();
}

}  // namespace

LumoChannelWindowWinEventFilter::LumoChannelWindowWinEventFilter(
    QWidget* frame, QSharedPointer<LumoCefBrowser> browser)
    : KZAbstractWinEvenFilter(frame), m_browser(std::move(browser)) {
    connect(&m_altTimer, &QTimer::timeout, this,
            &LumoChannelWindowWinEventFilter::on_checkAltTimeout);
    m_altTimer.start(kAltIdleMs);
}

LumoChannelWindowWinEventFilter::~LumoChannelWindowWinEventFilter() {
    m_altTimer.stop();
    m_browser.reset();
}

HWND LumoChannelWindowWinEventFilter::_browserWindow() const {
    return m_browser && m_browser->window() ? m_browser->window()->hwnd() : nullptr;
}

// Polls faster while Alt is up so that a press is seen soon, slower while it is held.
void LumoChannelWindowWinEventFilter::on_checkAltTimeout() {
    // A negative result means the key is down now. While held, the time is refreshed on each poll,
    // so the activation window runs from the last poll that saw Alt down; the interval changes,
    // and is logged, only on a transition.
    if (GetAsyncKeyState(VK_MENU) < 0) {
        m_lastAltTime = GetTickCount();
        if (m_altTimer.interval() != kAltHeldMs) {
            LUMO_LOG(kTag, 1) << "VK_MENU press";
            m_altTimer.start(kAltHeldMs);
        }
    } else if (m_altTimer.interval() != kAltIdleMs) {
        LUMO_LOG(kTag, 1) << "VK_MENU release";
        m_altTimer.start(kAltIdleMs);
    }
}

bool LumoChannelWindowWinEventFilter::winEvent(MSG* msg, long* result) {
    (void)result;
    // The app owns this filter; it is asked only while it exists.
    RoomwebApp* app = RoomwebApp::current();
    switch (msg->message) {
        case WM_MOVE:
            if (m_browser)
                m_browser->window()->onMove();
            break;
        case WM_SIZE:
            if (app)
                app->onChannelWindowMoved();
            // wParam up to SIZE_MAXIMIZED covers restore, minimise and maximise, leaving out the
            // two codes sent about other windows.
            if (m_browser && msg->wParam <= SIZE_MAXIMIZED)
                QMetaObject::invokeMethod(m_browser.data(), "windowStateChanged");
            if (msg->wParam == SIZE_RESTORED) {
                _resizeForRepaint();
                LUMO_LOG(kTag, 1) << "SIZE_RESTORED , so resize for repaint";
            }
            break;
        case WM_SETFOCUS:
            if (config("quarn2_setFocus").toInt() == 1 && m_browser) {
                // With quarn2_setFocus at 1 the focus goes straight to the browser's window and
                // the frame's own handling is skipped.
                SetFocus(_browserWindow());
                return true;
            }
            break;
        case WM_KILLFOCUS:
            if (config("quarn2_setFocus").toInt() == 1 && m_browser)
                return true;
            break;
        case WM_WINDOWPOSCHANGED: {
            RECT rect{};
            GetWindowRect(msg->hwnd, &rect);
            if (!IsIconic(msg->hwnd) && m_browser) {
                const int width = rect.right - rect.left;
                const int height = rect.bottom - rect.top;
                // Example: composition on, a 1936 by 1056 frame and frame metrics of 8 give
                // setRect(8, 8, 1928, 1048); without composition both insets are 2.
                if (IsZoomed(msg->hwnd)) {
                    // A maximised frame's border lies off the screen; the page stays inside.
                    int fx = 2;
                    int fy = 2;
                    if (GexWinAPI::IsCompositionEnabled()) {
                        fx = GetSystemMetrics(SM_CXFRAME);
                        fy = GetSystemMetrics(SM_CYFRAME);
                    }
                    m_browser->window()->setRect(fx, fy, width - fx, height - fy);
                } else {
                    m_browser->window()->setRect(0, 0, width, height);
                }
            }
            if (app)
                app->onChannelWindowMoved();
            break;
        }
        case WM_NCACTIVATE: {
            // Unsigned arithmetic: at tick 10000 a press at 8000 passes (7000 < 8000) and one at
            // 6000 does not. Before 3000 ms of uptime the left side wraps to a huge number, so the
            // test fails.
            const bool clickTimeValid = GetTickCount() - kActivationWindowMs < m_lastAltTime;
            const int closeFlag = config("closeAutoActivate").toInt();
            // closeAutoActivate 1 also needs the main widget to hold focus; 2 turns activation
            // focusing off.
            const bool isFocusAtChannel = closeFlag == 1 ? app && app->isMainWidgetFocused() : true;
            LUMO_LOG(kTag, 1) << "WM_NCACTIVATE, wParam:" << quint64(msg->wParam)
                              << ", isFocusAtChannel:" << isFocusAtChannel
                              << ", clickTimeValid:" << clickTimeValid
                              << ", closeFlag:" << closeFlag;
            if (msg->wParam != 0 && m_browser && isFocusAtChannel && closeFlag != 2 &&
                clickTimeValid)
                m_browser->focusBrowser();
            break;
        }
        case WM_KEYUP:
            if (msg->wParam == VK_TAB) {
                const bool closeTabFocus = config("closeTabFocus") == QLatin1String("1");
                LUMO_LOG(kTag, 1) << "WM_KEYUP:VK_TAB:" << closeTabFocus;
                // Tab focuses the browser only when closeTabFocus is not "1" and the main widget
                // holds focus.
                if (!closeTabFocus && m_browser && app && app->isMainWidgetFocused()) {
                    LUMO_LOG(kTag, 1) << "WM_KEYUP:VK_TAB focusBrowser";
                    m_browser->focusBrowser();
                }
            }
            break;
        case WM_SYSCOMMAND:
            if (msg->wParam == SC_RESTORE) {
                // A restore counts like an Alt press for the activation window.
                m_lastAltTime = GetTickCount();
                _resizeForRepaint();
                LUMO_LOG(kTag, 1) << "SC_RESTORE , so resize for repaint";
            }
            break;
        default:
            break;
    }
    return false;
}

// Windows 7 without composition leaves a restored child window unpainted; a size change
// there and back forces the repaint.
void LumoChannelWindowWinEventFilter::_resizeForRepaint() {
    if (!m_browser || !isWindows7() || GexWinAPI::IsCompositionEnabled())
        return;
    RECT rect{};
    GetWindowRect(_browserWindow(), &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Example: an 800-wide window goes to 801 and back to 800, so its final size is unchanged.
    m_browser->window()->resize(width + 1, height);
    m_browser->window()->resize(width, height);
}
