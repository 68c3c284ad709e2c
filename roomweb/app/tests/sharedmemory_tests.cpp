/*
 * Tests the reading side of the shared memories that the client writes for roomweb, and two
 * landing-URL checks. Writers from client::testing create and fill the web-link and AI-mode
 * memories, LumoSharedMemory opens them by name, and readWebLinkRecord and readAiModeRecord decode
 * them. Each test takes its own process id from nextPid, so memory names never collide across
 * tests. The win32 testing hooks count live mappings and mapped views to check cleanup, and
 * abandon a mutex to test the guard.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <thread>

#include "client/testing.h"
#include "roomweb/app/landingurl.h"
#include "roomweb/app/lumosharedmemory.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

// A process id of its own per test, so that names never meet.
uint32_t nextPid() {
    // A static counter within one test process: the first call returns 900001, the next 900002,
    // and so on.
    static uint32_t pid = 900000;
    return ++pid;
}

bool isLive(const std::string& name) {
    // Looks the name up among the file mappings that the win32 testing hook reports as still
    // existing.
    auto live = win32::testing::liveFileMappings();
    return std::find(live.begin(), live.end(), name) != live.end();
}

TEST(LumoSharedMemory, OpensOnlyWhatTheClientMade) {
    const uint32_t pid = nextPid();
    const std::string name = ct::EntrySharedMemories::webLinkName(pid);
    LumoSharedMemory early(name, 4000);
    // Mode 0 only opens an existing mapping, so before the client has written one the open fails
    // and data stays null.
    EXPECT_EQ(early.open(0), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(early.data(), nullptr);
    EXPECT_EQ(readWebLinkRecord(early).url, QString()) << "an unopened memory reads empty";
    // A mode such as 7 is answered with ERROR_INVALID_HANDLE instead of opening anything.
    EXPECT_EQ(early.open(7), DWORD(ERROR_INVALID_HANDLE)) << "unknown mode";

    auto memories = std::make_unique<ct::EntrySharedMemories>(pid);
    memories->writeWebLink({1, 5001, 5002, 0, -3, "https://a.test/x"});
    LumoSharedMemory reader(name, 4000);
    // The client's writer made the mapping first, so opening in mode 0 succeeds.
    ASSERT_EQ(reader.open(0), 0u);
    {
        // The Locker takes the memory's guard for this block and gives it back at the closing
        // brace.
        LumoSharedMemory::Locker lock(reader);
        const WebLinkRecord r = readWebLinkRecord(reader);
        EXPECT_EQ(r.valid, 1u);
        EXPECT_EQ(r.sid, 5001u);
        EXPECT_EQ(r.subSid, 5002u);
        EXPECT_EQ(r.code, -3);
        EXPECT_EQ(r.url, "https://a.test/x");
        // writeTime is a GetTickCount64 value, so the record must have been written less than a
        // second ago.
        EXPECT_LE(GetTickCount64() - r.writeTime, 1000u);
    }
    // Destroying the client's writers closes their handles, but the reader's open handle keeps the
    // named mapping alive.
    memories.reset();
    EXPECT_TRUE(isLive(name)) << "the reader keeps the memory after the client let go";
}

TEST(LumoSharedMemory, ReaderFreesItsMappingAndView) {
    const std::string name = "test_reader_frees";
    // A baseline is taken because other code in the process may already hold views.
    const int views = win32::testing::mappedViewCount();
    {
        LumoSharedMemory writer(name, 64);
        ASSERT_EQ(writer.open(1), 0u);
        LumoSharedMemory reader(name, 64);
        ASSERT_EQ(reader.open(0), 0u);
        // One view for the writer, which creates the mapping in mode 1, and one for the reader.
        EXPECT_EQ(win32::testing::mappedViewCount(), views + 2);
    }
    // Leaving the scope unmaps both views and closes both handles, so the name disappears.
    EXPECT_EQ(win32::testing::mappedViewCount(), views);
    EXPECT_FALSE(isLive(name));
}

struct UrlCase {
    const char* name;
    std::string url;
    int64_t statedLength;
    int expectedLength;  // of the web-link URL read; the AI URL may hold 12 bytes more
    int expectedAiLength;
};

TEST(LumoSharedMemory, UrlsStopAtTheirLengthAZeroOrTheEndOfTheMemory) {
    const std::string long4000(4000, 'a');
    const std::string zeroInside = std::string("https://a.test/") + '\0' + "tail";
    // clang-format off
    const UrlCase cases[] = {
        {"as stated", "https://a.test/x", -1, 16, 16},
        {"shorter stated length", "https://a.test/x", 8, 8, 8},
        {"zero byte ends it", zeroInside, -1, 15, 15},
        {"stated past the end is cut at the end", long4000, 1000000, 3968, 3980},
        {"stated 4000", long4000, 4000, 3968, 3980},
    };
    // clang-format on
    const uint32_t pid = nextPid();
    // The client's writers are made before the readers open, because mode 0 only opens memories
    // that already exist.
    ct::EntrySharedMemories memories(pid);
    LumoSharedMemory web(ct::EntrySharedMemories::webLinkName(pid), 4000);
    LumoSharedMemory ai(ct::EntrySharedMemories::aiModeName(pid), 4000);
    ASSERT_EQ(web.open(0), 0u);
    ASSERT_EQ(ai.open(0), 0u);
    // Each case overwrites both records in the same two memories, while the readers stay open
    // throughout.
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        ct::WebLinkRecord w;
        w.url = c.url;
        w.statedLength = c.statedLength;
        memories.writeWebLink(w);
        ct::AiModeRecord a;
        a.url = c.url;
        a.statedLength = c.statedLength;
        memories.writeAiMode(a);
        EXPECT_EQ(readWebLinkRecord(web).url.size(), c.expectedLength);
        EXPECT_EQ(readAiModeRecord(ai).url.size(), c.expectedAiLength);
    }
    ct::AiModeRecord utf8;
    utf8.sid = 7;
    // The URL ends in multi-byte UTF-8 sequences, which must come back decoded as UTF-8.
    utf8.url = "https://a.test/\xE9\xA2\x91\xE9\x81\x93";
    memories.writeAiMode(utf8);
    const AiModeRecord r = readAiModeRecord(ai);
    EXPECT_EQ(r.sid, 7u);
    EXPECT_EQ(r.url, QString::fromUtf8("https://a.test/\xE9\xA2\x91\xE9\x81\x93"));
}

TEST(LumoSharedMemory, AnAbandonedGuardCountsAsHeldAndIsKept) {
    const uint32_t pid = nextPid();
    const std::string name = ct::EntrySharedMemories::webLinkName(pid);
    ct::EntrySharedMemories memories(pid);
    LumoSharedMemory reader(name, 4000);
    ASSERT_EQ(reader.open(0), 0u);
    // Opens the same named mutex that guards the memory: "mutex_" followed by the memory name.
    HANDLE writerGuard = CreateMutexA(nullptr, FALSE, ("mutex_" + name).c_str());
    // The thread takes the mutex and ends without releasing it, then the testing hook marks it
    // abandoned.
    std::thread([&] { WaitForSingleObject(writerGuard, INFINITE); }).join();
    ASSERT_TRUE(win32::testing::abandonMutex("mutex_" + name));

    // Waiting on a mutex whose owner is gone returns WAIT_ABANDONED with ownership granted, and
    // lock counts that as held.
    reader.lock();  // returns: the dead writer's guard is taken over
    DWORD other = 0;
    // The wait runs on another thread, which times out after 50 ms because the reader's thread
    // owns the mutex.
    std::thread([&] { other = WaitForSingleObject(writerGuard, 50); }).join();
    EXPECT_EQ(other, DWORD(WAIT_TIMEOUT)) << "the reader holds the guard";
    reader.unlock();
    // After unlock the guard is free again: a third thread gets it within a second and releases
    // it.
    std::thread([&] {
        other = WaitForSingleObject(writerGuard, 1000);
        ReleaseMutex(writerGuard);
    }).join();
    EXPECT_EQ(other, DWORD(WAIT_OBJECT_0));

    // Still guarded afterwards: a writer holding the guard keeps the reader out.
    std::atomic<bool> readerIn{false};
    // The test's thread now plays the writer and holds the guard, so the reader's thread must
    // block in lock.
    WaitForSingleObject(writerGuard, INFINITE);
    std::thread t([&] {
        reader.lock();
        readerIn = true;
        reader.unlock();
    });
    // The 50 ms give the thread time to reach lock before readerIn is checked.
    Sleep(50);
    EXPECT_FALSE(readerIn);
    ReleaseMutex(writerGuard);
    t.join();
    EXPECT_TRUE(readerIn);
    CloseHandle(writerGuard);
}

struct FreshCase {
    const char* name;
    uint64_t now;
    uint64_t writeTime;
    bool fresh;
};

// The age is now minus writeTime. An age under 2000 ms is fresh, exactly 2000 is not, and a
// writeTime ahead of now (100001 against 100000) is not treated as fresh.
TEST(LandingUrl, WebLinkFreshForUnder2000Ms) {
    // clang-format off
    const FreshCase cases[] = {
        {"1500 ms old", 100000, 98500, true},
        {"1999 ms old", 100000, 98001, true},
        {"2000 ms old", 100000, 98000, false},
        {"3000 ms old", 100000, 97000, false},
        {"written now", 100000, 100000, true},
        {"written ahead of now", 100000, 100001, false},
    };
    // clang-format on
    for (const FreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isFreshWebLink(c.now, c.writeTime), c.fresh);
    }
}

// Only http and https are accepted, in any letter case and with a host. Relative paths, URLs
// without a scheme, an empty host, other schemes and the empty string are all rejected.
TEST(LandingUrl, OnlyAbsoluteWebUrlsLand) {
    // clang-format off
    const std::pair<const char*, bool> cases[] = {
        {"https://land.test/page?x=1", true},
        {"http://land.test", true},
        {"HTTPS://LAND.TEST/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<b>x</b>", false},
        {"/relative/page", false},
        {"land.test/page", false},
        {"https://", false},
        {"ftp://land.test/", false},
        {"", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(isAcceptedLandingLocation(QString::fromUtf8(c.first)), c.second);
    }
}

}  // namespace
