// Exceptions stop at the library's edge: logged, and the call answers its default.
#include <gtest/gtest.h>

#include <stdexcept>

#include "roomweb/core/boundary.h"
#include "tests/support/logcapture.h"

namespace {

TEST(Boundary, AnExceptionIsLoggedAndTheDefaultAnswered) {
    LogCapture log;
    EXPECT_EQ(lumo::guarded("answer", 7, [] { return 42; }), 42);
    EXPECT_EQ(lumo::guarded("answer", 7, []() -> int { throw std::runtime_error("no service"); }),
              7);
    EXPECT_TRUE(log.contains("answer stopped an exception: no service"));
    bool ran = false;
    lumo::guarded("nothing", [&] {
        ran = true;
        throw 3;
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(log.contains("nothing stopped an exception: unknown exception"));
}

}  // namespace
