/*
 * Checks mappings backed by the paging file, named and unnamed. Views of one name share bytes at
 * distinct addresses, and a mapping lives while any handle or view remains. Bad files, handles,
 * sizes and offsets fail with their own last-error codes. isLive and mappedViewCount read the
 * state win32::testing keeps, so each test closes or unmaps what it opens.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "win32/testing.h"

namespace {

// A linear search of the live mapping names.
bool isLive(const std::string& name) {
    for (const std::string& n : win32::testing::liveFileMappings())
        if (n == name)
            return true;
    return false;
}

TEST(Win32FileMapping, ViewsOfOneNameShareBytesAtTheirOwnAddresses) {
    HANDLE writer = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, SEC_COMMIT | PAGE_READWRITE,
                                       0, 4000, "test_mapping_shared");
    ASSERT_NE(writer, nullptr);
    // A fresh name reports ERROR_SUCCESS; creating the same name again below reports
    // ERROR_ALREADY_EXISTS and reaches the same bytes.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE reader = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "test_mapping_shared");
    ASSERT_NE(reader, nullptr);
    auto* w = static_cast<char*>(MapViewOfFile(writer, FILE_MAP_ALL_ACCESS, 0, 0, 4000));
    // A size of 0 maps the whole 4000 bytes, so r[3999] is in range.
    auto* r = static_cast<char*>(MapViewOfFile(reader, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(w, r);
    EXPECT_EQ(r[3999], 0) << "a new mapping is zeroed";
    // "shared" with its terminator takes 7 bytes, 3990..3996, inside the 4000.
    std::strcpy(w + 3990, "shared");
    EXPECT_STREQ(r + 3990, "shared");

    HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4000,
                                      "test_mapping_shared");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    auto* a = static_cast<char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
    EXPECT_STREQ(a + 3990, "shared");

    EXPECT_EQ(win32::testing::mappedViewCount(), 3);
    for (void* v : {static_cast<void*>(w), static_cast<void*>(r), static_cast<void*>(a)})
        EXPECT_TRUE(UnmapViewOfFile(v));
    // A second unmap of the same address fails.
    EXPECT_FALSE(UnmapViewOfFile(w));
    EXPECT_EQ(win32::testing::mappedViewCount(), 0);
    CloseHandle(writer);
    CloseHandle(reader);
    CloseHandle(again);
    // With all three handles closed and every view unmapped, the name is gone.
    EXPECT_FALSE(isLive("test_mapping_shared"));
}

TEST(Win32FileMapping, AViewKeepsTheMappingAfterItsHandlesAreClosed) {
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64,
                                  "test_mapping_view_keeps");
    auto* v = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 64));
    ASSERT_NE(v, nullptr);
    // Closing the only handle leaves the name live, because the view still refers to the mapping.
    CloseHandle(h);
    EXPECT_TRUE(isLive("test_mapping_view_keeps"));
    HANDLE reopened = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "test_mapping_view_keeps");
    ASSERT_NE(reopened, nullptr);
    CloseHandle(reopened);
    UnmapViewOfFile(v);
    EXPECT_FALSE(isLive("test_mapping_view_keeps"));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "test_mapping_view_keeps"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Win32FileMapping, Failures) {
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "test_mapping_missing"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A null handle counts as a file handle here, not the INVALID_HANDLE_VALUE that selects the
    // paging file.
    EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READWRITE, 0, 64, "test_mapping_file"),
              nullptr)
        << "only the paging file";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MapViewOfFile(nullptr, FILE_MAP_ALL_ACCESS, 0, 0, 64), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, nullptr);
    ASSERT_NE(h, nullptr);
    // A 65-byte view runs one byte past the 64-byte mapping and is refused.
    EXPECT_EQ(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 65), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Offset 16 is not on the allocation granularity, so the view fails with
    // ERROR_MAPPED_ALIGNMENT.
    EXPECT_EQ(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 16, 8), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
    CloseHandle(h);
}

}  // namespace
