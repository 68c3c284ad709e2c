#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

TEST(Win32MessageBoxes, RecordedAndAnsweredInOrder) {
    wt::clearMessageBoxes();
    wt::queueMessageBoxAnswer(IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "first", "c", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "second", "c", MB_YESNO | MB_ICONINFORMATION), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "third", "c", MB_OK), IDOK);
    auto shown = wt::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "second");
    EXPECT_EQ(shown[1].caption, "c");
    EXPECT_EQ(shown[1].type, MB_YESNO | MB_ICONINFORMATION);
    wt::clearMessageBoxes();
    EXPECT_TRUE(wt::shownMessageBoxes().empty());
}

class Win32Files : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/win32files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    // Joined the Windows way: the stand-in takes either separator.
    std::string windowsPath(const std::string& name) const { return m_dir + "\\" + name; }
    std::string content(const std::string& name) const {
        std::ifstream in(m_dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    HANDLE create(const std::string& name, DWORD share = 0) const {
        return CreateFileA(windowsPath(name).c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_ARCHIVE, nullptr);
    }
    std::string m_dir;
};

TEST_F(Win32Files, CreateAlwaysReplacesTheContent) {
    std::ofstream(m_dir + "/f.txt") << "a much longer old content";
    HANDLE file = create("f.txt");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "new", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(content("f.txt"), "new");
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Win32Files, AttributesOfFilesFoldersAndMissingPaths) {
    CloseHandle(create("f.txt"));
    EXPECT_EQ(GetFileAttributesA(windowsPath("f.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesA(m_dir.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(windowsPath("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CreateFileA(windowsPath("no\\such").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          0, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST_F(Win32Files, MoveFailsOnAnExistingTargetAndOnAHeldFile) {
    CloseHandle(create("a"));
    CloseHandle(create("b"));
    EXPECT_FALSE(MoveFileA(windowsPath("a").c_str(), windowsPath("b").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(MoveFileA(windowsPath("missing").c_str(), windowsPath("c").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    HANDLE held = CreateFileA(windowsPath("a").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileA(windowsPath("a").c_str(), windowsPath("c").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(held);
    HANDLE shared = CreateFileA(windowsPath("a").c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(MoveFileA(windowsPath("a").c_str(), windowsPath("c").c_str()));
    CloseHandle(shared);
    EXPECT_EQ(GetFileAttributesA(windowsPath("a").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(windowsPath("c").c_str()), FILE_ATTRIBUTE_ARCHIVE);
}

TEST(Win32ProcessesAnsi, StartsLikeTheWideCall) {
    wt::clearStartedProcesses();
    std::string commandLine = "/bin/sh -c \"exit 4\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               "/tmp", &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 4u);
    auto started = wt::startedProcesses();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].commandLine, commandLine);
    EXPECT_EQ(started[0].currentDirectory, "/tmp");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace
