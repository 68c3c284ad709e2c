#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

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

    EXPECT_EQ(SetParent(browser, frame), nullptr);
    EXPECT_EQ(GetParent(browser), frame);
    RECT r = rectOf(browser);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right, 410);
    EXPECT_EQ(r.bottom, 270);

    POINT p{115, 75};
    ASSERT_TRUE(ScreenToClient(browser, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);

    EXPECT_EQ(SetParent(frame, browser), nullptr) << "a window cannot go below its own child";
    EXPECT_EQ(SetParent(browser, nullptr), frame);
    EXPECT_EQ(rectOf(browser).left, 10);
}

TEST_F(GeometryTest, SetWindowPosHonoursNoMoveAndNoSizeAndIsRecorded) {
    HWND h = make(nullptr, 1, 2, 30, 40);
    wt::clearWindowPosCalls();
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
}

TEST_F(GeometryTest, StyleVisibilityAndShowStates) {
    HWND parent = make(nullptr, 0, 0, 10, 10, 0);
    HWND child = make(parent, 0, 0, 5, 5, WS_VISIBLE | WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(child)) << "a hidden parent hides its children";
    ShowWindow(parent, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(SetWindowLongW(child, GWL_STYLE, 0x46030000), LONG(WS_VISIBLE | WS_CHILD));
    EXPECT_EQ(GetWindowLongW(child, GWL_STYLE), 0x46030000);
    EXPECT_FALSE(IsWindowVisible(child));

    ShowWindow(parent, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(parent));
    ShowWindow(parent, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(parent));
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
    EXPECT_EQ(seen, (std::vector<HWND>{a, b, c}));
    wchar_t name[16];
    EXPECT_EQ(GetClassNameW(b, name, 16), 6);
    EXPECT_EQ(std::wstring(name), L"Static");
}

TEST_F(GeometryTest, FocusKeysAndMetrics) {
    HWND h = make(nullptr, 0, 0, 1, 1);
    SetFocus(h);
    EXPECT_EQ(GetFocus(), h);
    DestroyWindow(h);
    windows.clear();
    EXPECT_EQ(GetFocus(), nullptr) << "a destroyed window loses the focus";

    EXPECT_GE(GetAsyncKeyState(VK_MENU), 0);
    wt::setKeyDown(VK_MENU, true);
    EXPECT_LT(GetAsyncKeyState(VK_MENU), 0);
    wt::setSystemMetric(SM_CXFRAME, 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), 0);
}

TEST(GeometryMacros, SignedPointsOfAnLParam) {
    const LPARAM lp = MAKELPARAM(-5, 300);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 300);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}
