// Test controls of window geometry and input: keys held down, system metrics and the
// SetWindowPos calls made. Only tests and stand-in programs include this.
#pragma once

#include <vector>

#include "win32/geometry.h"

namespace win32::testing {

void setKeyDown(int key, bool down);
void setSystemMetric(int index, int value);
// GetVersion answers this system version.
void setWindowsVersion(int major, int minor);
// Moves GetTickCount and GetTickCount64 forward for the rest of the process.
void advanceTickCount(DWORD milliseconds);

struct WindowPosCall {
    HWND window;
    HWND insertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
std::vector<WindowPosCall> windowPosCalls();
// Also lets every key up and forgets the metrics and version set.
void clearGeometryRecords();

}  // namespace win32::testing
