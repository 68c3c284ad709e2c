/*
 * Checks the kzbase log's named instances and level switches, the perf string table, the pool's
 * block count and forced failures, and what kzbase::testing::reset restores and what it keeps.
 */
#include <gtest/gtest.h>

#include "kzbase/commgr.h"
#include "kzbase/eventstream.h"
#include "kzbase/log.h"
#include "kzbase/mempool.h"
#include "kzbase/nameid.h"
#include "kzbase/perf.h"
#include "kzbase/testing.h"
#include "kzbase/unk.h"

namespace kt = kzbase::testing;

// Expects this write to be the only captured line, with the log's name narrowed from the wide name
// it was asked for.
TEST(KzbaseLog, NamedLogsAreSharedAndRecordTheirName) {
    LogExport* a = GetLogInstance(L"lumocef.lg");
    EXPECT_EQ(a, GetLogInstance(L"lumocef.lg"));
    EXPECT_NE(a, GetLogInstance(L"other.lg"));
    a->write(1, "tag", "f.cpp", 7, "fn", u"hello", "libroomweb.so");
    auto lines = kt::logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].logName, "lumocef.lg");
    EXPECT_EQ(lines[0].textUtf8(), "hello");
    EXPECT_EQ(lines[0].line, 7);
}

// Level 3 is turned back on at the end so later tests see every level enabled.
TEST(KzbaseLog, LevelSwitchesApplyToObjectsAndDefaultLog) {
    kt::setLogLevelEnabled(3, false);
    EXPECT_FALSE(IsLogLevelEnabled(3));
    EXPECT_FALSE(GetLogInstance(L"lumocef.lg")->isLevelEnabled(3));
    EXPECT_TRUE(IsLogLevelEnabled(1));
    kt::setLogLevelEnabled(3, true);
    EXPECT_TRUE(IsLogLevelEnabled(3));
}

TEST(KzbasePerf, StringTableGivesStableIds) {
    uint16_t a = Perf::AddToStrTable("alpha");
    EXPECT_EQ(a, Perf::AddToStrTable("alpha"));
    EXPECT_NE(a, Perf::AddToStrTable("beta"));
    EXPECT_EQ(kt::perfString(a), "alpha");
}

// Counts relative to before, so blocks held elsewhere do not matter. mp_alloc(0) still gives a
// block because it allocates 1 byte. failPoolAllocations(2) makes exactly the next two allocations
// fail. Freeing null leaves the count alone.
TEST(KzbasePool, CountsLiveBlocksAndFailsOnRequest) {
    const long before = kt::poolLiveBlocks();
    void* a = mp_alloc(24);
    void* b = mp_alloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(kt::poolLiveBlocks(), before + 2);
    kt::failPoolAllocations(2);
    EXPECT_EQ(mp_alloc(8), nullptr);
    EXPECT_EQ(mp_alloc(8), nullptr);
    void* c = mp_alloc(8);
    EXPECT_NE(c, nullptr);
    mp_free(a);
    mp_free(b);
    mp_free(c);
    mp_free(nullptr);
    EXPECT_EQ(kt::poolLiveBlocks(), before);
}

// Sets a piece of each kind of state, resets, and then checks each one. Ids from
// Perf::AddToStrTable and insert_name_id must come back unchanged after the reset.
TEST(KzbaseReset, RestoresWhatTestsSetAndKeepsTheProcesssIds) {
    int sunk = 0;
    kt::setLogSink([&](const kt::LogLine&) { ++sunk; });
    kt::setLogLevelEnabled(5, false);
    DoLog2(1, "tag", "f.cpp", 1, "fn", u"line", "m");
    FlushLog();
    kt::setPerfLogLevel(3);
    const uint16_t id = Perf::AddToStrTable("kept");
    Perf::Record(Perf::Begin, 1, id, 0);
    addEvent("stream", "event", 5, nullptr);
    kt::setComponentFactory("com.lumo.reset", [] { return static_cast<IUnk*>(nullptr); });
    const NAME_ID name = insert_name_id(L"kzResetKept");
    const int nameCalls = kt::insertNameIdCalls();
    kt::failPoolAllocations(1);

    kt::reset();

    DoLog2(1, "tag", "f.cpp", 2, "fn", u"after", "m");
    // The sink saw only the line logged before the reset.
    EXPECT_EQ(sunk, 1) << "the sink is gone";
    // The line logged before the reset was cleared; only the one logged afterwards is captured.
    EXPECT_EQ(kt::logLines().size(), 1u);
    EXPECT_EQ(kt::flushCount(), 0);
    EXPECT_TRUE(IsLogLevelEnabled(5));
    EXPECT_EQ(Perf::GetPerfLogLevel(), 0);
    EXPECT_TRUE(kt::perfRecords().empty());
    EXPECT_EQ(Perf::AddToStrTable("kept"), id);
    EXPECT_TRUE(kt::eventNotes().empty());
    IUnk* out = nullptr;
    EXPECT_FALSE(coCreateComInstance("com.lumo.reset", nullptr, &out));
    EXPECT_EQ(insert_name_id(L"kzResetKept"), name);
    // The call counter survives the reset; the lookup above adds exactly one.
    EXPECT_EQ(kt::insertNameIdCalls(), nameCalls + 1);
    void* block = mp_alloc(8);
    // resetPool cleared the failure that was still due from failPoolAllocations(1).
    EXPECT_NE(block, nullptr) << "no allocation fails any more";
    mp_free(block);
}
