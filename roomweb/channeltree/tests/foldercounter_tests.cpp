// The folder counter: counts per folder and per subtree, the chain of nine entries, the
// total, the four inconsistency lines, folders that move or go with their subtrees.
#include <gtest/gtest.h>

#include <string>

#include "roomweb/channeltree/lumochanneltreefoldercounter.h"
#include "tests/support/logcapture.h"

namespace {

// A fresh counter and log capture for each test. The tests read counts back through `count` and
// the lines logged through `log`.
class FolderCounterTest : public ::testing::Test {
protected:
    // Folders 1..n in a chain below the root: 1 under the root, k+1 under k.
    void chain(int n) {
        // Folder 1 is recorded first, so each later `addFolder(sid - 1, sid)` finds its parent
        // already known. For n = 3 this builds the chain 0 → 1 → 2 → 3.
        counter.addFolder(0, 1);
        for (UID_T sid = 2; sid <= UID_T(n); ++sid)
            counter.addFolder(sid - 1, sid);
    }
    // `deep` counts the users in a folder and all its sub-folders; `direct` counts only the users
    // placed in that folder itself.
    uint64_t deep(UID_T sid) const { return counter.count(sid, true); }
    uint64_t direct(UID_T sid) const { return counter.count(sid, false); }

    LumoChannelTreeFolderCounter counter;
    LogCapture log;
};

TEST_F(FolderCounterTest, AUserCountsInNineEntriesOfItsChain) {
    chain(10);
    // In the chain 0 → 1 → … → 10, user 77 in folder 10 raises the deep counts of folders 10 down
    // to 2, which is nine entries. Folder 1 and the root stay at 0.
    counter.addItem(10, 77);
    for (UID_T sid = 2; sid <= 10; ++sid)
        EXPECT_EQ(deep(sid), 1u) << sid;
    EXPECT_EQ(deep(1), 0u);
    EXPECT_EQ(deep(0), 0u);  // the root's entry is never counted
    EXPECT_EQ(direct(10), 1u);
    EXPECT_EQ(direct(9), 0u);
    // `kNoTreeId` answers the total, whether deep or direct is asked.
    EXPECT_EQ(counter.count(kNoTreeId, false), 1u);
    EXPECT_EQ(counter.count(kNoTreeId, true), 1u);
    // A folder that was never recorded counts 0.
    EXPECT_EQ(counter.count(12345, true), 0u);
}

TEST_F(FolderCounterTest, RemovingAUserTwiceLowersOnce) {
    chain(3);
    counter.addItem(3, 7);
    counter.addItem(2, 8);
    // Adding user 7 to folder 3 again changes no count: deep(1) stays 2 for the two distinct
    // users.
    counter.addItem(3, 7);  // already there
    EXPECT_EQ(deep(1), 2u);
    EXPECT_EQ(counter.total(), 2u);
    counter.removeItem(3, 7);
    // The second removal is ignored, so the total goes from 2 to 1, not to 0.
    counter.removeItem(3, 7);
    EXPECT_EQ(deep(1), 1u);
    EXPECT_EQ(deep(3), 0u);
    EXPECT_EQ(counter.total(), 1u);
    counter.removeItem(2, 8);
    counter.removeItem(2, 8);
    for (UID_T sid = 1; sid <= 3; ++sid)
        EXPECT_EQ(deep(sid), 0u);
    EXPECT_EQ(counter.total(), 0u);
}

TEST_F(FolderCounterTest, TotalCoversEveryFolder) {
    chain(2);
    counter.addFolder(0, 20);
    counter.addItem(1, 1);
    counter.addItem(2, 2);
    // Folder 20 sits beside the chain under the root. The total still sums both branches: 2 + 2 =
    // 4.
    counter.addItem(20, 3);
    counter.addItem(20, 4);
    EXPECT_EQ(counter.count(kNoTreeId, true), 4u);
    EXPECT_EQ(deep(1), 2u);
    EXPECT_EQ(deep(20), 2u);
}

// Each of the five calls logs exactly one line, in call order, including re-adding folder 1 under
// its own recorded parent.
TEST_F(FolderCounterTest, InconsistenciesAreLoggedAtLevelTwo) {
    chain(1);
    counter.addFolder(0, 1);      // known folder
    counter.addItem(9, 5);        // unknown folder
    counter.removeItem(9, 6);     // unknown folder
    counter.removeFolder(0, 9);   // unknown folder
    counter.removeFolder(42, 1);  // unknown parent, known recorded parent
    // clang-format off
    const struct { const char* function; const char* text; } expected[] = {
        {"LumoChannelTreeFolderCounter::addFolder",
         "People numbers statistic : add folder not found, id = 1parent = 0"},
        {"LumoChannelTreeFolderCounter::addItem",
         "People numbers statistic : add item's folder not found, id = 5parent = 9"},
        {"LumoChannelTreeFolderCounter::removeItem",
         "People numbers statistic : remove item's folder not found, id = 6parent = 9"},
        {"LumoChannelTreeFolderCounter::removeFolder",
         "People numbers statistic : remove folder not found, id = 9parent = 0"},
        {"LumoChannelTreeFolderCounter::removeFolder",
         "People numbers statistic : remove parent folder not found, id = 1parent = 42"},
    };
    // clang-format on
    const auto lines = log.lines();
    // One line per call and no more: a second line from any call would fail here.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(lines[i].tag, "RoomwebTree");
        EXPECT_EQ(lines[i].level, 2);
        EXPECT_EQ(lines[i].function, expected[i].function);
        // The texts are compared byte for byte, ids and all.
        EXPECT_EQ(lines[i].textUtf8(), expected[i].text);
    }
    // The folder went although the parent given was wrong.
    EXPECT_FALSE(counter.entries().contains(1));
}

