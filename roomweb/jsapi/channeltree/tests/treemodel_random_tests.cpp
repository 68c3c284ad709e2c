// Random batches over a small channel, as a client with inconsistent rows might send
// them (unknown parents and ids, users moved without leaving, bags missing, pool
// allocations failing), with what must always hold checked after each batch: rows and
// items answer each other, every item hangs under the root, users stand before
// folders, and every count equals what the folders' users give.
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <memory>
#include <random>

#include "kzbase/testing.h"
#include "roomweb/jsapi/channeltree/lumochanneltreemodel.h"
#include "tests/support/clientfixture.h"

namespace {

using Item = LumoChannelTreeItem;

// Drives one model through random calls and checks its invariants after each call. The model is
// held through `owned` so the test can destroy it and then compare pool blocks.
class TreeModelRandomTest : public ClientTest {
protected:
    using Entries = LumoChannelTreeModel::Entries;
    using PropBag = client::testing::PropBag;

    // A fixed seed makes every run take the same batches, so a failure repeats.
    std::mt19937 rng{20261214};
    std::unique_ptr<LumoChannelTreeModel> owned = std::make_unique<LumoChannelTreeModel>();
    LumoChannelTreeModel& model = *owned;

    // Returns 0 for an n of 0 instead of dividing by zero.
    uint32_t below(uint32_t n) { return n ? rng() % n : 0; }
    // Ids 0 (absent), the top channel, sub-channels 1..8 and a few unknown ones.
    UID_T folderId() {
        const uint32_t r = below(12);
        // Worked example: r of 0 gives 0, 1 gives the top channel, 2 to 9 give ids 1 to 8, and 10
        // and 11 give the unknown ids 110 and 111.
        return r == 0 ? 0 : r == 1 ? UID_T(kSid) : r < 10 ? UID_T(r - 1) : UID_T(100 + r);
    }
    // Forty user ids make repeats likely, both within one batch and across batches.
    UID_T userId() { return below(40); }
    comptr<IPropBagWrapper> randomUserBag() {
        // One bag in ten is missing and one in eight lacks a nickname, so the model also sees
        // users without either.
        if (below(10) == 0)
            return {};
        static const wchar_t* const nicks[] = {L"a", L"b", L"\u00e9", L"", L"x\ny", L"zz"};
        comptr<PropBag> bag = client::testing::make<PropBag>();
        if (below(8) != 0)
            bag->setString(L"strNickname", nicks[below(6)]);
        // dwVipChannelTop is 1 one time in four and 0 otherwise.
        bag->setUInt32(L"dwVipChannelTop", below(4) == 0)
            .setUInt32(L"dwSortValue", below(3))
            .setUInt32(L"dwVipJifen", below(3))
            .setUInt32(L"dwUinfoJifen", below(100))
            .setUInt32(L"dwRole", below(100))
            .setUInt32(L"dwRank", below(5));
        // Each of the three keys is marked changed one time in three, independently of the others.
        for (const wchar_t* key : {L"strNickname", L"dwVipJifen", L"dwRank"}) {
            if (below(3) == 0)
                bag->markChanged(key);
        }
        return bag.get();
    }
    comptr<IPropBagWrapper> randomFolderBag() {
        if (below(8) == 0)
            return {};
        comptr<PropBag> bag = client::testing::make<PropBag>();
        bag->setString(L"strName", L"f").setUInt32(L"dwSubChannelOrder", below(4));
        bag->setBool(L"bIsChargeCh", below(3) == 0);
        if (below(2) == 0)
            bag->markChanged(L"dwSubChannelOrder");
        return bag.get();
    }
    Entries users(int n) {
        Entries out;
        for (int i = 0; i < n; ++i)
            out.append({userId(), randomUserBag()});
        return out;
    }
    Entries folders(int n) {
        Entries out;
        for (int i = 0; i < n; ++i)
            out.append({folderId(), randomFolderBag()});
        return out;
    }

