// The desktop: its window, the monitors with their device names and display modes, and
// the root of a window. Monitors are those of win32/testing.h's setMonitors.
#pragma once

#include "win32/types.h"
#include "win32/geometry.h"
#include "win32/gdi.h"

#define CCHDEVICENAME 32
// A monitor's information with the name of its display device ("\\.\DISPLAY1", ...).
struct MONITORINFOEXW : MONITORINFO {
    WCHAR szDevice[CCHDEVICENAME];
};

#define ENUM_CURRENT_SETTINGS (static_cast<DWORD>(-1))
// Only the fields read here.
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSize;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
};

typedef const RECT* LPCRECT;
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR, HDC, LPRECT, LPARAM);

#define GA_PARENT 1u
#define GA_ROOT 2u
#define GA_ROOTOWNER 3u

extern "C" {
// The desktop's own window: no window of the handle table (IsWindow answers false), on
// the primary monitor.
HWND GetDesktopWindow();
// Partly emulated: GA_ROOT only, the top-level window above a child (the window itself
// for a top-level or message-only window); null for a handle that is no window.
HWND GetAncestor(HWND window, UINT flags);
// The desktop window's monitor is the primary one; a window's is the one its rectangle
// overlaps most, else as MonitorFromPoint at its centre; null for other handles.
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
// Partly emulated: the device context and clip rectangle are not looked at; every monitor
// in order (the primary first) with its rectangle. Stops, answering FALSE, when the
// callback answers FALSE.
BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data);
// Partly emulated: ENUM_CURRENT_SETTINGS only; the device is a monitor's name as
// GetMonitorInfoW gives it (null: the primary). The mode's size is the monitor's as set,
// its rectangle's size unless a test gave another.
BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNum, DEVMODEW* devMode);
}
