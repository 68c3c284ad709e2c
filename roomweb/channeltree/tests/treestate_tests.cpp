// The process-wide expand state.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "roomweb/channeltree/lumochanneltreestate.h"

namespace {

// The instance is one per process and is shared with the other tests of the program, so this test
// ends by setting it back to expanded.
TEST(TreeStateTest, StartsExpandedAndSignalsEverySet) {
    LumoChannelTreeState* state = LumoChannelTreeState::instance();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->allFolderExpandState());
    EXPECT_EQ(state->parent(), nullptr);
    QSignalSpy spy(state, &LumoChannelTreeState::allFolderExpandStateChanged);
    state->setAllFolderExpandState(true);
    state->setAllFolderExpandState(true);
    // The setter emits on every call, even when the value stays true, so two equal sets give two
    // signals.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toBool(), true);
    EXPECT_EQ(spy[1][0].toBool(), true);
    state->setAllFolderExpandState(false);
    EXPECT_FALSE(state->allFolderExpandState());
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[2][0].toBool(), false);
    state->setAllFolderExpandState(true);  // as the next test expects it
}

}  // namespace