    void randomBatch() {
        // One batch in 25 makes a pool allocation fail; failures are switched off again after the
        // batch, whatever ran.
        if (below(25) == 0)
            kzbase::testing::failPoolAllocations(1);
        const int n = 1 + int(below(3));
        // Sixteen cases weight the calls: adding users takes three cases, adding folders and
        // moving users take two each, and every other call takes one.
        switch (below(16)) {
            case 0:
            case 1:
                // A quarter of folder batches go under parent 0.
                model.addFolders(below(4) == 0 ? 0 : folderId(), folders(n));
                break;
            case 2:
            case 3:
            case 4:
                model.addUsers(folderId(), users(n), below(5) != 0);
                break;
            case 5:
                model.addUser(folderId(), userId(), randomUserBag(), below(5) != 0);
                break;
            case 6:
            case 7:
                model.moveUsers(folderId(), users(n), folderId());
                break;
            case 8:
                model.removeUsers(folderId(), users(n));
                break;
            case 9:
                model.removeFolders(folderId(), folders(1));
                break;
            case 10:
                model.updateUsers(users(n));
                break;
            case 11:
                model.updateFolders(folders(n));
                break;
            case 12:
                below(2) ? model.expandAllFolders() : model.collapseAllFolders();
                break;
            case 13:
                below(2) ? model.expandFolder(folderId()) : model.collapseFolder(folderId());
                break;
            case 14:
                // Anchor rows range from -1 to rowCount, so each end is overshot by one.
                model.setAnchorRow(int(below(uint32_t(model.rowCount() + 2))) - 1);
                model.setCurrentUser(userId());
                break;
            case 15:
                model.setRankOrder(below(2) == 0);
                break;
        }
        kzbase::testing::failPoolAllocations(0);
    }

    // Every row maps to an item and back, and the row just past the end has no item.
    void checkRows() {
        const int rows = model.rowCount();
        for (int row = 0; row < rows; ++row) {
            const Item* item = model.itemAtRow(row);
            ASSERT_NE(item, nullptr) << "row " << row;
            ASSERT_EQ(model.rowOfItem(item), row);
        }
        EXPECT_EQ(model.itemAtRow(rows), nullptr);
        // The anchor may name a user that went with its folder: only its item is checked.
        const int anchor = model.anchorRow();
        if (const Item* item = model.itemAtRow(anchor)) {
            EXPECT_EQ(model.rowOfItem(item), anchor);
        }
        // Only the upper bound of the current row is checked.
        EXPECT_LT(model.currentRow(), rows);
    }

    // Every item of the tables hangs under the root, users directly in folders, users
    // before folders among every item's children.
    void checkTree() {
        // An empty model has no root and nothing to walk.
        if (!model.root())
            return;
        std::vector<const Item*> pending{model.root()};
        while (!pending.empty()) {
            const Item* item = pending.back();
            pending.pop_back();
            int users = 0;
            for (int i = 0; i < item->childCount(); ++i) {
                const Item* child = item->child(i);
                ASSERT_EQ(child->parent(), item);
                if (child->hasFlag(Item::FolderFlag)) {
                    ASSERT_EQ(model.folderItem(child->id()), child);
                    pending.push_back(child);
                } else {
                    // users counts the users seen so far, which equals i only while no folder has
                    // come before.
                    ASSERT_EQ(users, i) << "a user after a folder";
                    // Users never hang directly under the root.
                    ASSERT_NE(item, model.root());
                    ASSERT_EQ(model.userItem(child->id()), child);
                    ++users;
                }
            }
            ASSERT_EQ(item->userChildCount(), users);
        }
    }

    // The counter against its own entries: the total is every folder's users, and each
    // folder counts the users of the folders whose chain of nine reaches it.
    void checkCounts() {
        const auto& entries = model.counter().entries();
        uint64_t total = 0;
        QHash<UID_T, uint64_t> expected;
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            const uint64_t users = it->users.size();
            total += users;
            UID_T sid = it.key();
            // Worked example: folder 5 has parent 2, and 2 has parent kNoTreeId. Folder 5's 3
            // users add 3 to folder 5 only, because an entry whose parent is kNoTreeId is never
            // counted. At most nine entries are reached, and an unknown sid stops the walk.
            for (int i = 0; i < 9 && users; ++i) {
                auto e = entries.constFind(sid);
                if (e == entries.constEnd() || e->parent == kNoTreeId)
                    break;
                expected[sid] += users;
                sid = e->parent;
            }
        }
        EXPECT_EQ(model.counter().total(), total);
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            EXPECT_EQ(it->count, expected.value(it.key())) << "folder " << it.key();
    }
};

TEST_F(TreeModelRandomTest, InvariantsHoldThroughRandomBatches) {
    // The count of live pool blocks before the run; once the model is destroyed, the count must be
    // back to this value.
    const long blocks = kzbase::testing::poolLiveBlocks();
    for (int batch = 0; batch < 3000; ++batch) {
        SCOPED_TRACE(batch);
        randomBatch();
        checkRows();
        checkTree();
        checkCounts();
        // Stops at the first failing batch, so later batches don't pile errors onto a broken
        // state.
        if (HasFailure())
            return;
    }
    // Destroying the model releases every item, which is what lets the pool count return to where
    // it started.
    owned.reset();
    EXPECT_EQ(kzbase::testing::poolLiveBlocks(), blocks);
}

}  // namespace
