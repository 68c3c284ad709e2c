// The machine as the stand-in shows it from /proc and /sys (or from a test's table): the
// processors and their times, the process list and each process's times, memory and
// image; the clock that tests move; events and threads; GUIDs, version resources, the
// system folder and ntdll's version numbers.
#include <gtest/gtest.h>

#include <objbase.h>
#include <process.h>
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <unistd.h>
#include <windows.h>
#include <winver.h>

#include <atomic>
#include <cwchar>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// Joins the two 32-bit halves into one count of 100 ns units, with the high half shifted up 32
// bits; a high half of 1 and a low half of 5 give 4294967301.
uint64_t value(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// 100 ns units per clock tick of the kernel.
uint64_t tickUnit() {
    // Divides the ten million 100 ns units in a second by the kernel's ticks per second. At 100
    // ticks a second each tick is 100000 units, so a table time of 250 ticks reads back as
    // 25000000. The division truncates when the tick rate does not divide ten million.
    return 10000000ull / uint64_t(sysconf(_SC_CLK_TCK));
}

// The calling user's id plus offset, written in decimal. An offset of 1 gives an id that is not
// the caller's, and that is what marks process 20 below as another user's.
std::string uid(long long offset = 0) {
    return std::to_string(static_cast<long long>(getuid()) + offset);
}

// Two processes: 10 of this user with an image, 20 of another user without one.
std::map<std::string, std::string> twoProcesses() {
    // The cpu summary line reads user 300, nice 20, system 100, idle 1000, iowait 50, irq 5 and
    // softirq 5 ticks, and the two processor entries make two processors. Process 10's name in
    // parentheses holds a space, so the figures the tests expect (250 user and 50 kernel ticks,
    // start at tick 500, 4 resident pages) come out only when the stat fields are counted from
    // after the closing parenthesis. Process 20 has no exe entry, and the self entry has no
    // number, which leaves two processes in a snapshot.
    return {
        {"/proc/stat", "cpu  300 20 100 1000 50 5 5 0 0 0\ncpu0 1 2 3 4\nbtime 1700000000\n"},
        {"/proc/cpuinfo", "processor\t: 0\nmodel name\t: A\n\nprocessor\t: 1\nmodel name\t: A\n\n"},
        {"/proc/10/status",
         "Name:\tmy tool\nPPid:\t1\nUid:\t" + uid() + "\t0\t0\t0\nThreads:\t3\n"},
        {"/proc/10/stat", "10 (my tool) S 1 1 1 0 -1 0 0 0 0 0 250 50 0 0 20 0 3 0 500 1000 4\n"},
        {"/proc/10/statm", "1000 4 0 0 0 0 0\n"},
        {"/proc/10/exe", "/opt/tools/my tool"},
        {"/proc/20/status",
         "Name:\tdaemon\nPPid:\t10\nUid:\t" + uid(1) + "\t0\t0\t0\nThreads:\t1\n"},
        {"/proc/20/stat", "20 (daemon) S 10 1 1 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 900 1000 8\n"},
        {"/proc/20/statm", "1000 8 0 0 0 0 0\n"},
        {"/proc/self", ""},  // not a process: no number
    };
}

// Walks a process snapshot into a vector, copying each entry before the next call overwrites it.
// dwSize must be set before the first call, because Process32FirstW refuses a wrong size (see the
// snapshot test). A failed snapshot gives an empty vector.
std::vector<PROCESSENTRY32W> snapshotEntries() {
    std::vector<PROCESSENTRY32W> entries;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return entries;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        entries.push_back(entry);
    CloseHandle(snapshot);
    return entries;
}

TEST(Win32SystemFigures, TheProcessorsTimesAndCountComeFromTheTable) {
    wt::setSystemFiles(twoProcesses());
    FILETIME idle{}, kernel{}, user{};
    ASSERT_TRUE(GetSystemTimes(&idle, &kernel, &user));
    // Idle is idle plus iowait, 1000 + 50 = 1050 ticks. Kernel adds system, irq and softirq to
    // that idle total: 100 + 5 + 5 + 1050 = 1160. User is user plus nice: 300 + 20 = 320.
    EXPECT_EQ(value(idle), 1050 * tickUnit()) << "waits for input and output count as idle";
    EXPECT_EQ(value(kernel), (100 + 5 + 5 + 1050) * tickUnit()) << "kernel time holds idle time";
    EXPECT_EQ(value(user), 320 * tickUnit());
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 2u);
    // The page size comes from the host and not from the table; the hook test shows that
    // GetSystemInfo reads only cpuinfo.
    EXPECT_EQ(info.dwPageSize, DWORD(sysconf(_SC_PAGESIZE)));

    // Each setSystemFiles call replaces the whole table, so only the intr line is left to read
    // here.
    wt::setSystemFiles({{"/proc/stat", "intr 5\n"}});
    EXPECT_FALSE(GetSystemTimes(&idle, &kernel, &user)) << "no summary line";
}

