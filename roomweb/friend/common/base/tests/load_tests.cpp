// Loads roomweb the way the client does, in a program that registers no names itself.
#include <gtest/gtest.h>

#include <windows.h>

#include "kzbase/testing.h"

namespace {

TEST(LibraryLoad, RegistersEveryPropertyNameOnce) {
    int before = kzbase::testing::insertNameIdCalls();
    HMODULE roomweb = LoadLibraryW(L"roomweb.dll");
    ASSERT_TRUE(roomweb);
    EXPECT_EQ(kzbase::testing::insertNameIdCalls() - before, 63)
        << "62 names, one of them under two constants";
    EXPECT_TRUE(FreeLibrary(roomweb));
}

}  // namespace
