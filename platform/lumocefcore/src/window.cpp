#include "lumocefcore/window.h"

namespace minilib {

namespace {

const wchar_t kClassName[] = L"LumoCefBrowserWindow";

void registerClassOnce() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpszClassName = kClassName;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            LRESULT result = 0;
            if (self && self->windowMessageFilter() &&
                self->windowMessageFilter()->filter(m, w, l, &result))
                return result;
            return DefWindowProcW(h, m, w, l);
        };
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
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
    SetWindowPos(m_hwnd, nullptr, left, top, right - left, bottom - top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::move(int x, int y) {
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::resize(int width, int height) {
    SetWindowPos(m_hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::moveCenter() {
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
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
    if (p.x < r.left || p.y < r.top || p.x >= r.right || p.y >= r.bottom)
        return HTNOWHERE;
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
    for (const QRect& region : m_draggable) {
        if (region.contains(p.x, p.y))
            return HTCAPTION;
    }
    return HTCLIENT;
}

DPI* DPI::instance() {
    static DPI dpi;
    return &dpi;
}

}  // namespace minilib
