/*
 * Checks two emulated Win32 calls against what the tests expect. EnumWindows must report top-level
 * windows from this process and from a peer process, with this process's window listed before the
 * peer's. It must leave out child and message-only windows, stop when the callback returns FALSE,
 * and fail when no callback is given. IsWow64Process must report FALSE by default and report
 * whatever win32::testing::setWow64 sets until reset.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

#include "win32/testing.h"

namespace {

namespace wt = win32::testing;

// Collects the handles EnumWindows passes to listWindow; stopAfter is the count at which
// collecting stops.
struct Listed {
    std::vector<HWND> windows;
    size_t stopAfter = 0;  // 0: never stop
};

// Appends the handle and returns FALSE once the list reaches stopAfter, which ends the
// enumeration; with stopAfter 0 the size is never 0 after a push, so it never stops.
BOOL CALLBACK listWindow(HWND window, LPARAM param) {
    auto* listed = reinterpret_cast<Listed*>(param);
    listed->windows.push_back(window);
    return listed->windows.size() != listed->stopAfter;
}

bool has(const std::vector<HWND>& list, HWND window) {
    return std::find(list.begin(), list.end(), window) != list.end();
}

TEST(EnumWindows, TopLevelWindowsOfEveryProcessInCreationOrder) {
    HWND top =
        CreateWindowExW(0, L"STATIC", L"top", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD, 0, 0, 1, 1, top, nullptr,
                                 nullptr, nullptr);
    // HWND_MESSAGE as parent makes a message-only window, which the enumeration must not report.
    HWND messageOnly = CreateWindowExW(0, L"STATIC", L"link", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                       nullptr, nullptr);
    wt::PeerProcess peer;
    HWND peerTop = peer.createWindow(L"PeerFrame", L"peer", nullptr);

    Listed listed;
    EXPECT_TRUE(EnumWindows(listWindow, reinterpret_cast<LPARAM>(&listed)));
    EXPECT_TRUE(has(listed.windows, top));
    EXPECT_TRUE(has(listed.windows, peerTop));
    // Comparing iterators into the same vector checks order: the window created here comes before
    // the peer's.
    EXPECT_LT(std::find(listed.windows.begin(), listed.windows.end(), top),
              std::find(listed.windows.begin(), listed.windows.end(), peerTop));
    EXPECT_FALSE(has(listed.windows, child));
    EXPECT_FALSE(has(listed.windows, messageOnly));

    Listed first;
    first.stopAfter = 1;
    // The callback stops after one window, yet the test still expects a TRUE result.
    EXPECT_TRUE(EnumWindows(listWindow, reinterpret_cast<LPARAM>(&first)));
    EXPECT_EQ(first.windows.size(), 1u);
    EXPECT_FALSE(EnumWindows(nullptr, 0));

    // Destroying the parent also destroys its child window.
    DestroyWindow(top);
    DestroyWindow(messageOnly);
}

TEST(IsWow64Process, AnswersWhatTheTestSet) {
    BOOL wow64 = TRUE;
    EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
    wt::setWow64(true);
    EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_TRUE(wow64);
    // A null out-pointer is expected to fail.
    EXPECT_FALSE(IsWow64Process(GetCurrentProcess(), nullptr));
    wt::reset();
    EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
}

}  // namespace
