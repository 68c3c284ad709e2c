// Random batches over a small channel (tests/treebatches.h), with what must always hold
// checked after each: rows and items answer each other, every item hangs under the
// root, users stand before folders, every count equals what the folders' users give;
// and every pool block is given back at the end. Apart, every child's key in its list
// follows the rule in force.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "roomweb/channeltree/tests/treebatches.h"
#include "roomweb/channeltree/tests/treefixture.h"
#include "tests/support/clientfixture.h"

namespace {

class TreeModelRandomTest : public ClientTest {};

TEST_F(TreeModelRandomTest, InvariantsHoldThroughRandomBatches) {
    const long blocks = kzbase::testing::poolLiveBlocks();
    auto model = std::make_unique<LumoChannelTreeModel>();
    std::mt19937 rng(20261214);
    auto batches = treebatches::batches(*model, [&rng](uint32_t n) { return n ? rng() % n : 0u; });
    for (int batch = 0; batch < 3000; ++batch) {
        batches.next();
        const std::string broken = treebatches::breach(*model);
        ASSERT_EQ(broken, "") << "after batch " << batch;
        // The anchor may name a user that went with its folder: only a row it names
        // is checked.
        const int anchor = model->anchorRow();
        if (const LumoChannelTreeItem* item = model->itemAtRow(anchor)) {
            ASSERT_EQ(model->rowOfItem(item), anchor);
        }
    }
    model.reset();
    EXPECT_EQ(kzbase::testing::poolLiveBlocks(), blocks);
}

// The row ranges are rebuilt when rows are next asked for: a model read only after every
// few batches answers as one read after each, the same batches fed to both.
TEST_F(TreeModelRandomTest, RowsReadAfterManyBatchesAreRowsReadAfterEach) {
    LumoChannelTreeModel eager, lazy;
    std::mt19937 eagerRng(1215), lazyRng(1215);
    auto eagerBatches =
        treebatches::batches(eager, [&eagerRng](uint32_t n) { return n ? eagerRng() % n : 0u; });
    auto lazyBatches =
        treebatches::batches(lazy, [&lazyRng](uint32_t n) { return n ? lazyRng() % n : 0u; });
    for (int batch = 0; batch < 3000; ++batch) {
        eagerBatches.next();
        const QString eagerRows = treeRowsText(eager);
        lazyBatches.next();
        if (batch % 7 != 6)
            continue;
        ASSERT_EQ(treeRowsText(lazy), eagerRows) << "after batch " << batch;
        ASSERT_EQ(lazy.ranges().size(), eager.ranges().size()) << "after batch " << batch;
        ASSERT_EQ(lazy.currentRow(), eager.currentRow()) << "after batch " << batch;
        ASSERT_EQ(lazy.anchorRow(), eager.anchorRow()) << "after batch " << batch;
    }
}

// The rule changes now and then without re-placing anyone, and users change their sort
// fields with and without being marked: every key stays the one the rule in force gives.
TEST_F(TreeModelRandomTest, KeysFollowTheRuleInForce) {
    LumoChannelTreeModel model;
    std::mt19937 rng(47);
    auto batches = treebatches::batches(model, [&rng](uint32_t n) { return n ? rng() % n : 0u; });
    for (int batch = 0; batch < 3000; ++batch) {
        batches.next();
        ASSERT_EQ(treebatches::keyBreach(model), "") << "after batch " << batch;
    }
}

}  // namespace
