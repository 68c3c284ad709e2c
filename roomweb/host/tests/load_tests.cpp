// Loading by name, in a program that links neither roomweb nor the client library.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "kzbase/testing.h"
#include "roomweb/host/comroot.h"
#include "win32/testing.h"

namespace {

// Text before the last '/' of a module's file name; a null module names the running program.
std::string folderOf(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, sizeof path);
    std::string text(path);
    return text.substr(0, text.find_last_of('/'));
}

// Registrations are counted as a difference across the load, so earlier calls in this program
// don't count.
TEST(LibraryLoad, RoomwebRegistersEveryPropertyNameOnce) {
    int before = kzbase::testing::insertNameIdCalls();
    HMODULE roomweb = LoadLibraryW(L"roomweb.dll");
    ASSERT_TRUE(roomweb);
    EXPECT_EQ(kzbase::testing::insertNameIdCalls() - before, 63)
        << "62 names, one of them under two constants";
    EXPECT_TRUE(FreeLibrary(roomweb));
}

// The client library must be absent first, so the later handle proves ComRootHolder::get loaded
// it, from the program's own folder.
TEST(LibraryLoad, RootHolderLoadsTheClientLibraryFromTheProgramsFolder) {
    ASSERT_EQ(GetModuleHandleW(L"lumoquarn2.dll"), nullptr);
    comptr<IKZComRoot> root = ComRootHolder::get();
    EXPECT_TRUE(root);
    HMODULE client = GetModuleHandleW(L"lumoquarn2.dll");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(folderOf(client), folderOf(nullptr));
    root.reset();
    ComRootHolder::release();
}

}  // namespace
