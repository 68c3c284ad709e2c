/*
 * Exercises the library-loading and folder hooks of the utility library on Windows. loadLibraryEx
 * records every load with its name and flags, whether or not it succeeds. substituteLibrary makes
 * later loads of a name, matched without regard to case, either fail as a missing module (empty
 * path) or load another module instead, such as the SQLite shim, which records the statements it
 * passes on. kzutility::testing::reset empties these records, drops the substitutions and restores
 * the folders.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "kzutility/appdatapath.h"
#include "kzutility/system.h"
#include "kzutility/testing.h"
#include "kzutility/ufile.h"

namespace kt = kzutility::testing;

namespace {

using OpenFn = int (*)(const char*, void**);
using ExecFn = int (*)(void*, const char*, void*, void*, char**);
using CloseFn = int (*)(void*);

// Looks up an exported function by name and casts it to the signature F; the result is null when
// the module does not export that name, as GetProcAddress answers.
template <typename F>
F entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(KzutilityLibraries, LoadsRecordsAndSubstitutes) {
    // The flags value is recorded exactly as passed, as the load record checks below.
    HMODULE sqlite = kzutility::system::loadLibraryEx(L"sqlite3.DLL", 0x1000);
    ASSERT_NE(sqlite, nullptr) << "the system's SQLite";
    EXPECT_NE(GetProcAddress(sqlite, "sqlite3_open"), nullptr);
    FreeLibrary(sqlite);

    // The substitute is registered with different letter case from the later load, so names are
    // matched without regard to case; an empty path makes the load fail as a missing module.
    kt::substituteLibrary(L"SQLITE3.dll", L"");
    EXPECT_EQ(kzutility::system::loadLibraryEx(L"sqlite3.DLL", 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // Both loads are recorded in call order, the failed one included.
    const auto loads = kt::libraryLoads();
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].name, L"sqlite3.DLL");
    EXPECT_EQ(loads[0].flags, 0x1000u);
    EXPECT_EQ(loads[1].flags, 0u);
}

TEST(KzutilityLibraries, ShimRecordsStatementsAndPassesThemOn) {
    kt::substituteLibrary(L"sqlite3.DLL", kt::kSqliteShim);
    HMODULE shim = kzutility::system::loadLibraryEx(L"sqlite3.DLL", 0);
    ASSERT_NE(shim, nullptr);
    QTemporaryDir dir;
    void* db = nullptr;
    // The shim's exports take the SQLite signatures. Only sqlite3_exec is recorded, not open or
    // close, and the database file really appears, so the calls reach the real library.
    ASSERT_EQ(entry<OpenFn>(shim, "sqlite3_open")(qPrintable(dir.filePath("t.db")), &db), 0);
    EXPECT_EQ(
        entry<ExecFn>(shim, "sqlite3_exec")(db, "CREATE TABLE t(a);", nullptr, nullptr, nullptr),
        0);
    EXPECT_EQ(entry<CloseFn>(shim, "sqlite3_close")(db), 0);
    FreeLibrary(shim);
    const auto calls = kt::sqlCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "sqlite3_exec");
    EXPECT_EQ(calls[0].sql, "CREATE TABLE t(a);");
    EXPECT_TRUE(QFile::exists(dir.filePath("t.db")));
}

TEST(KzutilityFiles, CreateAllDirectoryMakesEveryParent) {
    QTemporaryDir dir;
    // A trailing slash is accepted and every missing parent is made; a folder that already exists
    // counts as success, while a relative path fails.
    EXPECT_TRUE(kzutility::ufile::CreateAllDirectory(dir.filePath("a/b/c/").toStdWString()));
    EXPECT_TRUE(QDir(dir.filePath("a/b/c")).exists());
    EXPECT_TRUE(kzutility::ufile::CreateAllDirectory(dir.filePath("a/b").toStdWString()))
        << "there already";
    EXPECT_FALSE(kzutility::ufile::CreateAllDirectory(L"relative/x"));
}

TEST(KzutilityReset, RestoresLibrariesAndFolders) {
    kt::substituteLibrary(L"sqlite3.DLL", L"");
    // A call recorded by hand is cleared by reset just like one made through the shim.
    kt::recordSqlCall("sqlite3_exec", "x");
    kt::setCachePath(L"/tmp/cache");
    kzutility::system::loadLibraryEx(L"sqlite3.DLL", 0);

    kt::reset();

    EXPECT_TRUE(kt::libraryLoads().empty());
    EXPECT_TRUE(kt::sqlCalls().empty());
    EXPECT_NE(AppDataPath::GetCachePath(), L"/tmp/cache");
    // The empty substitute registered above no longer applies, so the real library loads again.
    HMODULE sqlite = kzutility::system::loadLibraryEx(L"sqlite3.DLL", 0);
    EXPECT_NE(sqlite, nullptr) << "no longer missing";
    FreeLibrary(sqlite);
}

}  // namespace
