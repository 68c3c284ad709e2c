// The client's channel frame window and the main browser docked into it: the frame, its
// native widgets, focus and activation.
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QTimer>

#include "client/channelwindow.h"
#include "gexfw/framewindow.h"
#include "gexfw/highdpi.h"
#include "lumocefcore/browser.h"
#include "lumocefcore/reports.h"
#include "roomweb/app/lumochannelwindowwineventfilter.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/eventstream.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/comservice.h"

// Docks the main browser's native window into the channel frame window and manages the frame
// around it. Every method looks the frame up afresh through channelFrameWindow, so each one
// quietly does nothing while the COM root or the channel service is absent. The browser's first
// show drives the sequence: setCefMainWindowShow reports timings, _bindToChannelWindow reparents
// and sizes the browser and installs the frame's event filter, and then the loading view and the
// channel main widget are hidden. Before that, _coverChannelWindow can lay the still unparented
// browser over the frame on the screen.
static const char* const kTag = "cefchannel";

namespace {

constexpr LONG kDockedStyle =
    0x46030000;  // WS_CHILD|WS_CLIPSIBLINGS|WS_CLIPCHILDREN|WS_GROUP|WS_TABSTOP
constexpr int kHideLeftSwitchDelayMs = 500;

// Null when there is no browser or it has no window yet, so callers need only one check.
HWND browserWindow(const QSharedPointer<LumoCefBrowser>& browser) {
    return browser && browser->window() ? browser->window()->hwnd() : nullptr;
}

}  // namespace

GexFrameWindow* RoomwebApp::channelFrameWindow() const {
    if (!m_comRoot)
        return nullptr;
    // Null when the channel service does not offer ILumoChannelWindow.
    auto window = getServiceInterface<ILumoChannelWindow>(m_comRoot, "com.lumo.channelservice");
    return window ? window->getChannelFrameWindow() : nullptr;
}

HWND RoomwebApp::channelWindowHandle() const {
    GexFrameWindow* frame = channelFrameWindow();
    return frame ? frame->nativeHandle() : nullptr;
}

bool RoomwebApp::isMainWidgetFocused() const {
    const HWND handle = channelWindowHandle();
    // Compares against the frame's own handle, so focus inside the docked browser window does not
    // count.
    return handle && GetFocus() == handle;
}

