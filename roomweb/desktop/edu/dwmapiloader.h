// The desktop window manager's library, loaded on first use and freed when this library
// unloads.
#pragma once

#include <windows.h>

// The window's extended frame bounds (its rectangle without the invisible resize
// borders), in screen pixels; false without the library, its export or the window.
bool dwmExtendedFrameBounds(HWND window, RECT* bounds);
