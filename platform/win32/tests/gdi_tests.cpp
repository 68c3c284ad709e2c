// Screen pictures through device contexts and DIB sections, and the local time.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// The pixels of `width` x `height` at (x, y) of the screen as a grab copies them, rows
// top-down or bottom-up as the section lies in memory; empty when the transfer fails.
std::vector<uint32_t> grab(int x, int y, int width, int height, bool topDown = true) {
    // Takes the screen context and selects a new 32-bit DIB section into a compatible memory
    // context. It then copies with BitBlt and reads the section's bits. Every object is released
    // again, so liveGdiObjects returns to 0.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, with the top row first in memory.
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(bitmap, nullptr);
    HGDIOBJ before = SelectObject(memory, bitmap);
    // A new memory context has no previous bitmap here, so null is selected back to deselect the
    // section.
    EXPECT_EQ(before, nullptr);
    std::vector<uint32_t> out;
    if (BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY | CAPTUREBLT)) {
        const auto* p = static_cast<const uint32_t*>(bits);
        // With 32 bits per pixel and BI_RGB, each pixel is one uint32_t, width * height of them.
        out.assign(p, p + width * height);
    }
    EXPECT_FALSE(DeleteObject(bitmap)) << "still selected";
    SelectObject(memory, before);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    return out;
}

TEST(ScreenPicture, CopiesTheDesktopAndBlackOutsideIt) {
    EXPECT_TRUE(grab(0, 0, 2, 2).empty()) << "no desktop yet";
    // 3 x 2 pixels at (100, 50).
    wt::setDesktop(RECT{100, 50, 103, 52}, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(grab(100, 50, 3, 2), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    // The grab at (101, 51) has a top row covering x 101..103 of desktop row 51, giving 5, 6 and
    // then 0 past the right edge. Its second row, y 52, lies below the desktop and is all 0.
    EXPECT_EQ(grab(101, 51, 3, 2), (std::vector<uint32_t>{5, 6, 0, 0, 0, 0}));
    // Bottom-up, the last screen row comes first in memory: 4, 5, 6, then 1, 2, 3.
    EXPECT_EQ(grab(100, 50, 3, 2, false), (std::vector<uint32_t>{4, 5, 6, 1, 2, 3}))
        << "bottom-up rows";
    EXPECT_EQ(wt::liveGdiObjects(), 0);
}

TEST(ScreenPicture, RefusesWhatIsNotAScreenGrab) {
    wt::setDesktop(RECT{0, 0, 2, 2}, {1, 2, 3, 4});
    HWND window =
        CreateWindowExW(0, L"STATIC", L"w", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    // Only the screen context is handed out; a window's context is refused.
    EXPECT_EQ(GetDC(window), nullptr);
    DestroyWindow(window);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    EXPECT_FALSE(BitBlt(memory, 0, 0, 1, 1, screen, 0, 0, SRCCOPY)) << "no bitmap selected";
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 0;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = &info;
    EXPECT_EQ(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // A failed section of zero width also clears the bits pointer, which pointed at info before
    // the call.
    EXPECT_EQ(bits, nullptr);
    EXPECT_FALSE(DeleteDC(screen)) << "the screen's context is released, not deleted";
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(wt::liveGdiObjects(), 0);
}

TEST(LocalTime, TheHostsUntilATestFixesIt) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
    EXPECT_GE(now.wMonth, 1);
    EXPECT_LE(now.wMonth, 12);
    // The fields go in SYSTEMTIME order (year, month, day of week, day, hour, minute, second,
    // milliseconds), so 14 is wDay and 5 is wSecond.
    wt::setLocalTime(SYSTEMTIME{2026, 12, 1, 14, 10, 3, 5, 250});
    SYSTEMTIME fixed{};
    GetLocalTime(&fixed);
    EXPECT_EQ(fixed.wYear, 2026);
    EXPECT_EQ(fixed.wDay, 14);
    EXPECT_EQ(fixed.wSecond, 5);
    EXPECT_EQ(fixed.wMilliseconds, 250);
}

}  // namespace
