/*
 * Checks environment variables read through the wide Windows calls, including the size-needed
 * result for short buffers and values set through the C library. Also checks that the last error
 * is kept per thread.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

TEST(Win32Environment, ReadsLikeWindows) {
    SetEnvironmentVariableW(L"WIN32_TEST_VAR", L"value");
    wchar_t buf[16];
    EXPECT_EQ(GetEnvironmentVariableW(L"WIN32_TEST_VAR", buf, 16), 5u);
    EXPECT_EQ(std::wstring(buf), L"value");
    wchar_t small[3] = {L'x', L'y', 0};
    // When the buffer is too small, the result also counts the terminator: 5 characters plus 1
    // gives 6, and nothing is written.
    EXPECT_EQ(GetEnvironmentVariableW(L"WIN32_TEST_VAR", small, 3), 6u) << "size needed";
    EXPECT_EQ(std::wstring(small), L"xy") << "buffer untouched";
    SetEnvironmentVariableW(L"WIN32_TEST_VAR", nullptr);
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(L"WIN32_TEST_VAR", buf, 16), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(Win32Environment, NonAsciiValues) {
    setenv("WIN32_TEST_UTF8", "C:\\\xe4\xb8\xad", 1);
    wchar_t buf[16];
    // The three ASCII characters and the one multibyte UTF-8 character give 4 wide characters.
    EXPECT_EQ(GetEnvironmentVariableW(L"WIN32_TEST_UTF8", buf, 16), 4u);
    EXPECT_EQ(std::wstring(buf), L"C:\\\u4e2d");
    unsetenv("WIN32_TEST_UTF8");
}

TEST(Win32Process, LastErrorIsPerThread) {
    SetLastError(42);
    DWORD other = 0;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 42u);
}

}  // namespace
