/*
 * Pairs each GexFrameWindow with a native Win32 popup window and keeps the widget's geometry, its
 * minimized or maximized state and its visibility in step with that window in both directions.
 * Changes on the widget side go out through pushToNative. Changes on the native side come in
 * through the test window observer, which calls pullFromNative. m_syncing stops either direction
 * from echoing back while the other one applies its change, and m_native holds the native state
 * last seen. The window procedure offers each message to the frame's installed filters before
 * default handling.
 */
#include "gexfw/framewindow.h"

#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QHideEvent>
#include <QShowEvent>
#include <atomic>
#include <utility>

#include "gexfw/hptreewidget.h"
#include "gexfw/testing.h"
#include "state.h"
#include "win32/testing.h"

namespace {

const wchar_t kClassName[] = L"GexFrameWindow";
// Read by IsCompositionEnabled; on at start and set back to on by resetComposition.
std::atomic<bool> g_composition{true};

// The static initializer runs once, so the class is registered on the first call only; its result
// is not checked further.
void registerClassOnce() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpszClassName = kClassName;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // The constructor stores the frame pointer and the destructor clears it, so messages
            // that arrive outside that span go straight to default handling.
            auto* frame = reinterpret_cast<GexFrameWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            if (frame) {
                MSG msg{h, m, w, l, 0, {0, 0}};
                // A filter may remove itself (or another) while it runs.
                for (KZAbstractWinEvenFilter* filter : frame->winEvenFilters()) {
                    // A filter removed by an earlier filter while this message is handled is
                    // skipped.
                    if (!frame->winEvenFilters().contains(filter))
                        continue;
                    long result = 0;
                    // The first filter that handles the message decides the result, and later
                    // filters do not see it.
                    if (filter->winEvent(&msg, &result))
                        return result;
                }
            }
            return DefWindowProcW(h, m, w, l);
        };
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

KZAbstractWinEvenFilter::KZAbstractWinEvenFilter(QWidget* frame)
    : QObject(nullptr), m_frame(frame) {}

GexFrameWindow::GexFrameWindow(QWidget* parent) : QWidget(parent) {
    registerClassOnce();
    // Every frame starts as a visible 800 by 600 popup at the origin with no owner.
    m_hwnd = CreateWindowExW(0, kClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // m_native is set to match the window just made, so pushToNative finds no difference until the
    // widget itself changes.
    m_native = NativeLook{QRect(0, 0, 800, 600), true, false, false};
    // While m_syncing is set, this first geometry is not pushed back to the native window.
    m_syncing = true;
    QWidget::setGeometry(m_native.rect);
    m_syncing = false;
    // The observer captures this, so the destructor has to remove it before the frame goes away.
    win32::testing::setWindowObserver(m_hwnd, [this] { pullFromNative(); });
}

GexFrameWindow::GexFrameWindow(QWidget* parent, int frameFlags) : GexFrameWindow(parent) {
    m_frameFlags = frameFlags;
}

GexFrameWindow::~GexFrameWindow() {
    // The observer and the user data are cleared before the window is destroyed, so messages sent
    // during destruction no longer reach this frame.
    win32::testing::setWindowObserver(m_hwnd, nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
}

void GexFrameWindow::move(int x, int y) {
    QWidget::move(x, y);
    pushToNative();
}

void GexFrameWindow::resize(int w, int h) {
    QWidget::resize(w, h);
    pushToNative();
}

void GexFrameWindow::setMinimumSize(int minw, int minh) {
    QWidget::setMinimumSize(minw, minh);  // may grow the frame
    pushToNative();
}

void GexFrameWindow::setVisible(bool visible) {
    const bool was = isVisible();
    QWidget::setVisible(visible);
    pushToNative();
    // Emitted only when visibility actually changed, and only after the native window has been
    // updated.
    if (isVisible() != was)
        emit visibleChanged(isVisible());
}

void GexFrameWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    pushToNative();
}

void GexFrameWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pushToNative();
}

void GexFrameWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        pushToNative();
    else if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        emit deactivated();
}

