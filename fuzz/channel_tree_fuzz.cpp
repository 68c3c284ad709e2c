// The channel tree model fed batches of client rows drawn from the input's bytes: folders
// and users added, moved, updated and removed under unknown and absent ids, with bags
// missing or without their fields, sort keys marked changed, pool allocations failing,
// folders expanded and collapsed, anchors and current rows set.
// Input: the bytes that choose each batch (roomweb/channeltree/tests/treebatches.h).
// Promises: after every batch rows and items answer each other, every item of the tables
// hangs under the root with users directly in folders and before the folders, and every
// count equals what the folders' users give; every child's key in its list is the one
// the rule in force gives it; a row the anchor names answers the anchor;
// once the model is gone every pool block is given back.
#include <memory>

#include "fuzz/support/fuzzing.h"
#include "roomweb/channeltree/tests/treebatches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const long blocks = kzbase::testing::poolLiveBlocks();
    fuzz::Input in(data, size);
    {
        LumoChannelTreeModel model;
        // One byte for each small choice, so that a short input already makes many batches.
        auto batches = treebatches::batches(model, [&in](uint32_t n) {
            return n <= 256 ? (n ? uint32_t(in.byte()) % n : 0u) : in.below(n);
        });
        for (int batch = 0; !in.empty() && batch < 512; ++batch) {
            batches.next();
            const std::string broken = treebatches::breach(model);
            FUZZ_CHECK(broken.empty(), broken << " after batch " << batch);
            const std::string wrongKey = treebatches::keyBreach(model);
            FUZZ_CHECK(wrongKey.empty(), wrongKey << " after batch " << batch);
            const int anchor = model.anchorRow();
            if (const LumoChannelTreeItem* item = model.itemAtRow(anchor)) {
                FUZZ_CHECK(model.rowOfItem(item) == anchor, "the anchor's row names another item");
            }
        }
    }
    FUZZ_CHECK(kzbase::testing::poolLiveBlocks() == blocks, "a pool block was not given back");
    kzbase::testing::reset();
    client::testing::reset();
    return 0;
}
