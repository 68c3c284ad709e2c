// The process-wide counter.
#include <gtest/gtest.h>

#include <set>

#include "roomweb/core/processcounter.h"

namespace {

// Each of a thousand draws must be non-zero, larger than the one before and not seen earlier, so
// the counter neither repeats nor wraps in that span.
TEST(ProcessCounter, CountsUpAndIsNeverZero) {
    std::set<uint32_t> seen;
    uint32_t last = lumo::nextCounterValue();
    for (int i = 0; i < 1000; ++i) {
        const uint32_t next = lumo::nextCounterValue();
        EXPECT_NE(next, 0u);
        EXPECT_GT(next, last);
        EXPECT_TRUE(seen.insert(next).second);
        last = next;
    }
}

}  // namespace