void RoomwebApp::activateMainWindow(bool simulateClick) {
    GexFrameWindow* frame = channelFrameWindow();
    if (!frame)
        return;
    frame->activateWindow();
    const HWND browser = browserWindow(m_mainBrowser);
    // Without a browser window, only the frame is activated.
    if (!browser)
        return;
    SetFocus(browser);
    if (!simulateClick)
        return;
    // The page's render widget takes the click that gives the page its input focus back.
    struct Search {
        HWND found = nullptr;
    } search;
    // Walks the browser's descendant windows and stops at the first one whose title and class both
    // match; longer text is cut at 1023 characters, so such a window cannot match.
    EnumChildWindows(
        browser,
        [](HWND child, LPARAM param) -> BOOL {
            wchar_t text[1024] = {};
            wchar_t cls[1024] = {};
            GetWindowTextW(child, text, 1024);
            GetClassNameW(child, cls, 1024);
            if (std::wstring(text) == L"Chrome Legacy Window" &&
                std::wstring(cls) == L"Chrome_RenderWidgetHostHWND") {
                reinterpret_cast<Search*>(param)->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return;
    DWORD_PTR answer = 0;
    // Down and up are sent in turn, each waiting at most 1 ms and giving up if the window hangs,
    // so a busy renderer cannot block this thread.
    SendMessageTimeoutW(search.found, WM_RBUTTONDOWN, 0, 0x00010001, SMTO_ABORTIFHUNG, 1, &answer);
    SendMessageTimeoutW(search.found, WM_RBUTTONUP, 0, 0x00010001, SMTO_ABORTIFHUNG, 1, &answer);
}

void RoomwebApp::setBrowserBackgroundColor(const QColor& color) {
    if (m_mainBrowser && m_mainBrowser->window())
        m_mainBrowser->window()->setBackgourndColor(RGB(color.red(), color.green(), color.blue()));
}

void RoomwebApp::setCefMainWindowShow(bool show) {
    LUMO_LOG(kTag, 1) << "setCefMainWindowShow, show=" << show;
    // Only the first show of an entry does anything, because m_entry.shown stays set until m_entry
    // is replaced; a hide is only logged.
    if (!show || m_entry.shown)
        return;
    m_entry.shown = true;
    // Time since m_createTimer started, or 0 when it was never started.
    const qint64 t = m_createTimer.isValid() ? m_createTimer.elapsed() : 0;
    if (m_report) {
        m_report->appendMoreInfo("statis_obj", "3");
        m_report->appendMoreInfo("webloadrendertime", QByteArray::number(t).constData());
        m_report->reportByPCSdkEx("40001725");
    }
    LUMO_LOG(kTag, 1) << "setCefMainWindowShow loadRenderWebTime =" << t;
    const int64_t now = lumo::nowMs();
    lumo::addEvent("joinChannel", "RoomwebApp::setCefMainWindowShow", now);
    lumo::reportEventStream("joinChannel");
    lumo::singleEvent("RoomwebApp::setCefMainWindowShow", now);
    _bindToChannelWindow();
    _hideLoadingWidget();
    _showChannelMainWidget(false);
}

// Docking happens once per browser: only while the browser window has no parent.
void RoomwebApp::_bindToChannelWindow() {
    GexFrameWindow* frame = channelFrameWindow();
    const HWND browser = browserWindow(m_mainBrowser);
    // A non-null parent means the browser is already docked, so a second call leaves its size and
    // the filter alone.
    if (!frame || !browser || GetParent(browser) || !frame->nativeHandle())
        return;
    const bool visible = m_mainBrowser->window()->isVisible();
    LUMO_LOG(kTag, 1) << "isVisible:" << visible;
    // The style is set before SetParent, and WS_VISIBLE is kept only when the browser is already
    // visible, so docking does not show a hidden browser.
    SetWindowLongW(browser, GWL_STYLE, visible ? LONG(kDockedStyle | WS_VISIBLE) : kDockedStyle);
    SetParent(browser, frame->nativeHandle());
    const QRect r = GEXHighDpi::toNativePixels(frame->realFrameGeometry(), frame);
    // QRect's right() is left() + width() - 1, so the +1 restores the width: left 100 and right
    // 899 give 800.
    const int width = r.right() - r.left() + 1;
    const int height = r.bottom() - r.top() + 1;
    // Coordinates are now relative to the frame, so the browser fills it from the frame's origin.
    m_mainBrowser->window()->setRect(0, 0, width, height);
    LUMO_LOG(kTag, 1) << "set to sz: " << width << "," << height;
    // Any previous filter is destroyed when it is replaced here.
    m_channelWindowFilter = std::make_unique<LumoChannelWindowWinEventFilter>(frame, m_mainBrowser);
    frame->installWinEvenFilter(m_channelWindowFilter.get());
    // The left area switcher is hidden 500 ms after docking, through on_delayHideLeftSwitch.
    QTimer::singleShot(kHideLeftSwitchDelayMs, this, &RoomwebApp::on_delayHideLeftSwitch);
}

void RoomwebApp::on_delayHideLeftSwitch() {
    _setLeftAreaSwitcherShown(false);
}

void RoomwebApp::_setLeftAreaSwitcherShown(bool shown) {
    if (auto channelTemplate =
            getServiceInterface<IChannelTemplate>(m_comRoot, "com.lumo.channelservice"))
        channelTemplate->setTemplateProperty("showLeftAreaSwitcher", QVariant(shown));
}

// While it loads, the still unparented browser lies exactly over the frame on the screen.
void RoomwebApp::_coverChannelWindow() {
    GexFrameWindow* frame = channelFrameWindow();
    const HWND browser = browserWindow(m_mainBrowser);
    if (!browser || GetParent(browser) || !frame || !frame->nativeHandle())
        return;
    const QRect r = GEXHighDpi::toNativePixels(frame->realFrameGeometry(), frame);
    // Screen coordinates with edges one past the last pixel: a frame at (100, 50) sized 800x600
    // gives setRect(100, 50, 900, 650).
    m_mainBrowser->window()->setRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void RoomwebApp::_hideLoadingWidget() {
    GexFrameWindow* frame = channelFrameWindow();
    auto* loading =
        frame ? frame->findChild<QGraphicsView*>(QStringLiteral("loadingWidget")) : nullptr;
    if (loading && loading->isVisible()) {
        LUMO_LOG(kTag, 1) << "cef showed, hide loadingWidget";
        loading->hide();
    }
}

void RoomwebApp::_showChannelMainWidget(bool visible) {
    LUMO_LOG(kTag, 1) << "_showChannelMainWidget, visible=" << visible;
    GexFrameWindow* frame = channelFrameWindow();
    auto* widget =
        frame ? frame->findChild<QGraphicsWidget*>(QStringLiteral("channelMainWidget")) : nullptr;
    // A change is applied and logged only when the visibility actually differs.
    if (widget && widget->isVisible() != visible) {
        widget->setVisible(visible);
        LUMO_LOG(kTag, 1) << "setVisible:" << visible;
    }
}

// The flag is ignored: whichever way the visibility changed, the loading view and the main widget
// are hidden.
void RoomwebApp::on_mainRootWnd_windowVisibleChanged(bool) {
    _hideLoadingWidget();
    _showChannelMainWidget(false);
}
