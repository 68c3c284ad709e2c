// Window geometry, parents, visibility, focus and the few input and system queries the
// docking code makes. Rectangles of child windows are kept relative to their parent's
// origin; a window has no non-client area here, so its client area is its whole rectangle.
#pragma once

#include "win32/types.h"
#include "win32/window.h"

typedef uint32_t COLORREF;
typedef int16_t SHORT;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef POINT* LPPOINT;
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

struct HMONITOR__;
typedef HMONITOR__* HMONITOR;
struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;  // the monitor less the task bar and docked bars
    DWORD dwFlags;
};
typedef MONITORINFO* LPMONITORINFO;
#define MONITOR_DEFAULTTONULL 0x00000000u
#define MONITOR_DEFAULTTOPRIMARY 0x00000001u
#define MONITOR_DEFAULTTONEAREST 0x00000002u
#define MONITORINFOF_PRIMARY 0x00000001u

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
#define MAKELPARAM(l, h)                                             \
    (static_cast<LPARAM>(static_cast<DWORD>((static_cast<WORD>(l)) | \
                                            (static_cast<DWORD>(static_cast<WORD>(h)) << 16))))
#define RGB(r, g, b)                                                        \
    (static_cast<COLORREF>((static_cast<BYTE>(r)) |                         \
                           (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))

#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_NCHITTEST 0x0084u
#define WM_NCACTIVATE 0x0086u
#define WM_KEYUP 0x0101u
#define WM_SYSCOMMAND 0x0112u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
// The ranges of keyboard and mouse messages.
#define WM_KEYFIRST 0x0100u
#define WM_KEYLAST 0x0109u
#define WM_MOUSEFIRST 0x0200u
#define WM_MOUSELAST 0x020Eu

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SC_MINIMIZE 0xF020u
#define SC_RESTORE 0xF120u

#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTBOTTOM 15

#define VK_TAB 0x09
#define VK_MENU 0x12

#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_HWNDPARENT (-8)
#define WS_EX_TOOLWINDOW 0x00000080u

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

#define HWND_TOP ((HWND)0)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

#define SPI_GETWORKAREA 0x0030u

#define FLASHW_TRAY 0x00000002u
struct FLASHWINFO {
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout;
};
typedef FLASHWINFO* PFLASHWINFO;

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXFRAME 32
#define SM_CYFRAME 33

extern "C" {
HWND GetParent(HWND window);
// Answers the previous parent; a null parent makes the window top-level again. The
// window keeps its rectangle relative to the new parent, as on Windows.
HWND SetParent(HWND child, HWND newParent);
// GWL_STYLE and GWL_EXSTYLE; WS_VISIBLE in the style is the window's visibility.
LONG GetWindowLongW(HWND window, int index);
// GWL_STYLE and GWL_EXSTYLE, and GWL_HWNDPARENT, which sets the owner of any handle (a
// Qt window's too) and is recorded for tests.
LONG SetWindowLongW(HWND window, int index, LONG value);
// SWP_NOMOVE, SWP_NOSIZE, SWP_SHOWWINDOW and SWP_HIDEWINDOW are honoured. Every call is
// recorded for tests, also on a handle that is no window here (a Qt window's).
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// In screen coordinates.
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
// SW_MINIMIZE/SW_SHOWMINIMIZED, SW_MAXIMIZE, SW_RESTORE/SW_SHOWNORMAL set the state
// (sizes do not change); SW_HIDE/SW_SHOW only the visibility. Answers the old visibility.
BOOL ShowWindow(HWND window, int command);
// Depth first, in creation order; stops when the callback answers FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);
// The top-level windows of every process (message-only windows aside), in creation
// order; stops when the callback answers FALSE.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM param);
int GetClassNameW(HWND window, LPWSTR className, int maxCount);
// One focus window per process. Moving the focus sends WM_KILLFOCUS to the window that
// loses it (wParam: the new focus window) and then WM_SETFOCUS to the one that gains it
// (wParam: the old one); a move made while WM_KILLFOCUS is handled stands.
HWND GetFocus();
HWND SetFocus(HWND window);
// One foreground window per process (always granted); nothing is activated.
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
// Partly emulated: nothing flashes; each call is recorded for tests. Answers FALSE (the
// window was not active before).
BOOL FlashWindowEx(PFLASHWINFO info);
// SetWindowPos to HWND_TOP without moving or sizing (recorded as such).
BOOL BringWindowToTop(HWND window);
// The top-most visible window at a point of the screen, and in it the last-made visible
// child there, down to the deepest; null where no window is. Top-level windows stack in
// the order a test arranged (win32/testing.h); the others lie below them, the newest
// highest. Minimised windows are not hit.
HWND WindowFromPoint(POINT point);
// Set by tests (win32/testing.h); 0 for unset metrics.
int GetSystemMetrics(int index);
// Partly emulated: SPI_GETWORKAREA only (the primary monitor's work area into the RECT
// at `param`).
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID param, UINT winIni);
// The high bit (negative) while the key is down, as a test set it.
SHORT GetAsyncKeyState(int key);
// Major version in the low byte, minor in the next; 10.0 unless a test says otherwise.
DWORD GetVersion();
// Where the mouse pointer is, in screen pixels, as a test set it ((0, 0) until then).
BOOL GetCursorPos(LPPOINT point);
// The monitors are those a test set; until then one 1920 x 1080 monitor at (0, 0) whose
// work area ends 40 pixels above its bottom.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// The monitor's rectangle, work area and primary flag; with MONITORINFOEXW's size, its
// device name too.
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
}
