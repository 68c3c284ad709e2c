/*
 * Checks mutexes, critical sections and several process and memory queries. Named mutexes are
 * shared by name between creates and opens, owned per thread, recursive for their owner, and gone
 * with their last handle; win32::testing can mark one abandoned. Other tests set or fail the
 * command line, process creation time, module aliases and physical memory total through
 * win32::testing, then read them back through the Windows calls.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "win32/testing.h"

namespace {

TEST(Win32Mutex, NamedMutexIsSharedAndOwnedByThread) {
    HANDLE a = CreateMutexA(nullptr, FALSE, "test_mutex_shared");
    ASSERT_NE(a, nullptr);
    // The first create of a name reports ERROR_SUCCESS, and the second, made with the other string
    // width, reports ERROR_ALREADY_EXISTS, so both handles name one mutex.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateMutexW(nullptr, FALSE, L"test_mutex_shared");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    // Both handles name one mutex, so this second wait makes this thread's hold count 2.
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0) << "recursive for the owner";
    DWORD other = 0;
    // Another thread can't take the mutex while it is held and times out after 20 ms.
    std::thread([&] { other = WaitForSingleObject(b, 20); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(a));
    EXPECT_TRUE(ReleaseMutex(b));
    // Two waits were matched by two releases, so a third release fails because the thread no
    // longer owns the mutex.
    EXPECT_FALSE(ReleaseMutex(a));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    std::thread([&] {
        // Once the mutex is fully released, another thread can acquire it; that thread releases it
        // before ending.
        other = WaitForSingleObject(b, 1000);
        ReleaseMutex(b);
    }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Win32Mutex, OpenFindsOnlyLiveNamedMutexes) {
    // Opening never creates, so a name with no live mutex gives null.
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"test_mutex_missing"), nullptr);
    HANDLE a = CreateMutexA(nullptr, FALSE, "test_mutex_open");
    HANDLE b = OpenMutexW(SYNCHRONIZE, FALSE, L"test_mutex_open");
    EXPECT_NE(b, nullptr);
    CloseHandle(a);
    CloseHandle(b);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"test_mutex_open"), nullptr)
        << "gone with its last handle";
}

TEST(Win32Mutex, AbandonedMutexIsAcquiredOnceWithTheAbandonedResult) {
    HANDLE m = CreateMutexA(nullptr, FALSE, "test_mutex_abandoned");
    std::thread([&] { WaitForSingleObject(m, 0); }).join();  // owner gone without release
    // A thread that ends while holding the mutex doesn't free it on its own here; other waiters
    // time out until abandonMutex is called.
    EXPECT_EQ(WaitForSingleObject(m, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(win32::testing::abandonMutex("test_mutex_abandoned"));
    // The next wait acquires it but returns WAIT_ABANDONED once. The caller then owns it and must
    // release it, after which waits return WAIT_OBJECT_0 again.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    ReleaseMutex(m);
    CloseHandle(m);
}

TEST(Win32Mutex, OnlyOneOfManyWaitersHoldsIt) {
    // An unnamed mutex can be reached only through its handle.
    HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
                // inside counts threads between wait and release, and most keeps the highest count
                // seen. Over 4 threads of 50 rounds each, the expected highest count is 1.
                int now = ++inside;
                most = std::max(most.load(), now);
                --inside;
                ReleaseMutex(m);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(most.load(), 1);
    CloseHandle(m);
}

TEST(Win32Process, CommandLineAndCreationTime) {
    win32::testing::setCommandLine(L"lumo.exe --osr=true -myuid 5");
    EXPECT_EQ(std::wstring(GetCommandLineW()), L"lumo.exe --osr=true -myuid 5");
    // An empty string drops the override, so the real command line, which holds the test program's
    // name, comes back.
    win32::testing::setCommandLine(L"");
    EXPECT_NE(std::wstring(GetCommandLineW()).find(L"win32_tests"), std::wstring::npos);

    FILETIME created{};
    // The value set comes back unchanged, split across the two halves of FILETIME.
    win32::testing::setProcessCreationTime(133000000000000000ull);
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, nullptr, nullptr, nullptr));
    EXPECT_EQ((uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime,
              133000000000000000ull);
    // Zero drops the override, so the real creation time is reported.
    win32::testing::setProcessCreationTime(0);
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, nullptr, nullptr, nullptr));
    // Converts from 100 ns units to milliseconds and subtracts the milliseconds between the
    // FILETIME and Unix epochs, so the result compares with time(nullptr) in milliseconds.
    const uint64_t ms = ((uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime) / 10000 -
                        11644473600000ull;
    EXPECT_NEAR(double(ms), double(time(nullptr)) * 1000, 3600000.0) << "started within the hour";
    // failProcessTimes makes the call fail even for the current process.
    win32::testing::failProcessTimes(true);
    EXPECT_FALSE(GetProcessTimes(GetCurrentProcess(), &created, nullptr, nullptr, nullptr));
}

TEST(Win32Module, ProgramNamesAndAliases) {
    // The test program's own name with .exe resolves to the main module, but another program name
    // does not until it is aliased.
    EXPECT_EQ(GetModuleHandleA("win32_tests.exe"), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetModuleHandleA("lumo.exe"), nullptr);
    // An alias matches case-insensitively, and reset removes it.
    win32::testing::addModuleAlias("lumo.exe", GetModuleHandleW(nullptr));
    EXPECT_EQ(GetModuleHandleA("LUMO.EXE"), GetModuleHandleW(nullptr));
    win32::testing::reset();
    EXPECT_EQ(GetModuleHandleA("lumo.exe"), nullptr);
}

TEST(Win32CriticalSection, ReenteredByItsOwnerAndExcludingOthers) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // The owner enters twice, so it must leave twice before another thread can enter.
    EnterCriticalSection(&section);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EnterCriticalSection(&section);
        entered = true;
        LeaveCriticalSection(&section);
    });
    LeaveCriticalSection(&section);
    // Gives the other thread 20 ms to try. One leave is still owed, so that thread must still be
    // blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered) << "still held once";
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered);
    DeleteCriticalSection(&section);
}

TEST(Win32CriticalSection, TriedWithoutWaitingAndMadeWithASpinCount) {
    CRITICAL_SECTION section;
    // Only whether initialization succeeds with this spin count is checked.
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 0x80000400));
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_TRUE(TryEnterCriticalSection(&section)) << "its owner enters again";
    bool otherEntered = true;
    // While the owner holds the section, another thread's TryEnter fails at once instead of
    // waiting.
    std::thread other([&] { otherEntered = TryEnterCriticalSection(&section); });
    other.join();
    EXPECT_FALSE(otherEntered);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    // After both leaves the section is free and another thread's try succeeds. That thread leaves
    // again so the delete finds the section free.
    std::thread later([&] {
        otherEntered = TryEnterCriticalSection(&section);
        if (otherEntered)
            LeaveCriticalSection(&section);
    });
    later.join();
    EXPECT_TRUE(otherEntered);
    DeleteCriticalSection(&section);
}

TEST(Win32Memory, TotalAsSetAndRefusedWithoutItsSize) {
    MEMORYSTATUSEX memory{};
    // A zeroed struct has dwLength 0, which the call refuses with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(GlobalMemoryStatusEx(&memory)) << "the caller sets the size first";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    memory.dwLength = sizeof memory;
    // 3ull << 30 is 3 GiB. The total reads back as set, and the available amount is no more than
    // the total.
    win32::testing::setTotalPhysicalMemory(3ull << 30);
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    EXPECT_EQ(memory.ullTotalPhys, 3ull << 30);
    EXPECT_LE(memory.ullAvailPhys, memory.ullTotalPhys);
    // setMemoryStatusFails makes the call fail even with a correct size.
    win32::testing::setMemoryStatusFails(true);
    EXPECT_FALSE(GlobalMemoryStatusEx(&memory));
}

}  // namespace