// Only a top-level frame has a native window of its own on the screen.
void GexFrameWindow::pushToNative() {
    // Skipped while either direction is applying a change, and when there is no native window.
    if (m_syncing || !m_hwnd)
        return;
    m_syncing = true;
    const QRect g = geometry();
    // Only differences from m_native are sent. m_native is not changed here; pullFromNative
    // records the native state even while m_syncing is set.
    if (g != m_native.rect)
        SetWindowPos(m_hwnd, nullptr, g.x(), g.y(), g.width(), g.height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    const bool iconic = isMinimized();
    const bool zoomed = isMaximized();
    if (iconic != m_native.iconic || zoomed != m_native.zoomed)
        ShowWindow(m_hwnd, iconic ? SW_MINIMIZE : zoomed ? SW_MAXIMIZE : SW_RESTORE);
    // A frame never shown nor hidden leaves its native window as it was made.
    if (isVisible() != m_native.visible &&
        (isVisible() || testAttribute(Qt::WA_WState_ExplicitShowHide)))
        ShowWindow(m_hwnd, isVisible() ? SW_SHOW : SW_HIDE);
    m_syncing = false;
}

void GexFrameWindow::pullFromNative() {
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    // GetWindowRect's right and bottom edges are exclusive, but QRect's two-corner form is
    // inclusive, hence the minus one: left 0 and right 800 give width 800.
    const NativeLook now{QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
                         IsWindowVisible(m_hwnd) != FALSE, IsIconic(m_hwnd) != FALSE,
                         IsZoomed(m_hwnd) != FALSE};
    // Updated even when the change came from pushToNative, so the next push compares against what
    // the native window now is.
    const NativeLook before = std::exchange(m_native, now);
    if (m_syncing)
        return;
    m_syncing = true;
    if (now.rect != before.rect)
        QWidget::setGeometry(now.rect);
    if (now.iconic != before.iconic || now.zoomed != before.zoomed) {
        // Other window state flags are kept; only minimized and maximized are taken from the
        // native window, and minimized wins over maximized.
        Qt::WindowStates state = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (now.iconic)
            state |= Qt::WindowMinimized;
        else if (now.zoomed)
            state |= Qt::WindowMaximized;
        setWindowState(state);
    }
    // Cleared before setVisible, because setVisible has to run pushToNative and emit
    // visibleChanged. No ShowWindow follows, since m_native already holds the new visibility.
    m_syncing = false;
    if (now.visible != before.visible)
        setVisible(now.visible);
}

void GexFrameWindow::setFrameStyle(const QString& style) {
    m_frameStyle = style;
    // Only the exact name FrameLess removes the Qt frame; any other style leaves the frame on.
    setWindowFlag(Qt::FramelessWindowHint, style == QLatin1String("FrameLess"));
}

void GexFrameWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A top-level frame takes native focus when shown, unless it is set to show without
    // activating.
    if (isWindow() && !testAttribute(Qt::WA_ShowWithoutActivating))
        SetFocus(m_hwnd);
}

void GexFrameWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a frame holding native focus passes it on, to the native window of its parent's
    // top-level frame, or clears focus when there is no such frame.
    if (GetFocus() != m_hwnd)
        return;
    auto* owner =
        parentWidget() ? qobject_cast<GexFrameWindow*>(parentWidget()->window()) : nullptr;
    SetFocus(owner ? owner->nativeHandle() : nullptr);
}

// Reads the native window directly rather than m_native, with the same corner conversion as
// pullFromNative.
QRect GexFrameWindow::realFrameGeometry() const {
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

void GexFrameWindow::installWinEvenFilter(KZAbstractWinEvenFilter* filter) {
    // Null and duplicate filters are ignored, so a filter sees each message at most once.
    if (filter && !m_filters.contains(filter))
        m_filters.append(filter);
}

void GexFrameWindow::removeWinEvenFilter(KZAbstractWinEvenFilter* filter) {
    m_filters.removeAll(filter);
}

bool GexWinAPI::IsCompositionEnabled() {
    return g_composition.load();
}

namespace gexfw::detail {

void resetComposition() {
    g_composition.store(true);
}

}  // namespace gexfw::detail

namespace gexfw::testing {

void setCompositionEnabled(bool enabled) {
    g_composition.store(enabled);
}

void addChannelWidgets(GexFrameWindow* frame) {
    // The graphics items get the frame only as their QObject parent, so they are deleted with it
    // but placed in no scene.
    auto* loading = new QGraphicsView(frame);
    loading->setObjectName(QStringLiteral("loadingWidget"));
    auto* main = new QGraphicsWidget;
    main->setParent(frame);
    main->setObjectName(QStringLiteral("channelMainWidget"));
    auto* tree = new GexHPTreeWidget;
    tree->setParent(frame);
    tree->setObjectName(QStringLiteral("userListTree"));
    auto* iconBinding = new GexImageWidget(frame);
    iconBinding->setObjectName(QStringLiteral("iconBinding"));
    new OnAirCardWidget(frame);
}

OnAirCardWidget::OnAirCardWidget(QWidget* parent) : GexWidget(parent) {
    setObjectName(QStringLiteral("onAirCardWidget"));
}

void OnAirCardWidget::GetCurrentSpeakerBinding() {
    // Counts each query and answers at once with the preset bindingGroupsEmpty through the signal.
    ++bindingQueries;
    emit isBindingGroupsEmpty(bindingGroupsEmpty);
}

void setFrameGeometry(GexFrameWindow* frame, const QRect& rect) {
    // Moves the native window rather than the widget, leaving pullFromNative to bring the change
    // into the widget.
    SetWindowPos(frame->nativeHandle(), nullptr, rect.x(), rect.y(), rect.width(), rect.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT sendWinEvent(GexFrameWindow* frame, UINT message, WPARAM wParam, LPARAM lParam) {
    // Sent synchronously through the window procedure, so installed filters see it and the first
    // one that handles it gives the result.
    return SendMessageW(frame->nativeHandle(), message, wParam, lParam);
}

}  // namespace gexfw::testing
