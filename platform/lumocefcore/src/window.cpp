/*
 * Wraps a borderless Win32 pop-up window, records the calls that change it in the shared window
 * log, and answers hit tests for its resizing border and draggable caption areas. The window class
 * is registered once per process. Each Window stores its this pointer in the window's user data,
 * so the window procedure can route messages to the message filter. The destructor clears that
 * pointer before destroying the window. Top-most, resizable and flashing are only stored as flags
 * and logged; they do not change the real window.
 */
#include "lumocefcore/window.h"

#include <QStringList>

#include "state.h"

namespace minilib {

namespace {

const wchar_t kClassName[] = L"LumoCefBrowserWindow";

void registerClassOnce() {
    // C++ runs a static local's initializer once, even when first calls come at the same time, so
    // the class is registered only on the first Window.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpszClassName = kClassName;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Messages that arrive before the constructor stores the pointer, or after the
            // destructor clears it, find null and go to DefWindowProcW.
            auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            LRESULT result = 0;
            // A filter that returns true has handled the message, and its result is returned
            // instead of the default one.
            if (self && self->windowMessageFilter() &&
                self->windowMessageFilter()->filter(m, w, l, &result))
                return result;
            return DefWindowProcW(h, m, w, l);
        };
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

void record(HWND window, const QString& call) {
    lumocefcore::detail::state().windowCalls.record({window, call});
}

}  // namespace

Window::Window(int x, int y, int width, int height, int border, bool visible) : m_border(border) {
    registerClassOnce();
    m_hwnd = CreateWindowExW(0, kClassName, L"", WS_POPUP | (visible ? WS_VISIBLE : 0u), x, y,
                             width, height, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Window::~Window() {
    if (m_hwnd) {
        // Cleared first so that messages sent during DestroyWindow do not reach a Window that is
        // being destroyed.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

bool Window::isVisible() const {
    return IsWindowVisible(m_hwnd);
}

void Window::show() {
    ShowWindow(m_hwnd, SW_SHOW);
}

void Window::hide() {
    ShowWindow(m_hwnd, SW_HIDE);
}

void Window::setRect(int left, int top, int right, int bottom) {
    // right and bottom are exclusive edges: setRect(10,20,110,70) gives a 100 by 50 window at
    // 10,20.
    SetWindowPos(m_hwnd, nullptr, left, top, right - left, bottom - top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::move(int x, int y) {
    record(m_hwnd, QStringLiteral("move(%1,%2)").arg(x).arg(y));
    // SWP_NOSIZE makes the zero width and height ignored, so only the position changes.
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::resize(int width, int height) {
    record(m_hwnd, QStringLiteral("resize(%1,%2)").arg(width).arg(height));
    SetWindowPos(m_hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Window::rect() const {
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    return r;
}

QPoint Window::pos() const {
    const RECT r = rect();
    return QPoint(r.left, r.top);
}

QSize Window::size() const {
    const RECT r = rect();
    return QSize(r.right - r.left, r.bottom - r.top);
}

void Window::setTopMost(bool topMost) {
    record(m_hwnd, QStringLiteral("setTopMost(%1)").arg(int(topMost)));
    m_topMost = topMost;
}

void Window::maximize() {
    record(m_hwnd, QStringLiteral("maximize"));
    ShowWindow(m_hwnd, SW_MAXIMIZE);
}

void Window::minimize() {
    record(m_hwnd, QStringLiteral("minimize"));
    ShowWindow(m_hwnd, SW_MINIMIZE);
}

void Window::restore() {
    record(m_hwnd, QStringLiteral("restore"));
    ShowWindow(m_hwnd, SW_RESTORE);
}

void Window::maximizeOrRestore() {
    record(m_hwnd, QStringLiteral("maximizeOrRestore"));
    // IsZoomed picks the toggle: a maximized window is restored, and any other state is maximized.
    ShowWindow(m_hwnd, IsZoomed(m_hwnd) ? SW_RESTORE : SW_MAXIMIZE);
}

void Window::setResizable(bool resizable) {
    record(m_hwnd, QStringLiteral("setResizable(%1)").arg(int(resizable)));
    m_resizable = resizable;
}

void Window::flashTaskbar() {
    record(m_hwnd, QStringLiteral("flashTaskbar"));
    m_flashing = true;
}

void Window::stopFlashTaskbar() {
    record(m_hwnd, QStringLiteral("stopFlashTaskbar"));
    m_flashing = false;
}

void Window::setCaptionArea(const std::vector<RECT>& rects) {
    QStringList texts;
    QList<QRect> regions;
    for (const RECT& r : rects) {
        // Each rect is logged as {left,top,right,bottom}, and the rects are joined by commas.
        texts << QStringLiteral("{%1,%2,%3,%4}").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
        // RECT's right and bottom are exclusive but QRect's second corner is inclusive, so 1 is
        // taken off. {0,0,100,30} becomes the QRect from 0,0 to 99,29, which is 100 by 30.
        regions << QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    record(m_hwnd, QStringLiteral("setCaptionArea(%1)").arg(texts.join(QLatin1Char(','))));
    m_draggable = regions;
}

void Window::moveCenter() {
    record(m_hwnd, QStringLiteral("moveCenter"));
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // Centres the window on the primary screen: a 200 wide window on a 1920 wide screen goes to x
    // = 860.
    SetWindowPos(m_hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::onMove() {
    ++m_moves;
}

int Window::hitTestBorder(POINT p) const {
    RECT r{};
    GetClientRect(m_hwnd, &r);
    // Points are in client coordinates, and anything outside the client rect is HTNOWHERE.
    if (p.x < r.left || p.y < r.top || p.x >= r.right || p.y >= r.bottom)
        return HTNOWHERE;
    // Edges are tested left, right, top, bottom, in that order, so a corner answers HTLEFT or
    // HTRIGHT. With border 4 and a 100 by 50 client, (2,2) is HTLEFT and (50,48) is HTBOTTOM.
    if (p.x < r.left + m_border)
        return HTLEFT;
    if (p.x >= r.right - m_border)
        return HTRIGHT;
    if (p.y < r.top + m_border)
        return HTTOP;
    if (p.y >= r.bottom - m_border)
        return HTBOTTOM;
    return HTCLIENT;
}

int Window::hitTestCaption(POINT p) const {
    // Matches the point against the regions from the last setCaptionArea; with an empty list the
    // answer is HTCLIENT.
    for (const QRect& region : m_draggable) {
        if (region.contains(p.x, p.y))
            return HTCAPTION;
    }
    return HTCLIENT;
}

DPI* DPI::instance() {
    // There is one DPI per process. testing::reset assigns a default DPI into this object rather
    // than replacing it.
    static DPI dpi;
    return &dpi;
}

}  // namespace minilib