TEST_F(FolderCounterTest, IdsAreWrittenUnsigned) {
    // `addItem` takes the folder first and the user second. kNoTreeId − 1 prints as
    // 18446744073709551614, so ids are written as 64-bit unsigned numbers, not as negatives.
    counter.addItem(kNoTreeId - 1, kNoTreeId - 2);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].textUtf8(),
              "People numbers statistic : add item's folder not found, id = "
              "18446744073709551613parent = 18446744073709551614");
}

TEST_F(FolderCounterTest, AMovedFolderTakesItsCountsAlong) {
    // 1 and 2 under the root, 3 under 1 with a sub-folder 4; users in 3 and 4.
    counter.addFolder(0, 1);
    counter.addFolder(0, 2);
    counter.addFolder(1, 3);
    counter.addFolder(3, 4);
    counter.addItem(3, 30);
    counter.addItem(4, 40);
    counter.addItem(4, 41);
    EXPECT_EQ(deep(1), 3u);
    // Moving folder 3 under folder 2 carries its subtree's three users along. Deep(1) falls from 3
    // to 0 and deep(2) rises from 0 to 3.
    counter.addFolder(2, 3);
    EXPECT_EQ(deep(1), 0u);
    EXPECT_EQ(deep(2), 3u);
    EXPECT_EQ(deep(3), 3u);
    EXPECT_EQ(deep(4), 2u);
    EXPECT_EQ(counter.total(), 3u);
    // Later changes follow the new chain.
    counter.removeItem(4, 40);
    EXPECT_EQ(deep(2), 2u);
    EXPECT_EQ(deep(1), 0u);
}

TEST_F(FolderCounterTest, AFolderCannotMoveBelowItself) {
    chain(3);
    counter.addItem(3, 9);
    // Putting folder 1 under its own descendant 3 is refused. Its parent stays 0 and every count
    // is unchanged.
    counter.addFolder(3, 1);
    EXPECT_EQ(counter.entries().value(1).parent, 0u);
    EXPECT_EQ(deep(1), 1u);
    EXPECT_EQ(deep(3), 1u);
}

TEST_F(FolderCounterTest, FoldersRecordedBeforeTheirParentCountIntoItOnceItComes) {
    // Folder 6 is kept under the unknown folder 5. Once 5 arrives under the root, 6's two users
    // count into 5.
    counter.addFolder(5, 6);  // 5 is not known yet
    counter.addItem(6, 60);
    counter.addItem(6, 61);
    EXPECT_EQ(deep(6), 2u);
    counter.addFolder(0, 5);
    EXPECT_EQ(deep(5), 2u);
    counter.removeItem(6, 60);
    EXPECT_EQ(deep(5), 1u);
    EXPECT_EQ(deep(6), 1u);
    // Removing 5 takes 6 with it, so only the root's entry is left.
    counter.removeFolder(0, 5);
    EXPECT_EQ(counter.total(), 0u);
    EXPECT_TRUE(counter.entries().contains(0));
    EXPECT_EQ(counter.entries().size(), 1);
}

TEST_F(FolderCounterTest, RemovingAFolderRemovesItsSubtree) {
    chain(3);
    counter.addFolder(0, 10);
    counter.addItem(1, 100);
    counter.addItem(2, 200);
    counter.addItem(3, 300);
    counter.addItem(3, 301);
    counter.addItem(10, 1000);
    // Removing folder 2 drops folder 3 with it, along with their three users. The total falls from
    // 5 to 2.
    counter.removeFolder(1, 2);
    EXPECT_EQ(deep(1), 1u);
    EXPECT_EQ(counter.total(), 2u);
    EXPECT_FALSE(counter.entries().contains(2));
    EXPECT_FALSE(counter.entries().contains(3));
    // Their users are gone: removing them again changes nothing.
    counter.removeItem(3, 300);
    EXPECT_EQ(counter.total(), 2u);
    // The sub-folder went with its parent.
    counter.removeFolder(2, 3);
    // Folder 3 is already gone, so this removal logs "not found" and changes no count.
    EXPECT_TRUE(log.contains("remove folder not found, id = 3parent = 2"));
    EXPECT_EQ(counter.total(), 2u);
}

}  // namespace