// No table is set in this test, so every figure comes from the host itself. The checks compare
// against sysconf, getpid and the process's own exe link rather than against fixed numbers.
TEST(Win32SystemFigures, TheMachinesOwnFiguresAreThere) {
    FILETIME idle{}, kernel{}, user{};
    ASSERT_TRUE(GetSystemTimes(&idle, &kernel, &user));
    // As the table test shows, kernel time holds idle time, so it is at least the idle time.
    EXPECT_GE(value(kernel), value(idle));
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, DWORD(sysconf(_SC_NPROCESSORS_CONF)));
    bool self = false;
    for (const PROCESSENTRY32W& e : snapshotEntries())
        self = self || e.th32ProcessID == DWORD(getpid());
    EXPECT_TRUE(self);

    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                                 GetCurrentProcessId());
    ASSERT_NE(process, nullptr);
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(K32GetModuleFileNameExW(process, nullptr, path, MAX_PATH), 0u);
    char exe[MAX_PATH] = {};
    EXPECT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    // The narrow path is widened one byte to one wide character, so the comparison holds for an
    // ASCII path.
    EXPECT_EQ(std::wstring(path), std::wstring(exe, exe + std::strlen(exe)));
    FILETIME created{}, exited{}, self2{}, created2{};
    ASSERT_TRUE(GetProcessTimes(process, &created, &exited, &kernel, &user));
    // self2 receives both the kernel and the user time, and neither is checked; only the creation
    // time is compared with the one read through the opened handle.
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &created2, &exited, &self2, &self2));
    EXPECT_EQ(value(created), value(created2)) << "one creation time by either handle";
    PROCESS_MEMORY_COUNTERS counters{};
    ASSERT_TRUE(K32GetProcessMemoryInfo(process, &counters, sizeof counters));
    EXPECT_GT(counters.WorkingSetSize, 0u);
    CloseHandle(process);
}

TEST(Win32SystemFigures, TheSnapshotListsTheTablesProcesses) {
    wt::setSystemFiles(twoProcesses());
    const std::vector<PROCESSENTRY32W> entries = snapshotEntries();
    // The self entry is skipped, which leaves processes 10 and 20 in that order.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].th32ProcessID, 10u);
    EXPECT_EQ(std::wstring(entries[0].szExeFile), L"my tool");
    EXPECT_EQ(entries[0].cntThreads, 3u);
    EXPECT_EQ(entries[1].th32ParentProcessID, 10u);

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    // A size one byte short of the structure makes the first call fail.
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry)) << "the caller sets the size";
    CloseHandle(snapshot);
    // A table with a cpu line but no numbered process entries gives no snapshot at all, rather
    // than an empty one.
    wt::setSystemFiles({{"/proc/stat", "cpu  1 1 1 1\n"}});
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), INVALID_HANDLE_VALUE);
}

