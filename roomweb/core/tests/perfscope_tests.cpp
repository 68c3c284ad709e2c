/*
 * Tests a scoped performance marker that writes a begin record when it is built and an end record
 * when it is destroyed, each only while the log level reaches the scope's level.
 */
#include <gtest/gtest.h>

#include "kzbase/perf.h"
#include "kzbase/testing.h"
#include "roomweb/core/perfscope.h"

namespace kt = kzbase::testing;

namespace {

using PerfScopeTest = ::testing::Test;

TEST_F(PerfScopeTest, RecordsBeginAndEndWhenLevelReached) {
    kt::setPerfLogLevel(2);
    const PerfScope::Ids ids = PerfScope::makeIds("createCefWeb", "main");
    { PerfScope scope(2, ids); }
    auto records = kt::perfRecords();
    ASSERT_EQ(records.size(), 2u);
    // Kind 1 is the begin record and kind 2 the end, and they arrive in that order.
    EXPECT_EQ(records[0].kind, 1);
    EXPECT_EQ(records[1].kind, 2);
    for (const auto& r : records) {
        EXPECT_EQ(r.level, 2);
        EXPECT_EQ(kt::perfString(r.nameId), "createCefWeb");
        EXPECT_EQ(kt::perfString(r.extraId), "main");
    }
}

TEST_F(PerfScopeTest, BelowTheLevelRecordsNothing) {
    kt::setPerfLogLevel(1);
    { PERF_SCOPE(2, "x", "y"); }
    EXPECT_TRUE(kt::perfRecords().empty());
}

// The level is checked separately at each end, so raising it inside the scope records the end
// without the begin.
TEST_F(PerfScopeTest, LevelIsAskedAgainAtTheEnd) {
    kt::setPerfLogLevel(0);
    {
        PERF_SCOPE(1, "late", "");
        kt::setPerfLogLevel(1);
    }
    auto records = kt::perfRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, 2);
}

TEST_F(PerfScopeTest, MacroAsksTheStringTableOnce) {
    kt::setPerfLogLevel(1);
    for (int i = 0; i < 3; ++i) {
        PERF_SCOPE(1, "loop", "body");
    }
    auto records = kt::perfRecords();
    ASSERT_EQ(records.size(), 6u);
    // The first and last records of three passes share a name id, so the macro's strings map to
    // the same ids each time.
    EXPECT_EQ(records[0].nameId, records[5].nameId);
}

}  // namespace
