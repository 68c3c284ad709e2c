/*
 * Checks monitor enumeration, per-monitor information and display modes, and the choice of monitor
 * for a window. It also checks root ancestors, the DWM frame-bounds query reached through
 * LoadLibrary and GetProcAddress, the recording of SetWindowPos and OutputDebugStringW, and what
 * wt::reset clears. Monitors come from wt::setMonitors, and several tests share the two-monitor
 * layout. DesktopTest keeps every window it makes and destroys them all when the test ends.
 */
#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

#include <string>
#include <vector>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

class DesktopTest : public ::testing::Test {
protected:
    ~DesktopTest() override {
        for (HWND h : windows)
            DestroyWindow(h);
    }
    // Creates a visible STATIC window with the given parent and rectangle, and records it for the
    // destructor.
    HWND make(HWND parent, int x, int y, int w, int h) {
        HWND hwnd = CreateWindowExW(0, L"STATIC", L"", WS_VISIBLE, x, y, w, h, parent, nullptr,
                                    nullptr, nullptr);
        windows.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> windows;
};

// Two monitors side by side, the primary on the right of the enumeration's start.
const std::vector<wt::Monitor> kTwoMonitors = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 2880, 1620},
    {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}},
};

struct Seen {
    std::vector<HMONITOR> monitors;
    std::vector<RECT> rects;
    // 99 is above any monitor count used here, so by default collect never stops the enumeration.
    size_t stopAt = 99;
};

BOOL CALLBACK collect(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
    auto* seen = reinterpret_cast<Seen*>(data);
    seen->monitors.push_back(monitor);
    seen->rects.push_back(*rect);
    // Returning FALSE once the stop count is reached ends the enumeration, and EnumDisplayMonitors
    // then returns FALSE itself.
    return seen->monitors.size() != seen->stopAt;
}

using DwmGet = HRESULT (*)(HWND, DWORD, void*, DWORD);

// The library's attribute query, reached as the system reaches it.
DwmGet dwmGetWindowAttribute(HMODULE dwm) {
    // The result of GetProcAddress passes through a plain function pointer type before the target
    // signature, the usual way to convert between unrelated function pointer types without a cast
    // warning.
    return reinterpret_cast<DwmGet>(
        reinterpret_cast<void (*)()>(GetProcAddress(dwm, "DwmGetWindowAttribute")));
}

}  // namespace

TEST_F(DesktopTest, MonitorsAreEnumeratedInOrderAndTheCallbackStopsTheEnumeration) {
    wt::setMonitors(kTwoMonitors);
    Seen all;
    EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&all)));
    ASSERT_EQ(all.monitors.size(), 2u);
    EXPECT_EQ(all.rects[1].left, 1920);
    // The desktop window's monitor is the first one enumerated.
    EXPECT_EQ(all.monitors[0], MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL));

    Seen first;
    first.stopAt = 1;
    EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&first)));
    EXPECT_EQ(first.monitors.size(), 1u);
}

TEST_F(DesktopTest, MonitorInformationNamesTheDeviceWhoseModeHasTheMonitorsPixels) {
    wt::setMonitors(kTwoMonitors);
    struct Case {
        HMONITOR monitor;
        std::wstring device;
        DWORD width, height;
    };
    // The first monitor reports its own mode of 2880 x 1620. The second has none, so its mode is
    // its rectangle's size: 3200 - 1920 = 1280 by 1024.
    const Case cases[] = {
        {reinterpret_cast<HMONITOR>(1), L"\\\\.\\DISPLAY1", 2880, 1620},  // a mode of its own
        {reinterpret_cast<HMONITOR>(2), L"\\\\.\\DISPLAY2", 1280, 1024},  // the rectangle's
    };
    for (const Case& c : cases) {
        MONITORINFOEXW info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetMonitorInfoW(c.monitor, &info));
        EXPECT_EQ(std::wstring(info.szDevice), c.device);
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        ASSERT_TRUE(EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode));
        EXPECT_EQ(mode.dmPelsWidth, c.width);
        EXPECT_EQ(mode.dmPelsHeight, c.height);
    }
    DEVMODEW mode{};
    // Only the devices of set monitors answer, and a null device with mode index 0 fails as well.
    EXPECT_FALSE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY3", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_FALSE(EnumDisplaySettingsW(nullptr, 0, &mode));
}

