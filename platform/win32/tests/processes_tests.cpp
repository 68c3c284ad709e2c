/*
 * Checks process creation, waiting, exit codes and termination for real child programs started
 * from a command line and for processes made through win32::testing, which stay running until
 * endFakeProcess ends them. start and closeBoth wrap CreateProcessW and the closing of both
 * handles it returns. startedProcesses lists starts with their command line, folder and id. The
 * tests turn setFakeProcesses on only around a single start. Later tests check that a process id
 * is forgotten once its process has ended and its last handle is closed, and how a command line
 * splits into arguments.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// Starts with no application name, so the program comes from the line itself. commandLine is taken
// by value because CreateProcessW needs a writable buffer. A failed start is reported through
// EXPECT, and the zeroed PROCESS_INFORMATION is returned.
PROCESS_INFORMATION start(std::wstring commandLine, const wchar_t* folder = nullptr) {
    PROCESS_INFORMATION pi{};
    STARTUPINFOW si{};
    si.cb = sizeof si;
    EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder, &si, &pi));
    return pi;
}

// Closes the two handles that a start returns.
void closeBoth(PROCESS_INFORMATION& pi) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST(Win32Processes, RealProcessExitCodeAndWait) {
    PROCESS_INFORMATION pi = start(L"/bin/sh -c \"exit 3\"");
    // The 10000 ms limit makes a hung child fail the test instead of blocking it.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    closeBoth(pi);
}

TEST(Win32Processes, WorkingFolderAndRecord) {
    // The child exits 0 only if its working folder is /tmp, so the exit code checks that the
    // folder argument was applied.
    PROCESS_INFORMATION pi = start(L"/bin/sh -c \"test $(pwd) = /tmp\"", L"/tmp");
    WaitForSingleObject(pi.hProcess, 10000);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    // Expects exactly one record, so the list must hold no starts from earlier tests.
    auto started = wt::startedProcesses();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].currentDirectory, "/tmp");
    EXPECT_EQ(started[0].processId, pi.dwProcessId);
    closeBoth(pi);
}

TEST(Win32Processes, TerminateAndTimeout) {
    PROCESS_INFORMATION pi = start(L"sleep 30");
    // A 20 ms wait on a 30 s sleep must time out, and the exit code reads STILL_ACTIVE while the
    // process runs.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    // The code passed to TerminateProcess becomes the exit code seen after the wait.
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 7));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 7u);
    closeBoth(pi);
}

TEST(Win32Processes, MissingProgramFails) {
    PROCESS_INFORMATION pi{};
    STARTUPINFOW si{};
    std::wstring cmd = L"C:\\nowhere\\missing.exe /x";
    EXPECT_FALSE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &si, &pi));
    // A program path that does not exist makes CreateProcessW itself fail with
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Win32Processes, FakeProcessesRunUntilEnded) {
    wt::setFakeProcesses(true);
    // The start is recorded with the command line exactly as passed, quotes and spaces included,
    // and the process keeps running until endFakeProcess.
    PROCESS_INFORMATION pi = start(L"cmd.exe /c \"C:\\a b\\jc.cmd\"");
    wt::setFakeProcesses(false);
    auto started = wt::startedProcesses();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].commandLine, "cmd.exe /c \"C:\\a b\\jc.cmd\"");
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10), WAIT_TIMEOUT);
    HANDLE opened = OpenProcess(SYNCHRONIZE, FALSE, pi.dwProcessId);
    ASSERT_NE(opened, nullptr);
    // Ending the process from another thread must also wake a wait on a handle from OpenProcess,
    // not only one on the handle from the start.
    std::thread ender([&] { wt::endFakeProcess(pi.dwProcessId, 5); });
    EXPECT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
    ender.join();
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 5u);
    CloseHandle(opened);
    closeBoth(pi);
}

// A process that has ended and whose last handle is closed is gone, as on Windows: its id
// opens nothing, and a long run that starts many keeps no record of them.
TEST(Win32Processes, AnEndedProcessIsForgottenWithItsLastHandle) {
    wt::setFakeProcesses(true);
    PROCESS_INFORMATION pi = start(L"tool.exe");
    wt::setFakeProcesses(false);
    HANDLE opened = OpenProcess(SYNCHRONIZE, FALSE, pi.dwProcessId);
    ASSERT_NE(opened, nullptr);
    closeBoth(pi);
    // The start's handles are closed but opened still holds the process, so ending it finds it and
    // returns true.
    EXPECT_TRUE(wt::endFakeProcess(pi.dwProcessId, 4)) << "one handle is still open";
    HANDLE again = OpenProcess(SYNCHRONIZE, FALSE, pi.dwProcessId);
    ASSERT_NE(again, nullptr) << "ended, but still held";
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(again, &code));
    EXPECT_EQ(code, 4u);
    CloseHandle(again);
    CloseHandle(opened);
    // Once the last handle closes after the end, the id opens nothing and ending it again returns
    // false.
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, pi.dwProcessId), nullptr);
    EXPECT_FALSE(wt::endFakeProcess(pi.dwProcessId, 0));

    // A process ended while no handle is held is forgotten at once.
    const DWORD neverHeld = wt::createFakeProcess();
    EXPECT_TRUE(wt::endFakeProcess(neverHeld, 0));
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, neverHeld), nullptr) << "ended without a handle";

    const DWORD running = wt::createFakeProcess();
    HANDLE held = OpenProcess(SYNCHRONIZE, FALSE, running);
    // Closing the only handle of a process that is still running keeps it, so it can be opened
    // again.
    CloseHandle(held);
    HANDLE stillThere = OpenProcess(SYNCHRONIZE, FALSE, running);
    EXPECT_NE(stillThere, nullptr) << "running, though no handle was left";
    wt::endFakeProcess(running, 0);
    CloseHandle(stillThere);

    PROCESS_INFORMATION child = start(L"/bin/true");
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
    closeBoth(child);
    // A real child that has been waited on and whose handles are closed can't be opened either.
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, child.dwProcessId), nullptr) << "a child, reaped";
}

TEST(Win32Processes, OpenProcessOfLiveAndUnknownPids) {
    HANDLE self = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    // The current process is still running, so a zero-time wait on it times out.
    EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_TIMEOUT);
    CloseHandle(self);
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0x3FFFFFFF), nullptr);
}

TEST(Win32Handles, WaitOnAnyAndInvalidHandles) {
    DWORD a = wt::createFakeProcess();
    DWORD b = wt::createFakeProcess();
    HANDLE h[2] = {OpenProcess(SYNCHRONIZE, FALSE, a), OpenProcess(SYNCHRONIZE, FALSE, b)};
    wt::endFakeProcess(b, 0);
    // Wait-any returns WAIT_OBJECT_0 plus the index of the ended handle, here 1 for b.
    EXPECT_EQ(WaitForMultipleObjects(2, h, FALSE, 1000), WAIT_OBJECT_0 + 1);
    // Wait-all times out while a is still running.
    EXPECT_EQ(WaitForMultipleObjects(2, h, TRUE, 10), WAIT_TIMEOUT);
    wt::endFakeProcess(a, 0);
    EXPECT_EQ(WaitForMultipleObjects(2, h, TRUE, 1000), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h[0]));
    // A second close of the same handle fails, and a wait on it returns WAIT_FAILED.
    EXPECT_FALSE(CloseHandle(h[0]));
    EXPECT_EQ(WaitForSingleObject(h[0], 0), WAIT_FAILED);
    CloseHandle(h[1]);
}

// Rows follow the runtime's quoting rules. Quotes group spaces, and backslashes are literal unless
// they precede a quote. 2n backslashes before a quote give n backslashes and the quote toggles
// quoting, a backslash-escaped quote is literal, an empty quoted pair gives an empty argument, and
// extra spaces are dropped.
TEST(Win32CommandLine, SplitsAsTheRuntimeDoes) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // clang-format off
    const Case cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" -k v", {"C:\\Program Files\\x.exe", "-k", "v"}},
        {"p \"a b\" c\\d", {"p", "a b", "c\\d"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p a\\\"b", {"p", "a\"b"}},
        {"p \"\"", {"p", ""}},
        {"  p   x  ", {"p", "x"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(wt::splitCommandLine(c.line), c.args);
    }
}

}  // namespace
