/*
 * Checks window geometry and state: parent and owner links, screen rectangles, and SetWindowPos
 * and MoveWindow with their recorded calls and ticks. It also covers observers of window changes,
 * hit testing, visibility and show states, child enumeration, focus messages, monitors with the
 * cursor, keys, metrics, and the LPARAM and RGB macros. GeometryTest keeps the windows it creates
 * and destroys them at its end; a test that destroys one itself replaces or clears that list
 * first. The focus tests use a window class registered once per process and two globals that its
 * window procedure reads and writes.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// Every window is of the STATIC class with WS_VISIBLE by default. x and y are screen coordinates
// for a top-level window and are relative to the parent for a child.
HWND makeWindow(HWND parent, int x, int y, int w, int h, DWORD style = WS_VISIBLE,
                const wchar_t* text = L"") {
    return CreateWindowExW(0, L"STATIC", text, style, x, y, w, h, parent, nullptr, nullptr,
                           nullptr);
}

class GeometryTest : public ::testing::Test {
protected:
    ~GeometryTest() override {
        for (HWND h : windows)
            DestroyWindow(h);
    }
    HWND make(HWND parent, int x, int y, int w, int h, DWORD style = WS_VISIBLE,
              const wchar_t* text = L"") {
        HWND hwnd = makeWindow(parent, x, y, w, h, style, text);
        windows.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> windows;
};

// Returns an all-zero rectangle when GetWindowRect fails, because r starts zeroed and the result
// is ignored.
RECT rectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

}  // namespace

TEST_F(GeometryTest, ChildRectanglesFollowTheParentAndReparentingKeepsTheRelativeRectangle) {
    HWND frame = make(nullptr, 100, 50, 800, 600);
    HWND browser = make(nullptr, 10, 20, 300, 200);
    EXPECT_EQ(GetParent(browser), nullptr);

    // SetParent returns the previous parent, null for a top-level window. The child keeps its
    // offset of 10, 20 from the frame's 100, 50, so its screen rectangle becomes 110, 70 to 410,
    // 270.
    EXPECT_EQ(SetParent(browser, frame), nullptr);
    EXPECT_EQ(GetParent(browser), frame);
    RECT r = rectOf(browser);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right, 410);
    EXPECT_EQ(r.bottom, 270);

    POINT p{115, 75};
    // 115 - 110 and 75 - 70 give the client point 5, 5.
    ASSERT_TRUE(ScreenToClient(browser, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);

    // browser is frame's child, so making frame a child of browser would form a cycle; the call is
    // refused.
    EXPECT_EQ(SetParent(frame, browser), nullptr) << "a window cannot go below its own child";
    EXPECT_EQ(SetParent(browser, nullptr), frame);
    // Back at the top level, the same relative rectangle is read as screen coordinates, so left is
    // 10 again.
    EXPECT_EQ(rectOf(browser).left, 10);
}

TEST_F(GeometryTest, SetWindowPosHonoursNoMoveAndNoSizeAndIsRecorded) {
    HWND h = make(nullptr, 1, 2, 30, 40);
    wt::clearWindowPosCalls();
    // Moving to 7, 8 with SWP_NOSIZE keeps the width of 30, giving right 37. The later SWP_NOMOVE
    // resize to 50 x 60 keeps left at 7 and gives bottom 8 + 60 = 68.
    SetWindowPos(h, nullptr, 7, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT r = rectOf(h);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.right, 37) << "the size stays with SWP_NOSIZE";
    SetWindowPos(h, nullptr, 0, 0, 50, 60, SWP_NOMOVE);
    r = rectOf(h);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.bottom, 68);
    auto calls = wt::windowPosCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].flags, SWP_NOSIZE | SWP_NOZORDER);

    const DWORD before = GetTickCount();
    // Advancing by 1000 before MoveWindow makes its recorded tick at least 1000 past before; the
    // unsigned difference still holds if the DWORD wraps.
    wt::advanceTickCount(1000);
    MoveWindow(h, 1, 1, 5, 5, TRUE);
    calls = wt::windowPosCalls();
    ASSERT_EQ(calls.size(), 3u) << "MoveWindow is recorded as its SetWindowPos";
    EXPECT_EQ(calls[2].flags, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_GE(calls[2].tick - before, 1000u) << "each call carries the tick count";
}

// A stand-in object kept in step with its window hears of every change made through the
// window functions, once each, and of nothing that changes nothing.
TEST_F(GeometryTest, AnObserverHearsOfChangedRectanglesVisibilityAndStates) {
    HWND h = make(nullptr, 0, 0, 10, 10);
    int told = 0;
    RECT seen{};
    // The observer runs inside each change, so it reads the new rectangle. seen ends with the
    // rectangle after the restore: 5 + 20 = 25 on the right.
    wt::setWindowObserver(h, [&] {
        ++told;
        GetWindowRect(h, &seen);  // the window may be asked about at once
    });
    // clang-format off
    const struct {
        const char* name;
        std::function<void()> change;
        int told;
    } rows[] = {
        {"moved",                 [&] { MoveWindow(h, 5, 6, 10, 10, TRUE); },                      1},
        {"the same place again",  [&] { MoveWindow(h, 5, 6, 10, 10, TRUE); },                      0},
        {"resized",               [&] { SetWindowPos(h, nullptr, 0, 0, 20, 20, SWP_NOMOVE); },      1},
        {"hidden",                [&] { ShowWindow(h, SW_HIDE); },                                  1},
        {"hidden again",          [&] { ShowWindow(h, SW_HIDE); },                                  0},
        {"maximised (shows too)", [&] { ShowWindow(h, SW_MAXIMIZE); },                              1},
        {"restored",              [&] { ShowWindow(h, SW_RESTORE); },                               1},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        told = 0;
        row.change();
        // A call that leaves rectangle, visibility and state as they were, such as the repeated
        // move or hide, is expected to notify nobody.
        EXPECT_EQ(told, row.told);
    }
    EXPECT_EQ(seen.right, 25);
    wt::setWindowObserver(h, nullptr);
    told = 0;
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_EQ(told, 0) << "removed";
}

TEST_F(GeometryTest, WindowFromPointFindsTheTopMostShownWindowAndItsDeepestChild) {
    HWND back = make(nullptr, 0, 0, 400, 300);
    HWND front = make(nullptr, 100, 100, 400, 300);
    // child covers 110..210 and grandChild 110..160 on both axes. hiddenChild, at 300..350, lacks
    // WS_VISIBLE.
    HWND child = make(front, 10, 10, 100, 100, WS_VISIBLE | WS_CHILD);
    HWND grandChild = make(child, 0, 0, 50, 50, WS_VISIBLE | WS_CHILD);
    HWND hiddenChild = make(front, 200, 200, 50, 50, WS_CHILD);
    (void)hiddenChild;
    // clang-format off
    const struct {
        const char* name;
        POINT point;
        HWND expected;
    } rows[] = {
        {"only the back one there",       {50, 50},    back},
        {"the newest lies on top",        {300, 250},  front},
        {"a child at the point",          {200, 200},  child},
        {"its own child, deepest",        {115, 115},  grandChild},
        {"a hidden child is no hit",      {305, 305},  front},
        {"nothing there",                 {-900, -900}, nullptr},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // (200, 200) lies in child but past grandChild's 160. (305, 305) lies in the hidden child,
        // so front answers. Among top-level windows, the one created later is on top.
        EXPECT_EQ(WindowFromPoint(row.point), row.expected);
    }
    // The listed window, back, now lies above front, which is not listed.
    wt::setStackingOrder({back});
    EXPECT_EQ(WindowFromPoint(POINT{300, 250}), back) << "the order a test arranged";
    EXPECT_EQ(WindowFromPoint(POINT{450, 350}), front) << "the others lie below";
    // Once back is minimised, (300, 250) falls through to front.
    ShowWindow(back, SW_MINIMIZE);
    EXPECT_EQ(WindowFromPoint(POINT{300, 250}), front) << "a minimised window is no hit";
}

// Any handle may be given an owner, a window of another toolkit too.
TEST_F(GeometryTest, OwnersOfAnyHandleAreKeptAndRecorded) {
    HWND frame = make(nullptr, 0, 0, 10, 10, 0);
    HWND foreign = reinterpret_cast<HWND>(0x7000);
    // The owner travels as a LONG through SetWindowLongW, and each call returns the owner set
    // before it, 0 at first.
    const LONG owner = LONG(reinterpret_cast<intptr_t>(frame));
    EXPECT_EQ(SetWindowLongW(foreign, GWL_HWNDPARENT, owner), 0);
    EXPECT_EQ(SetWindowLongW(foreign, GWL_HWNDPARENT, 0), owner) << "the previous owner";
    const auto changes = wt::ownerChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].window, foreign);
    EXPECT_EQ(changes[0].owner, owner);
    EXPECT_EQ(GetParent(foreign), nullptr) << "an owner is no parent";
}

TEST_F(GeometryTest, StyleVisibilityAndShowStates) {
    HWND parent = make(nullptr, 0, 0, 10, 10, 0);
    HWND child = make(parent, 0, 0, 5, 5, WS_VISIBLE | WS_CHILD);
    // The parent was made with style 0, so it is hidden, and so is its child despite WS_VISIBLE.
    EXPECT_FALSE(IsWindowVisible(child)) << "a hidden parent hides its children";
    ShowWindow(parent, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    // SetWindowLongW returns the old style, the one given at creation.
    EXPECT_EQ(SetWindowLongW(child, GWL_STYLE, 0x46030000), LONG(WS_VISIBLE | WS_CHILD));
    EXPECT_EQ(GetWindowLongW(child, GWL_STYLE), 0x46030000);
    EXPECT_FALSE(IsWindowVisible(child));

    ShowWindow(parent, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(parent));
    ShowWindow(parent, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(parent));
    // Minimising ends the maximised state, and restoring ends the minimised one.
    EXPECT_FALSE(IsZoomed(parent));
    ShowWindow(parent, SW_RESTORE);
    EXPECT_FALSE(IsIconic(parent));
}

TEST_F(GeometryTest, ChildWindowsAreEnumeratedDepthFirstWithTheirClassAndText) {
    HWND top = make(nullptr, 0, 0, 10, 10);
    HWND a = make(top, 0, 0, 1, 1, WS_CHILD, L"a");
    HWND b = make(a, 0, 0, 1, 1, WS_CHILD, L"b");
    HWND c = make(top, 0, 0, 1, 1, WS_CHILD, L"c");
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // Depth-first: a, then a's child b, then c, the second child of top.
    EXPECT_EQ(seen, (std::vector<HWND>{a, b, c}));
    wchar_t name[16];
    // The class was created as "STATIC" but is reported as "Static", 6 characters without the
    // terminator.
    EXPECT_EQ(GetClassNameW(b, name, 16), 6);
    EXPECT_EQ(std::wstring(name), L"Static");
}

// Focus messages seen by windows of the probe class, in order.
struct FocusMessage {
    HWND window;
    UINT message;
    WPARAM other;
    // Needed for EXPECT_EQ on vectors of messages. other holds the message's wParam, the window on
    // the other side of the move.
    bool operator==(const FocusMessage& o) const {
        return window == o.window && message == o.message && other == o.other;
    }
};
// Appended by the probe's procedure; tests clear it before they check it.
std::vector<FocusMessage> g_focusMessages;
HWND g_stealFocusTo = nullptr;  // set: WM_KILLFOCUS moves the focus there

HWND makeFocusProbe() {
    // Registered once per process by the static initialiser; the captureless lambda converts to
    // the WNDPROC the class needs.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpszClassName = L"FocusProbe";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_KILLFOCUS || m == WM_SETFOCUS)
                g_focusMessages.push_back({h, m, w});
            if (m == WM_KILLFOCUS && g_stealFocusTo) {
                // Cleared before SetFocus, so that any WM_KILLFOCUS arriving during the nested
                // move steals nothing further.
                HWND to = g_stealFocusTo;
                g_stealFocusTo = nullptr;
                SetFocus(to);
            }
            return DefWindowProcW(h, m, w, l);
        };
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, L"FocusProbe", L"", WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                           nullptr);
}

TEST_F(GeometryTest, FocusMovesTellTheLoserThenTheWinner) {
    HWND a = makeFocusProbe();
    HWND b = makeFocusProbe();
    HWND c = makeFocusProbe();
    // The probes are made outside make, so they are listed here for the fixture to destroy.
    windows = {a, b, c};
    g_focusMessages.clear();
    SetFocus(a);
    EXPECT_EQ(SetFocus(b), a);
    SetFocus(b);
    const std::vector<FocusMessage> expected{
        {a, WM_SETFOCUS, 0},
        {a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)},
        {b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a)},
    };
    EXPECT_EQ(g_focusMessages, expected) << "setting the same focus again sends nothing";

    g_focusMessages.clear();
    g_stealFocusTo = c;
    // While b loses the focus, its procedure moves the focus on to c, inside the call that meant
    // to give it to a. The test expects that move to stand, with c told it took the focus from b.
    SetFocus(a);
    EXPECT_EQ(GetFocus(), c) << "a move made while the focus is lost stands";
    ASSERT_EQ(g_focusMessages.size(), 3u);
    EXPECT_EQ(g_focusMessages[2], (FocusMessage{c, WM_SETFOCUS, reinterpret_cast<WPARAM>(b)}));
    g_focusMessages.clear();
}

TEST_F(GeometryTest, ExtendedStyleIsKeptApart) {
    HWND h = make(nullptr, 0, 0, 1, 1, WS_VISIBLE);
    // The extended style starts at 0 and is stored apart from GWL_STYLE, which keeps WS_VISIBLE.
    EXPECT_EQ(SetWindowLongW(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW), 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE)), WS_EX_TOOLWINDOW);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)), WS_VISIBLE);
}

TEST_F(GeometryTest, CursorAndMonitors) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    POINT cursor{7, 7};
    ASSERT_TRUE(GetCursorPos(&cursor));
    // GetCursorPos overwrites the 7, 7 with the starting position, x 0.
    EXPECT_EQ(cursor.x, 0);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcWork.bottom, 1040) << "one 1920 x 1080 monitor until a test sets others";
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);

    wt::setCursorPos(2500, 300);
    // The second monitor spans x 1920..3200, so the cursor's 2500 lies on it, and its work area
    // starts 30 below its top.
    wt::setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                     {{1920, 0, 3200, 1024}, {1920, 30, 3200, 1024}}});
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 2500);
    HMONITOR second = MonitorFromPoint(cursor, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(GetMonitorInfoW(second, &info));
    EXPECT_EQ(info.rcWork.top, 30);
    // Only the first monitor of the list is primary.
    EXPECT_EQ(info.dwFlags, 0u);
    // clang-format off
    const struct {
        const char* name;
        POINT point;
        DWORD flags;
        HMONITOR expected;
    } rows[] = {
        {"inside the primary",            {10, 10},      MONITOR_DEFAULTTONULL,    MonitorFromPoint({0, 0}, 0)},
        {"right edge belongs to the next", {1920, 10},   MONITOR_DEFAULTTONULL,    second},
        {"outside, none asked",            {5000, 10},   MONITOR_DEFAULTTONULL,    nullptr},
        {"outside, nearest",               {5000, 10},   MONITOR_DEFAULTTONEAREST, second},
        {"outside, primary",               {5000, 10},   MONITOR_DEFAULTTOPRIMARY, MonitorFromPoint({0, 0}, 0)},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rectangles exclude their right edge, so x 1920 falls on the second monitor. From x 5000
        // the nearest monitor is the second, 1800 away against 3080 for the first. Flag 0 is
        // MONITOR_DEFAULTTONULL.
        EXPECT_EQ(MonitorFromPoint(row.point, row.flags), row.expected);
    }
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1920) << "the primary monitor's work area";
    EXPECT_EQ(work.bottom, 1040);
    // With no monitors, nearest finds nothing, the old handle is unknown and the work area query
    // fails.
    wt::setMonitors({});
    EXPECT_EQ(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), nullptr);
    EXPECT_FALSE(GetMonitorInfoW(second, &info));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
}

TEST_F(GeometryTest, FocusKeysAndMetrics) {
    HWND h = make(nullptr, 0, 0, 1, 1);
    SetFocus(h);
    EXPECT_EQ(GetFocus(), h);
    DestroyWindow(h);
    // h is already destroyed, so the list is emptied to keep the fixture from destroying it again.
    windows.clear();
    EXPECT_EQ(GetFocus(), nullptr) << "a destroyed window loses the focus";

    HWND top = make(nullptr, 5, 6, 7, 8);
    EXPECT_FALSE(SetForegroundWindow(h)) << "gone";
    EXPECT_TRUE(SetForegroundWindow(top));
    EXPECT_EQ(GetForegroundWindow(), top);
    wt::clearWindowPosCalls();
    // BringWindowToTop is recorded as a SetWindowPos to HWND_TOP that neither moves nor sizes.
    EXPECT_TRUE(BringWindowToTop(top));
    const auto calls = wt::windowPosCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].insertAfter, HWND_TOP);
    EXPECT_EQ(calls[0].flags, SWP_NOMOVE | SWP_NOSIZE);
    RECT r{};
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 5) << "not moved";
    EXPECT_EQ(r.right, 12) << "nor sized";

    EXPECT_GE(GetAsyncKeyState(VK_MENU), 0);
    wt::setKeyDown(VK_MENU, true);
    // A key that is down sets the high bit of the SHORT, making it negative.
    EXPECT_LT(GetAsyncKeyState(VK_MENU), 0);
    wt::setSystemMetric(SM_CXFRAME, 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    // Only the metric set is changed; an unset metric reads 0.
    EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), 0);
}

TEST(GeometryMacros, SignedPointsOfAnLParam) {
    const LPARAM lp = MAKELPARAM(-5, 300);
    // GET_X_LPARAM sign-extends the low word, so -5 comes back where LOWORD would give 65531. RGB
    // puts red in the low byte, giving 0x030201.
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 300);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}
