/*
 * Checks message boxes, file calls, process starts and the one reset in the Win32 layer under
 * test. Message boxes are recorded in order and take queued answers first. Each file test gets a
 * fresh temporary folder reached through Windows-style paths, and real content is read straight
 * from disk for comparison. Process starts are recorded with their command line and folder. The
 * last test sets every control a test can touch, calls reset once, and then checks that each
 * control is back to its default.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// Only one answer is queued. The first box takes it, and later boxes fall back to the default for
// their buttons: IDNO for MB_YESNO and IDOK for MB_OK.
TEST(Win32MessageBoxes, RecordedAndAnsweredInOrder) {
    wt::queueMessageBoxAnswer(IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "first", "c", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "second", "c", MB_YESNO | MB_ICONINFORMATION), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "third", "c", MB_OK), IDOK);
    // Every box is recorded, whether or not it was answered from the queue, with its text, caption
    // and full type flags.
    auto shown = wt::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "second");
    EXPECT_EQ(shown[1].caption, "c");
    EXPECT_EQ(shown[1].type, MB_YESNO | MB_ICONINFORMATION);
}

// Fixture that makes a fresh folder for each test and removes it afterwards.
class Win32Files : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/win32files-XXXXXX";
        // mkdtemp rewrites the XXXXXX in pattern itself, so afterwards pattern holds the name of
        // the folder it made.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    // rm -rf runs through the shell and removes the folder together with whatever the test left in
    // it.
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    // Joined the Windows way: the stand-in takes either separator.
    std::string windowsPath(const std::string& name) const { return m_dir + "\\" + name; }
    // Reads with the host separator straight from disk, bypassing the Win32 calls, so checks see
    // the bytes that were really written.
    std::string content(const std::string& name) const {
        std::ifstream in(m_dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Opens for writing with share mode 0 unless one is given, CREATE_ALWAYS and the archive
    // attribute; the attribute checks expect that attribute back.
    HANDLE create(const std::string& name, DWORD share = 0) const {
        return CreateFileA(windowsPath(name).c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_ARCHIVE, nullptr);
    }
    std::string m_dir;
};

TEST_F(Win32Files, CreateAlwaysReplacesTheContent) {
    // The old content is longer than the new. Without truncation, writing "new" over it would
    // leave "newuch longer old content".
    std::ofstream(m_dir + "/f.txt") << "a much longer old content";
    HANDLE file = create("f.txt");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "new", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(content("f.txt"), "new");
    // The handle was closed above, so writing through it fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Win32Files, AttributesOfFilesFoldersAndMissingPaths) {
    CloseHandle(create("f.txt"));
    EXPECT_EQ(GetFileAttributesA(windowsPath("f.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    // The folder in its host form, with no separator added, still reads as a directory.
    EXPECT_EQ(GetFileAttributesA(m_dir.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(windowsPath("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The folder "no" does not exist, so no file can be created inside it.
    EXPECT_EQ(CreateFileA(windowsPath("no\\such").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          0, nullptr),
              INVALID_HANDLE_VALUE);
}

// A program is asked for by its Windows name; here it has none of ".exe".
TEST_F(Win32Files, WideAttributesFindAProgramByItsWindowsName) {
    CloseHandle(create("feedback"));
    const std::wstring dir(m_dir.begin(), m_dir.end());
    // The file on disk has no ".exe", yet asking with the suffix finds it, and asking without it
    // finds it too.
    EXPECT_EQ(GetFileAttributesW((dir + L"\\feedback.exe").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW((dir + L"\\feedback").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(dir.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // Neither other.exe nor other exists.
    EXPECT_EQ(GetFileAttributesW((dir + L"\\other.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Win32Files, ExtendedAttributesOfFilesAndFoldersAreRecorded) {
    HANDLE file = create("f.txt");
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
    CloseHandle(file);
    const std::wstring dir(m_dir.begin(), m_dir.end());
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW((dir + L"\\f.txt").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    // The size is the 3 bytes written; a file this small fits in the low half alone.
    EXPECT_EQ(data.nFileSizeLow, 3u);
    // Any write time more than about seven minutes past 1601 has a nonzero high half, so this
    // check only shows that a time was set.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    ASSERT_TRUE(GetFileAttributesExW(dir.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // This path uses a forward slash, and it still reaches the lookup.
    EXPECT_FALSE(GetFileAttributesExW((dir + L"/missing").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Each query is recorded in call order as the path string passed, with separators unchanged
    // and failing queries included.
    EXPECT_EQ(wt::fileAttributeQueries(),
              (std::vector<std::string>{m_dir + "\\f.txt", m_dir, m_dir + "/missing"}));
}

TEST_F(Win32Files, MoveFailsOnAnExistingTargetAndOnAHeldFile) {
    CloseHandle(create("a"));
    CloseHandle(create("b"));
    // MoveFileA does not replace an existing target; the move fails with ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(MoveFileA(windowsPath("a").c_str(), windowsPath("b").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(MoveFileA(windowsPath("missing").c_str(), windowsPath("c").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // An open handle that shares only reading blocks the move with a sharing violation.
    HANDLE held = CreateFileA(windowsPath("a").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileA(windowsPath("a").c_str(), windowsPath("c").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(held);
    // Sharing delete allows the rename while this handle is still open.
    HANDLE shared = CreateFileA(windowsPath("a").c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(MoveFileA(windowsPath("a").c_str(), windowsPath("c").c_str()));
    CloseHandle(shared);
    // After the move only the new name exists.
    EXPECT_EQ(GetFileAttributesA(windowsPath("a").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(windowsPath("c").c_str()), FILE_ATTRIBUTE_ARCHIVE);
}

TEST(Win32ProcessesAnsi, StartsLikeTheWideCall) {
    // The command line is kept in a writable string because CreateProcessA takes a non-const
    // buffer.
    std::string commandLine = "/bin/sh -c \"exit 4\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    // Handles are inherited (TRUE) and the working folder is /tmp; the shell exits with code 4.
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               "/tmp", &si, &pi));
    // The test allows up to 10 seconds for the child to end before reading its exit code.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 4u);
    auto started = wt::startedProcesses();
    ASSERT_EQ(started.size(), 1u);
    // The record keeps the command line exactly as passed, including its quotes.
    EXPECT_EQ(started[0].commandLine, commandLine);
    EXPECT_EQ(started[0].currentDirectory, "/tmp");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// Closes both handles that CreateProcess returned, the thread handle first.
void closeBoth(const PROCESS_INFORMATION& pi) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// Everything a test can set is undone by the one reset, which the test programs' main runs
// after every test.
TEST(Win32Reset, RestoresEveryControl) {
    HMODULE self = GetModuleHandleW(nullptr);
    const std::wstring realLine = GetCommandLineW();
    // The module file name is overridden here; after reset, GetModuleFileNameA must give the real
    // one again.
    wt::overrideModuleFileName(self, "C:\\x\\y.exe");
    wt::hideExport("GetModuleHandleExW", true);
    wt::addModuleAlias("lumo.exe", self);
    wt::setCommandLine(L"lumo.exe -myuid 5");
    wt::setProcessCreationTime(133000000000000000ull);
    wt::failProcessTimes(true);
    // SetProcessDpiAwareness is reached by name through the scaling module. The awareness 2 set
    // here must read back as -1 after reset.
    auto setAwareness = reinterpret_cast<long (*)(int)>(reinterpret_cast<void (*)()>(GetProcAddress(
        LoadLibraryW(L"api-ms-win-shcore-scaling-l1-1-1.dll"), "SetProcessDpiAwareness")));
    ASSERT_NE(setAwareness, nullptr);
    setAwareness(2);
    wt::setRegistryString(HKEY_CURRENT_USER, "Software\\Lumo", "Name", "x");
    wt::queueMessageBoxAnswer(IDYES);
    MessageBoxA(nullptr, "shown", "c", MB_OK);
    // With fake processes on, the CreateProcessW below makes a fake process, and the start hook
    // counts it once.
    wt::setFakeProcesses(true);
    int hooked = 0;
    wt::setProcessStartHook([&](const wt::StartedProcess&) { ++hooked; });
    STARTUPINFOW si{};
    PROCESS_INFORMATION pi{};
    std::wstring fake = L"fake.exe";
    ASSERT_TRUE(CreateProcessW(nullptr, fake.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    wt::setKeyDown(VK_MENU, true);
    wt::setSystemMetric(SM_CXSCREEN, 1920);
    wt::setWindowsVersion(6, 1);
    HWND w = CreateWindowExW(0, L"STATIC", L"w", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetWindowPos(w, nullptr, 1, 1, 2, 2, 0);
    // 0x1234 was never created as a window. After reset, setting its owner again returns 0, which
    // shows that no owner was kept.
    SetWindowLongW(reinterpret_cast<HWND>(0x1234), GWL_HWNDPARENT, 7);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    GetFileAttributesExW(L"/", GetFileExInfoStandard, &attributes);
    SetFocus(w);
    wt::setCursorPos(5, 6);
    wt::setMonitors({});
    SetForegroundWindow(w);
    HWND under = CreateWindowExW(0, L"STATIC", L"u", WS_VISIBLE, 500, 500, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND over = CreateWindowExW(0, L"STATIC", L"o", WS_VISIBLE, 500, 500, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    // Before reset, this order puts under above the newer window; after reset, the newest window
    // is on top again.
    wt::setStackingOrder({under});
    ChangeWindowMessageFilter(WM_COPYDATA, MSGFLT_ADD);
    // This sets a fake current process id; after reset GetCurrentProcessId is getpid again.
    wt::setThreadProcessId(0x40001234);
    wt::setTotalPhysicalMemory(1024);
    wt::setMemoryStatusFails(true);
    // With no desktop set after reset, BitBlt from the screen fails.
    wt::setDesktop(RECT{0, 0, 1, 1}, {7});
    wt::setLocalTime(SYSTEMTIME{2001, 1, 1, 1, 0, 0, 0, 0});

    // Every check below depends on this single call.
    wt::reset();

    char path[MAX_PATH] = {};
    GetModuleFileNameA(self, path, sizeof path);
    EXPECT_EQ(std::string(path).find("C:\\x"), std::string::npos);
    EXPECT_NE(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetModuleHandleExW"), nullptr);
    EXPECT_EQ(GetModuleHandleA("lumo.exe"), nullptr);
    EXPECT_EQ(std::wstring(GetCommandLineW()), realLine);
    FILETIME created{};
    EXPECT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, nullptr, nullptr, nullptr));
    EXPECT_NE((uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime,
              133000000000000000ull);
    EXPECT_EQ(wt::processDpiAwareness(), -1);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"Software\\Lumo", &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(wt::shownMessageBoxes().empty());
    EXPECT_EQ(MessageBoxA(nullptr, "after", "c", MB_YESNO), IDNO) << "no answer left queued";
    EXPECT_TRUE(wt::startedProcesses().empty());
    // Reset clears records and controls but not the fake processes themselves, so this pid can
    // still be ended.
    EXPECT_TRUE(wt::endFakeProcess(pi.dwProcessId, 0)) << "a known process stays known";
    closeBoth(pi);
    std::wstring real = L"/bin/true";
    ASSERT_TRUE(CreateProcessW(nullptr, real.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    // The test takes an id below 0x40000000 as belonging to a real child.
    EXPECT_LT(pi.dwProcessId, 0x40000000u) << "a real process again";
    EXPECT_EQ(hooked, 1) << "the hook is gone";
    // The test waits for /bin/true to end before closing its handles.
    WaitForSingleObject(pi.hProcess, 10000);
    closeBoth(pi);
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    EXPECT_TRUE(GlobalMemoryStatusEx(&memory));
    // The default total after reset is 8 GiB, which is 8 shifted left by 30.
    EXPECT_EQ(memory.ullTotalPhys, 8ull << 30);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0);
    // GetVersion keeps the major number in the low byte and the minor number in the next byte, so
    // 0x000A is 10.0, where 6.1 had been set.
    EXPECT_EQ(GetVersion(), 0x000Au);
    EXPECT_TRUE(wt::windowPosCalls().empty());
    EXPECT_TRUE(wt::ownerChanges().empty());
    EXPECT_EQ(SetWindowLongW(reinterpret_cast<HWND>(0x1234), GWL_HWNDPARENT, 0), 0)
        << "no owner kept";
    EXPECT_TRUE(wt::fileAttributeQueries().empty());
    EXPECT_EQ(GetFocus(), nullptr);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 0);
    // setMonitors({}) had removed every monitor; after reset the cursor at 0,0 lies on the one
    // default monitor.
    EXPECT_NE(MonitorFromPoint(cursor, MONITOR_DEFAULTTONULL), nullptr) << "the one monitor again";
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{505, 505}), over) << "the newest on top again";
    EXPECT_TRUE(wt::messageFilterCalls().empty());
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    HDC screen = GetDC(nullptr);
    HDC context = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(context, bitmap);
    EXPECT_FALSE(BitBlt(context, 0, 0, 1, 1, screen, 0, 0, SRCCOPY)) << "no desktop";
    SelectObject(context, nullptr);
    DeleteObject(bitmap);
    DeleteDC(context);
    ReleaseDC(nullptr, screen);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The local time set before reset was in 2001, and the host's clock gives a later year.
    EXPECT_GT(now.wYear, 2001) << "the host's clock again";
    DestroyWindow(w);
    DestroyWindow(under);
    DestroyWindow(over);
}

}  // namespace