TEST(Win32SystemFigures, AnOpenedProcessAnswersItsTimesMemoryAndImage) {
    wt::setSystemFiles(twoProcesses());
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, 10);
    ASSERT_NE(process, nullptr);
    FILETIME created{}, exited{}, kernel{}, user{};
    ASSERT_TRUE(GetProcessTimes(process, &created, &exited, &kernel, &user));
    // Kernel time is the stime field of stat (50 ticks), and user time is its utime field (250
    // ticks).
    EXPECT_EQ(value(kernel), 50 * tickUnit());
    EXPECT_EQ(value(user), 250 * tickUnit());
    // Creation time is the boot time (btime, in seconds since 1970) in 100 ns units, plus the
    // start field of 500 ticks. Adding 116444736000000000, the count of 100 ns units from 1601 to
    // 1970, moves it to the FILETIME epoch.
    EXPECT_EQ(value(created),
              1700000000ull * 10000000ull + 500 * tickUnit() + 116444736000000000ull);
    PROCESS_MEMORY_COUNTERS counters{};
    ASSERT_TRUE(K32GetProcessMemoryInfo(process, &counters, sizeof counters));
    // Working set is the second field of statm, 4 resident pages, times the page size.
    EXPECT_EQ(counters.WorkingSetSize, 4u * uint64_t(sysconf(_SC_PAGESIZE)));
    wchar_t path[MAX_PATH] = {};
    // 18 is the length of the exe link's text, not counting the terminator.
    EXPECT_EQ(K32GetModuleFileNameExW(process, nullptr, path, MAX_PATH), 18u);
    EXPECT_EQ(std::wstring(path), L"/opt/tools/my tool");
    wchar_t small[5] = {};
    // A buffer of 5 takes 4 characters plus the terminator, and the return counts the 4 copied.
    EXPECT_EQ(K32GetModuleFileNameExW(process, nullptr, small, 5), 4u);
    EXPECT_EQ(std::wstring(small), L"/opt") << "cut and terminated";
    CloseHandle(process);

    // Pid 30 has no entry in the table.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 30), nullptr)
        << "no such process";
}

TEST(Win32SystemFigures, RightsDecideWhatAHandleReads) {
    wt::setSystemFiles(twoProcesses());
    // Full access to a process whose Uid line is not the caller's is refused with
    // ERROR_ACCESS_DENIED. The query-and-read rights on the next call are granted.
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 20), nullptr) << "another user's process";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    HANDLE theirs = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, 20);
    ASSERT_NE(theirs, nullptr) << "looking at it is allowed";
    wchar_t path[MAX_PATH] = {};
    // The table gives process 20 no exe entry, and reading its image yields 0 characters even with
    // PROCESS_VM_READ.
    EXPECT_EQ(K32GetModuleFileNameExW(theirs, nullptr, path, MAX_PATH), 0u) << "no image link";
    CloseHandle(theirs);

    // Holding only the limited query right is enough for times but not for memory counters.
    HANDLE mine = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 10);
    ASSERT_NE(mine, nullptr);
    FILETIME t[4];
    EXPECT_TRUE(GetProcessTimes(mine, &t[0], &t[1], &t[2], &t[3]));
    PROCESS_MEMORY_COUNTERS counters{};
    EXPECT_FALSE(K32GetProcessMemoryInfo(mine, &counters, sizeof counters))
        << "needs PROCESS_VM_READ";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(mine);
    // With SYNCHRONIZE alone, GetProcessTimes fails; the handle is closed either way.
    HANDLE bare = OpenProcess(SYNCHRONIZE, FALSE, 10);
    EXPECT_FALSE(GetProcessTimes(bare, &t[0], &t[1], &t[2], &t[3])) << "needs a query right";
    CloseHandle(bare);
}

TEST(Win32SystemFigures, AHookSeesEveryReadOfTheTable) {
    wt::setSystemFiles(twoProcesses());
    std::vector<std::string> reads;
    // The hook gets each path read from the table, in order, so the list shows exactly which files
    // a call touched.
    wt::setSystemFileHook([&](const std::string& path) { reads.push_back(path); });
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    // Only cpuinfo is read: the processor count comes from it, and the page size comes from the
    // host.
    EXPECT_EQ(reads, std::vector<std::string>{"/proc/cpuinfo"});
}

TEST(Win32Clock, OneMoveMovesEveryClockAndEndsTimedWaits) {
    FILETIME before{};
    GetSystemTimeAsFileTime(&before);
    const __time64_t seconds = _time64(nullptr);
    const ULONGLONG ticks = GetTickCount64();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> waited{0};
    std::thread waiter([&] { waited = WaitForSingleObject(event, 3600 * 1000); });
    // The test waits until the waiter is inside its timed wait before moving the clock, so the
    // move falls during the wait and not before it.
    ASSERT_TRUE(wt::waitUntil([] { return wt::timedWaiters() == 1; }));
    // One advance of an hour in milliseconds moves the tick count, the system time and _time64
    // together, and it ends the pending wait with a timeout.
    wt::advanceTickCount(3600 * 1000);
    waiter.join();
    EXPECT_EQ(waited, WAIT_TIMEOUT) << "an hour of the clock passed";
    EXPECT_EQ(wt::timedWaiters(), 0);
    FILETIME after{};
    GetSystemTimeAsFileTime(&after);
    // The checks use at least rather than equal, because real time also passes between the
    // readings. An hour is 36000000000 units of 100 ns.
    EXPECT_GE(value(after) - value(before), 3600ull * 10000000ull);
    EXPECT_GE(_time64(nullptr) - seconds, 3600);
    EXPECT_GE(GetTickCount64() - ticks, 3600ull * 1000ull);
    CloseHandle(event);
}

TEST(Win32Threads, EventsAndThreadsAreWaitableAndRecorded) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    // An auto-reset event created unset returns WAIT_TIMEOUT at once for a zero timeout.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    struct Work {
        HANDLE event;
        std::atomic<DWORD> seen{0};
    } work{event};
    unsigned id = 0;
    // The captureless lambda converts to the plain function pointer that _beginthreadex takes.
    // work lives on this stack and must outlive the thread, which the INFINITE wait on the thread
    // below ensures.
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(
        nullptr, 0,
        [](void* argument) -> unsigned {
            auto* w = static_cast<Work*>(argument);
            w->seen = WaitForSingleObject(w->event, INFINITE);
            return 0;
        },
        &work, 0, &id));
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    // runningThreads counts started threads that have not yet finished: 1 while the new thread
    // blocks on the event.
    EXPECT_EQ(wt::runningThreads(), 1);
    // The thread is blocked on the unset event, so its handle is not signalled within 20 ms.
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(work.seen, WAIT_OBJECT_0);
    // SetEvent released one waiter, and that waiter's wait cleared the auto-reset event again.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the wait reset it";
    EXPECT_EQ(wt::runningThreads(), 0);
    CloseHandle(thread);

    HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0) << "a manual-reset event stays set";
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, L"named"), nullptr);
    CloseHandle(manual);
    CloseHandle(event);
    // The log holds all three CreateEventW calls, including the failed named one, then the thread
    // start with its id, then SetEvent. Waits and closes leave no entry.
    EXPECT_EQ(wt::apiCalls(),
              (std::vector<std::string>{"CreateEventW", "_beginthreadex " + std::to_string(id),
                                        "SetEvent", "CreateEventW", "CreateEventW"}));
}

TEST(Win32Com, GuidsAreNewAndWrittenInBraces) {
    GUID a{}, b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_NE(a, b);
    const GUID known = {
        0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
    wchar_t text[39] = {};
    // Braces, 32 hex digits and 4 hyphens make 38 characters, and the terminator brings it to 39.
    EXPECT_EQ(StringFromGUID2(known, text, 39), 39);
    // Data1, Data2 and Data3 are written as upper-case hex numbers. The eight Data4 bytes follow
    // in order: the first two form the fourth group and the other six form the fifth.
    EXPECT_EQ(std::wstring(text), L"{0123ABCD-4567-89EF-FEDC-BA9876543210}");
    EXPECT_EQ(StringFromGUID2(known, text, 38), 0) << "no room for the terminator";
}

TEST(Win32Com, InitialisationCountsPerThread) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // A second call on the same thread returns S_FALSE but still counts.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    std::thread([] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK) << "another thread starts afresh";
        CoUninitialize();
    }).join();
    // The other thread undid its own call before the join, so the 2 are this thread's two calls.
    EXPECT_EQ(wt::comInitializations(), 2);
    CoUninitialize();
    CoUninitialize();
    // Each CoUninitialize undoes one count.
    EXPECT_EQ(wt::comInitializations(), 0);
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, 0, 3, nullptr, 0, nullptr), S_OK);
    // Security can be set up once; a second call returns RPC_E_TOO_LATE.
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, 0, 3, nullptr, 0, nullptr),
              RPC_E_TOO_LATE);
}

