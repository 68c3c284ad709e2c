// The native window of a browser of the CEF wrapper, its message filter and the screen
// DPI the wrapper works with. The window is a window of the Windows API; the wrapper
// hands every message it receives to the installed filter first.
#pragma once

#include <windows.h>

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace minilib {

// Sees the window's messages before the wrapper does. Owned by whoever installs it.
class IWindowMessageFilter {
public:
    virtual ~IWindowMessageFilter() = default;
    // True when the message is handled; `result` is then the window's answer.
    virtual bool filter(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
};

class Window {
public:
    // Made hidden or shown as `visible` says, at (x, y) with the size given; `border` is
    // the width of the resizing border that hitTestBorder reports.
    Window(int x, int y, int width, int height, int border, bool visible);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND hwnd() const { return m_hwnd; }
    void setWindowMessageFilter(IWindowMessageFilter* filter) { m_filter = filter; }
    IWindowMessageFilter* windowMessageFilter() const { return m_filter; }
    bool isVisible() const;
    void show();
    void hide();
    // Edges relative to the parent (the screen while the window has none).
    void setRect(int left, int top, int right, int bottom);
    void move(int x, int y);
    void resize(int width, int height);
    // The window's rectangle, position and size on the screen.
    RECT rect() const;
    QPoint pos() const;
    QSize size() const;
    // Partly emulated: the flag is kept; the window's place among others does not change.
    void setTopMost(bool topMost);
    bool isTopMost() const { return m_topMost; }
    void maximize();
    void minimize();
    void restore();
    // Restores a maximised window, else maximises it.
    void maximizeOrRestore();
    // Partly emulated: the flag is kept; hitTestBorder does not look at it.
    void setResizable(bool resizable);
    bool isResizable() const { return m_resizable; }
    // Partly emulated: the flag is kept; nothing flashes.
    void flashTaskbar();
    void stopFlashTaskbar();
    bool isFlashing() const { return m_flashing; }
    // The page's caption areas, in window pixels, which hitTestCaption answers with
    // HTCAPTION; an empty list clears them.
    void setCaptionArea(const std::vector<RECT>& rects);
    // The factor of the monitor the window is on; 1 until a test sets another (the
    // stand-in's own setter, for tests).
    float dpiScale() const { return m_dpiScale; }
    void setDpiScale(float scale) { m_dpiScale = scale; }
    // Centres the window on the screen (GetSystemMetrics SM_CXSCREEN/SM_CYSCREEN).
    void moveCenter();
    // Tells the wrapper that the window moved on the screen (pop-up menus and IME follow).
    void onMove();
    int moveCount() const { return m_moves; }
    // HTCLIENT inside the border, else the border part (HTLEFT, HTTOP, ...); the point is
    // in client coordinates.
    int hitTestBorder(POINT point) const;
    // HTCAPTION on the page's draggable regions (its caption areas), else HTCLIENT.
    int hitTestCaption(POINT point) const;
    void setDraggableRegions(const QList<QRect>& regions) { m_draggable = regions; }
    void setBackgourndColor(COLORREF color) { m_background = color; }
    COLORREF backgroundColor() const { return m_background; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
    int m_border = 0;
    bool m_topMost = false;
    bool m_resizable = true;
    bool m_flashing = false;
    float m_dpiScale = 1.0f;
    int m_moves = 0;
    IWindowMessageFilter* m_filter = nullptr;
    QList<QRect> m_draggable;
    COLORREF m_background = 0xFFFFFF;
};

// The screen's DPI: horizontal, vertical, and the DPI at which scaling is 1.
struct DPI {
    int x = 96;
    int y = 96;
    int base = 96;
    static DPI* instance();
};

}  // namespace minilib
