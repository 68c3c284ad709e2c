/*
 * Checks how module calls behave: Windows library names mapped to platform shared-object names,
 * lookups of system modules and their exports, handles found from a code address or for the
 * program itself, copying a file name into a short buffer, and loading and freeing a library by
 * its Windows name. Some tests use win32::testing hooks to override a module's file name or to
 * hide an export. HiddenExportIsNotFound shows the export again before it ends.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "win32/testing.h"

namespace {

// Each row pairs a Windows name with the expected platform name. A .dll suffix is dropped in
// either case, the lib prefix and .so suffix are added, any folder part is dropped, and a name
// already in platform form is kept.
TEST(Win32Module, PlatformLibraryNames) {
    struct Case {
        const char* windows;
        const char* platform;
    };
    // clang-format off
    const Case cases[] = {
        {"lumoquarn2.dll", "liblumoquarn2.so"},
        {"sqlite3.DLL", "libsqlite3.so"},
        {"roomweb", "libroomweb.so"},
        {"C:\\x\\crashreport.dll", "libcrashreport.so"},
        {"libfoo.so.1", "libfoo.so.1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(win32::testing::platformLibraryName(c.windows), c.platform);
    }
}

TEST(Win32Module, SystemLibrariesAreTheStandIn) {
    HMODULE kernel = GetModuleHandleW(L"Kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    // Different system library names, with or without the .dll suffix, resolve to one handle.
    EXPECT_EQ(kernel, GetModuleHandleA("user32"));
    EXPECT_EQ(kernel, win32::testing::moduleOf(reinterpret_cast<const void*>(&GetModuleHandleW)));
    EXPECT_NE(GetProcAddress(kernel, "GetModuleHandleExW"), nullptr);
    EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr);
    // A failed export lookup sets the thread's last error, so this check must come right after the
    // lookup.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

TEST(Win32Module, HandleFromAddressAndFileName) {
    static char anchor;
    HMODULE self = nullptr;
    // FROM_ADDRESS finds the module that holds a static in this test. UNCHANGED_REFCOUNT means no
    // FreeLibrary is owed for the handle.
    ASSERT_TRUE(GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&anchor), &self));
    EXPECT_EQ(self, GetModuleHandleW(nullptr)) << "the test program itself";
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(self, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_TRUE(std::string(path).find("win32_tests") != std::string::npos) << path;
    wchar_t wide[MAX_PATH];
    // For the same module, the wide form must report the same count n as the narrow one.
    EXPECT_EQ(GetModuleFileNameW(self, wide, MAX_PATH), n);
}

TEST(Win32Module, FileNameTruncatesToTheBuffer) {
    HMODULE self = GetModuleHandleW(nullptr);
    win32::testing::overrideModuleFileName(self, "C:\\a\\b\\c.dll");
    char small[5];
    // The overridden path has 12 characters. A 5-char buffer gets the first 4 plus a terminator,
    // the result is the buffer size 5, and the last error reports the shortfall.
    EXPECT_EQ(GetModuleFileNameA(self, small, sizeof small), 5u);
    EXPECT_STREQ(small, "C:\\a");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Win32Module, HiddenExportIsNotFound) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    win32::testing::hideExport("GetModuleHandleExW", true);
    EXPECT_EQ(GetProcAddress(kernel, "GetModuleHandleExW"), nullptr);
    win32::testing::hideExport("GetModuleHandleExW", false);
    EXPECT_NE(GetProcAddress(kernel, "GetModuleHandleExW"), nullptr);
}

TEST(Win32Module, LoadLibraryByWindowsNameAndFree) {
    EXPECT_EQ(LoadLibraryW(L"no_such_library.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // The base library sits beside the test program, under its platform name.
    HMODULE kz = LoadLibraryW(L"kzbase.dll");
    ASSERT_NE(kz, nullptr);
    // GetModuleHandleW finds the loaded library by a name that differs only in case.
    EXPECT_EQ(kz, GetModuleHandleW(L"KZBASE.DLL"));
    // The export is looked up by its exact symbol string.
    EXPECT_NE(GetProcAddress(kz, "_Z8FlushLogv"), nullptr);
    EXPECT_TRUE(FreeLibrary(kz));
}

}  // namespace