TEST(Win32Version, OnlyImagesGivenADescriptionHaveAResource) {
    DWORD handle = 7;
    // A path given no description has no version resource: the size is 0, and the handle is set to
    // 0 from 7.
    EXPECT_EQ(GetFileVersionInfoSizeW(L"/opt/plain", &handle), 0u);
    EXPECT_EQ(handle, 0u);
    // Giving the path a description is what makes its resource appear.
    wt::setFileDescription("/opt/tool", L"A tool");
    const DWORD size = GetFileVersionInfoSizeW(L"/opt/tool", &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(L"/opt/tool", handle, size, block.data()));
    LPVOID found = nullptr;
    UINT length = 0;
    // The translation value is 4 bytes: a language word followed by a code page word.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &found, &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<WORD*>(found)[0], 0x0409);
    EXPECT_EQ(static_cast<WORD*>(found)[1], 0x04B0);
    // The string table key is the two translation words written as eight hex digits, 0409 then
    // 04B0.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileDescription", &found,
                               &length));
    EXPECT_EQ(std::wstring(static_cast<wchar_t*>(found)), L"A tool");
    // A key built from any other translation finds nothing.
    EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo\\080404b0\\FileDescription",
                                &found, &length));
    // A buffer one byte smaller than the reported size is refused.
    EXPECT_FALSE(GetFileVersionInfoW(L"/opt/tool", 0, size - 1, block.data()));
}

TEST(Win32System, FolderShellWow64AndNtVersion) {
    wchar_t folder[MAX_PATH] = {};
    // The folder name is 19 characters; on success the count leaves out the terminator.
    EXPECT_EQ(GetSystemDirectoryW(folder, MAX_PATH), 19u);
    EXPECT_EQ(std::wstring(folder), L"C:\\Windows\\System32");
    // When the buffer is too small, the return is 20, the length plus the terminator, and not a
    // copied count.
    EXPECT_EQ(GetSystemDirectoryW(folder, 5), 20u) << "the size needed";
    // For ShellExecute a return above 32 means success. The call is logged with its verb, its file
    // and the show command as a number, SW_SHOWNORMAL being 1.
    EXPECT_EQ(ShellExecuteW(nullptr, L"open", L"C:\\x.exe", nullptr, nullptr, SW_SHOWNORMAL),
              reinterpret_cast<HINSTANCE>(42));
    EXPECT_EQ(wt::apiCalls().back(), "ShellExecuteW open C:\\x.exe 1");

    using Numbers = void (*)(DWORD*, DWORD*, DWORD*);
    HMODULE ntdll = LoadLibraryW(L"ntdll.dll");
    ASSERT_NE(ntdll, nullptr);
    auto numbers = reinterpret_cast<Numbers>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetNtVersionNumbers")));
    ASSERT_NE(numbers, nullptr);
    DWORD v[3] = {9, 9, 9};
    numbers(&v[0], &v[1], &v[2]);
    // Until a test sets a version, all three numbers come back 0 and overwrite the 9s.
    EXPECT_EQ(std::vector<DWORD>(v, v + 3), (std::vector<DWORD>{0, 0, 0}));
    wt::setNtVersion(10, 0, 0xF0004A65);
    numbers(&v[0], &v[1], &v[2]);
    EXPECT_EQ(std::vector<DWORD>(v, v + 3), (std::vector<DWORD>{10, 0, 0xF0004A65}));
    // Hiding the export makes GetProcAddress return null while the module stays loaded.
    wt::hideExport("RtlGetNtVersionNumbers", true);
    EXPECT_EQ(GetProcAddress(ntdll, "RtlGetNtVersionNumbers"), nullptr);
    FreeLibrary(ntdll);
}

TEST(Win32Memory, TheLoadFollowsWhatTestsSet) {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    // With nothing set, the load reads 50 percent.
    EXPECT_EQ(memory.dwMemoryLoad, 50u);
    wt::setTotalPhysicalMemory(1000);
    wt::setMemoryLoad(37);
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    EXPECT_EQ(memory.dwMemoryLoad, 37u);
    // The available memory is what the load leaves of the total: 1000 minus 37 percent of 1000 is
    // 630.
    EXPECT_EQ(memory.ullAvailPhys, 630u);
}

}  // namespace
