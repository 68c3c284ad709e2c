/*
 * Checks registry reads against keys and values set through win32::testing: case-insensitive
 * opening of nested keys under a root, value type and size reports including short buffers,
 * closing handles, and deleting a key along with its subkeys. Each root holds a separate tree.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

using Win32Registry = ::testing::Test;

TEST_F(Win32Registry, OpensExistingKeysIgnoringCase) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"Software\\Vendor", &key), ERROR_FILE_NOT_FOUND);
    // Setting a value creates every key on its path, so the parent key opens afterwards.
    wt::setRegistryString(HKEY_CURRENT_USER, "Software\\Vendor\\App", "Name", "v");
    ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"software\\VENDOR", &key), ERROR_SUCCESS);
    HKEY child = nullptr;
    ASSERT_EQ(RegOpenKeyW(key, L"app", &child), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(child, L"NAME", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    // Closing a key that is already closed returns ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Another root is another tree.
    EXPECT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, L"Software\\Vendor", &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32Registry, QueryReportsTypeSizeAndShortBuffers) {
    wt::setRegistryString(HKEY_CURRENT_USER, "K", "V", "abc");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"K", &key), ERROR_SUCCESS);
    // The size in bytes includes the terminator: "abc" is 3 characters plus 1, giving 4 wide
    // characters.
    const DWORD needed = 4 * sizeof(WCHAR);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"V", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, needed);

    WCHAR text[8] = {L'#', L'#', L'#', L'#', L'#', 0};
    // One byte short gives ERROR_MORE_DATA, reports the needed size, and leaves the buffer
    // untouched.
    size = needed - 1;
    EXPECT_EQ(RegQueryValueExW(key, L"V", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(std::wstring(text), L"#####");
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, L"V", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), L"abc");
    EXPECT_EQ(size, needed);

    // The value name is matched case-insensitively when deleting, so "v" removes "V".
    wt::deleteRegistryValue(HKEY_CURRENT_USER, "K", "v");
    EXPECT_EQ(RegQueryValueExW(key, L"V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Win32Registry, DeletingAKeyTakesItsSubKeys) {
    wt::setRegistryString(HKEY_CURRENT_USER, "A\\B\\C", "V", "1");
    wt::setRegistryString(HKEY_CURRENT_USER, "A\\BB", "V", "1");
    // Deleting a\b, matched case-insensitively, removes A\B and its subkey C. The sibling A\BB,
    // whose name only starts the same, stays.
    wt::deleteRegistryKey(HKEY_CURRENT_USER, "a\\b");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"A\\B\\C", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"A\\B", &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"A\\BB", &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace
