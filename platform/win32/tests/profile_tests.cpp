/*
 * Checks writes to INI files through WritePrivateProfileStringW, creation of folder chains through
 * SHCreateDirectoryExW, and the shell folder lookups. Also checks that win32::testing::reset
 * undoes changed shell folders and audio endpoint settings. The Win32Profile fixture gives each
 * test its own QTemporaryDir, with helpers that turn a name into a wide path inside it, read a
 * file back, or write one. Profile rows compare whole file bytes after one call, so they pin down
 * the CRLF line ends, the key=value form, and where new keys and sections go.
 */
#include <gtest/gtest.h>

#include <mmdeviceapi.h>
#include <shlobj.h>
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// Each test gets a fresh temporary folder, removed when the fixture is destroyed, so file names
// can repeat across tests.
class Win32Profile : public ::testing::Test {
protected:
    // Returns the wide path of name inside the folder, joined with forward slashes.
    std::wstring path(const char* name) const {
        return QDir(dir.path()).filePath(QString::fromUtf8(name)).toStdWString();
    }
    QByteArray content(const char* name) const {
        QFile file(QString::fromStdWString(path(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    void write(const char* name, const QByteArray& bytes) const {
        QFile file(QString::fromStdWString(path(name)));
        // A failed ASSERT here returns only from the helper, and the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

// One call on a file that held `before`, and what the file holds afterwards.
TEST_F(Win32Profile, WritesReplacesAndDeletesAsWindowsDoes) {
    struct Case {
        const char* name;
        QByteArray before;  // "<none>": no file
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        QByteArray after;
    };
    // clang-format off
    const Case cases[] = {
        {"new file", "<none>", L"s", L"k", L"v", "[s]\r\nk=v\r\n"},
        {"new section at the end", "[a]\r\nx=1\r\n", L"s", L"k", L"v", "[a]\r\nx=1\r\n[s]\r\nk=v\r\n"},
        {"key replaced, case ignored", "[S]\r\n K = old\r\n", L"s", L"k", L"new", "[S]\r\nk=new\r\n"},
        {"key added before blank lines", "[s]\r\na=1\r\n\r\n[t]\r\n", L"s", L"k", L"v", "[s]\r\na=1\r\nk=v\r\n\r\n[t]\r\n"},
        {"same key in another section kept", "[t]\r\nk=1\r\n[s]\r\n", L"s", L"k", L"2", "[t]\r\nk=1\r\n[s]\r\nk=2\r\n"},
        {"key deleted", "[s]\r\nk=1\r\nm=2\r\n", L"s", L"k", nullptr, "[s]\r\nm=2\r\n"},
        {"section deleted", "[a]\r\nx=1\r\n[s]\r\nk=1\r\n[b]\r\ny=2\r\n", L"s", nullptr, nullptr, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
        {"missing section deleted", "[a]\r\nx=1\r\n", L"s", nullptr, nullptr, "[a]\r\nx=1\r\n"},
        {"missing file not made by a delete", "<none>", L"s", nullptr, nullptr, "<none>"},
        {"UTF-8 and line feeds read", "[节]\nk=1\n", L"节", L"k", L"值", "[节]\r\nk=值\r\n"},
    };
    // clang-format on
    int n = 0;
    // In the replace row, key and section match case-insensitively. The spaces around the key are
    // dropped, the line is rewritten as k=new, and the header keeps its own case. A new key goes
    // after the section's last key, ahead of blank lines before the next section.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own file, f0.ini, f1.ini and so on, so no row sees another's result.
        const std::string name = "f" + std::to_string(n++) + ".ini";
        if (c.before != "<none>")
            write(name.c_str(), c.before);
        // Every row expects success, including a delete of a missing section or file.
        EXPECT_TRUE(
            WritePrivateProfileStringW(c.section, c.key, c.value, path(name.c_str()).c_str()));
        EXPECT_EQ(content(name.c_str()), c.after);
    }
}

TEST_F(Win32Profile, FailsWithoutTheFolderAndOnAFolder) {
    // A missing parent folder fails with ERROR_PATH_NOT_FOUND, so the write does not create
    // folders.
    const std::wstring missing = path("no/such/f.ini");
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"v", missing.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // path("") names the temporary folder itself, and writing to a folder fails with
    // ERROR_ACCESS_DENIED.
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"v", path("").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A null file name also fails; no error code is checked for it.
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"v", nullptr));
}

TEST_F(Win32Profile, BackslashesSeparateFolders) {
    std::wstring windowsForm = path("w.ini");
    // Turns the path into Windows form with backslashes. The write must still land in the same
    // folder.
    for (wchar_t& c : windowsForm)
        c = c == L'/' ? L'\\' : c;
    EXPECT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"v", windowsForm.c_str()));
    EXPECT_EQ(content("w.ini"), "[s]\r\nk=v\r\n");
}

TEST_F(Win32Profile, CreateDirectoryMakesEveryMissingParent) {
    struct Case {
        const char* name;
        std::wstring path;
        int result;
    };
    // A plain file that the "a file there" and "a file in the way" rows run into.
    write("file", "x");
    // clang-format off
    const Case cases[] = {
        {"two levels", path("a/b"), ERROR_SUCCESS},
        {"trailing separator", path("c/d/"), ERROR_SUCCESS},
        {"there already", path("a"), ERROR_ALREADY_EXISTS},
        {"a file there", path("file"), ERROR_FILE_EXISTS},
        {"a file in the way", path("file/e"), ERROR_PATH_NOT_FOUND},
        {"relative", L"rel/x", ERROR_BAD_PATHNAME},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Rows run in order: "there already" relies on "two levels" having made a.
        SCOPED_TRACE(c.name);
        // The call returns the error code itself. On failure the same code must also be the last
        // error; success rows don't check it.
        EXPECT_EQ(SHCreateDirectoryExW(nullptr, c.path.c_str(), nullptr), c.result);
        if (c.result != ERROR_SUCCESS) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.result));
        }
    }
    // Both chains exist afterwards, and the trailing separator did no harm.
    EXPECT_TRUE(QDir(dir.filePath("a/b")).exists());
    EXPECT_TRUE(QDir(dir.filePath("c/d")).exists());
}

// The default lies under the home folder. setShellFolder overrides one id, an unknown id gives
// E_INVALIDARG, and failShellFolders makes even a known id fail with E_FAIL.
TEST(Win32ShellFolders, AppDataFolderAsSetOrFailing) {
    wchar_t buffer[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer), S_OK);
    EXPECT_NE(std::wstring(buffer).find(L"/.lumo/AppData/Roaming"), std::wstring::npos)
        << "the default under the home folder";
    wt::setShellFolder(CSIDL_APPDATA, L"/tmp/roaming");
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer), S_OK);
    EXPECT_EQ(std::wstring(buffer), L"/tmp/roaming");
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0027, nullptr, SHGFP_TYPE_CURRENT, buffer), E_INVALIDARG)
        << "an unknown folder";
    wt::failShellFolders(true);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer),
              E_FAIL);
}

TEST(Win32ShellFolders, DocumentsThroughTheSpecialFolderCall) {
    wchar_t buffer[MAX_PATH] = {};
    // The special-folder call covers the same cases but returns a BOOL, which is FALSE both for an
    // unknown id and for forced failure.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_PERSONAL, FALSE));
    EXPECT_NE(std::wstring(buffer).find(L"/.lumo/Documents"), std::wstring::npos);
    wt::setShellFolder(CSIDL_PERSONAL, L"/home/lark/Documents");
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_PERSONAL, FALSE));
    EXPECT_EQ(std::wstring(buffer), L"/home/lark/Documents");
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buffer, 0x0027, FALSE));
    wt::failShellFolders(true);
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_PERSONAL, FALSE));
}

TEST(Win32Reset, RestoresShellFoldersAndTheAudioEndpoint) {
    wt::setShellFolder(CSIDL_APPDATA, L"/tmp/roaming");
    wt::failShellFolders(true);
    wt::setAudioVolume(0.1f);
    wt::setAudioMuted(true);
    // Makes creating the device enumerator fail. The CoCreateInstance below runs with that failure
    // in place, so the later successful create shows reset cleared it.
    wt::failAudioStep(wt::AudioStep::CreateEnumerator);
    void* enumerator = nullptr;
    CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                     &enumerator);

    // reset must undo everything set above: the folder override, the forced failures, volume, mute
    // and the recorded audio calls.
    wt::reset();

    wchar_t buffer[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer), S_OK);
    EXPECT_NE(std::wstring(buffer), L"/tmp/roaming");
    // 0.6 is the volume that reset restores.
    EXPECT_FLOAT_EQ(wt::audioVolume(), 0.6f);
    EXPECT_FALSE(wt::audioMuted());
    EXPECT_TRUE(wt::audioCalls().empty());
    ASSERT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL,
                               IID_IMMDeviceEnumerator, &enumerator),
              S_OK);
    // The enumerator from the successful create is released here.
    static_cast<IUnknown*>(enumerator)->Release();
}

}  // namespace