TEST_F(DesktopTest, AWindowsMonitorIsTheOneItOverlapsMost) {
    wt::setMonitors(kTwoMonitors);
    // The window at 1800..2200 overlaps the first monitor by 120 pixels and the second by 280, so
    // the second wins. The window at -500..-400 touches neither, giving null unless the nearest
    // monitor, the first, is asked for.
    HWND mostlyRight = make(nullptr, 1800, 100, 400, 300);
    HWND offScreen = make(nullptr, -500, 100, 100, 100);
    EXPECT_EQ(MonitorFromWindow(mostlyRight, MONITOR_DEFAULTTONULL), reinterpret_cast<HMONITOR>(2));
    EXPECT_EQ(MonitorFromWindow(offScreen, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromWindow(offScreen, MONITOR_DEFAULTTONEAREST),
              reinterpret_cast<HMONITOR>(1));
    // An unknown handle yields null even with MONITOR_DEFAULTTONEAREST.
    EXPECT_EQ(MonitorFromWindow(reinterpret_cast<HWND>(0x4321), MONITOR_DEFAULTTONEAREST), nullptr);
}

TEST_F(DesktopTest, TheRootOfAChildIsItsTopLevelWindow) {
    HWND top = make(nullptr, 0, 0, 500, 500);
    HWND child = make(top, 10, 10, 100, 100);
    HWND grandChild = make(child, 1, 1, 10, 10);
    EXPECT_EQ(GetAncestor(grandChild, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(top, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(grandChild, GA_PARENT), nullptr);
    EXPECT_EQ(GetAncestor(reinterpret_cast<HWND>(0x4321), GA_ROOT), nullptr);
    // The desktop handle answers MonitorFromWindow but is not a created window.
    EXPECT_FALSE(IsWindow(GetDesktopWindow()));
}

TEST_F(DesktopTest, DwmFrameBoundsAreTheTestsOrTheWindowsRectangleThroughTheLibrary) {
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    ASSERT_NE(dwm, nullptr);
    const DwmGet get = dwmGetWindowAttribute(dwm);
    ASSERT_NE(get, nullptr);
    HWND window = make(nullptr, 10, 20, 100, 200);
    RECT r{};
    // With no bounds set, attribute 9 returns the window's own rectangle: left 10 plus width 100
    // gives right 110.
    EXPECT_EQ(get(window, 9, &r, sizeof r), S_OK);
    EXPECT_EQ(r.right, 110);
    wt::setDwmFrameBounds(window, {17, 20, 103, 213});
    EXPECT_EQ(get(window, 9, &r, sizeof r), S_OK);
    EXPECT_EQ(r.left, 17);
    EXPECT_EQ(r.bottom, 213);
    // Unknown windows and other attribute numbers fail.
    EXPECT_NE(get(reinterpret_cast<HWND>(0x4321), 9, &r, sizeof r), S_OK);
    EXPECT_NE(get(window, 8, &r, sizeof r), S_OK);

    // Hiding the export makes GetProcAddress return null while the library stays loaded and can
    // still be freed.
    wt::hideExport("DwmGetWindowAttribute", true);
    EXPECT_EQ(GetProcAddress(dwm, "DwmGetWindowAttribute"), nullptr);
    EXPECT_TRUE(FreeLibrary(dwm));
}

TEST_F(DesktopTest, WindowPositionsOfForeignHandlesAndDebuggerTextsAreRecorded) {
    HWND foreign = reinterpret_cast<HWND>(0x77);
    // A handle never made by CreateWindowExW still fails, but the call is recorded with its
    // insertion order.
    EXPECT_FALSE(SetWindowPos(foreign, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    ASSERT_EQ(wt::windowPosCalls().size(), 1u);
    EXPECT_EQ(wt::windowPosCalls()[0].window, foreign);
    EXPECT_EQ(wt::windowPosCalls()[0].insertAfter, HWND_TOPMOST);

    OutputDebugStringW(L"12,34\n");
    OutputDebugStringW(L"\u5c3a");
    // Each call is kept as one narrow string in call order, so wide text arrives converted.
    EXPECT_EQ(wt::debugOutput(), (std::vector<std::string>{"12,34\n", "\xe5\xb0\xba"}));
}

TEST_F(DesktopTest, ResetForgetsFrameBoundsDebuggerTextsAndDisplayModes) {
    HWND window = make(nullptr, 10, 20, 100, 200);
    wt::setDwmFrameBounds(window, {17, 20, 103, 213});
    wt::setMonitors(kTwoMonitors);
    OutputDebugStringW(L"before");

    // Resets shared state, yet the window made above still exists, so the query afterwards reaches
    // it.
    wt::reset();

    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    ASSERT_NE(dwm, nullptr);
    const DwmGet get = dwmGetWindowAttribute(dwm);
    ASSERT_NE(get, nullptr);
    RECT r{};
    EXPECT_EQ(get(window, 9, &r, sizeof r), S_OK);
    EXPECT_EQ(r.left, 10) << "the window's own rectangle again";
    EXPECT_TRUE(wt::debugOutput().empty());
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(
        GetMonitorInfoW(MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL), &info));
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    ASSERT_TRUE(EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode));
    // After reset the single remaining monitor has no mode of its own, so its mode is its
    // rectangle's size.
    EXPECT_EQ(LONG(mode.dmPelsWidth), info.rcMonitor.right - info.rcMonitor.left);
    EXPECT_EQ(LONG(mode.dmPelsHeight), info.rcMonitor.bottom - info.rcMonitor.top);
    EXPECT_TRUE(FreeLibrary(dwm));
}
