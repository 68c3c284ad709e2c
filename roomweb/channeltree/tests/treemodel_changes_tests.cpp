// The tree model as it changes: updates and moves, the current row and the anchor
// across changes, counts, pool storage and client rows that are not what they should be.
#include <gtest/gtest.h>

#include "kzbase/testing.h"
#include "roomweb/channeltree/tests/treefixture.h"

namespace {

using Item = LumoChannelTreeItem;

// The top channel with two expanded sub-channels: F (users a..e) and G (user z).
class TreeChangesTest : public TreeModelTest {
protected:
    static constexpr UID_T F = 88005, G = 88006;
    TreeChangesTest() {
        addFolder(0, kSid, L"top");
        addFolder(kSid, F, L"F", 2);
        addFolder(kSid, G, L"G", 1);
        for (UID_T uid = 1; uid <= 5; ++uid)
            addUser(F, uid, std::wstring(1, wchar_t(L'a' + uid - 1)));
        addUser(G, 26, L"z");
        model.expandFolder(F);
        model.expandFolder(G);
    }
    int rowOfUser(UID_T uid) const { return model.rowOfItem(model.userItem(uid)); }
};

TEST_F(TreeChangesTest, Layout) {
    EXPECT_EQ(rows(),
              "3 88001 top\n"
              "  3 88005 F\n"
              "    0 1 a\n"
              "    0 2 b\n"
              "    0 3 c\n"
              "    0 4 d\n"
              "    0 5 e\n"
              "  3 88006 G\n"
              "    0 26 z\n");
}

TEST_F(TreeChangesTest, TheAnchorFollowsItsUser) {
    model.setAnchorRow(rowOfUser(4));
    EXPECT_EQ(model.anchorRow(), 5);
    model.removeUsers(F, ids({1}));
    EXPECT_EQ(model.anchorRow(), 4);
    addUser(F, 7, L"aa");
    addUser(F, 8, L"ab");
    EXPECT_EQ(model.anchorRow(), 6);
    model.collapseFolder(F);
    EXPECT_EQ(model.anchorRow(), -1);  // hidden
    model.expandFolder(F);
    EXPECT_EQ(model.anchorRow(), 6);
}

TEST_F(TreeChangesTest, RemovingTheAnchorUserAnchorsWhatNowStandsAtItsRow) {
    model.setAnchorRow(rowOfUser(3));  // row 4
    model.removeUsers(F, ids({3}));
    EXPECT_EQ(model.anchorRow(), 4);
    EXPECT_EQ(model.itemAtRow(4)->id(), 4u);
    // The new anchor is d: removing a user above it moves it up.
    model.removeUsers(F, ids({1}));
    EXPECT_EQ(model.anchorRow(), 3);
    // Moving the anchor user elsewhere also re-anchors.
    model.moveUsers(F, one(4, userBag(L"d")), G);
    EXPECT_EQ(model.anchorRow(), 3);
    EXPECT_EQ(model.itemAtRow(3)->id(), 5u);
}

TEST_F(TreeChangesTest, TheAnchorAtTheLastRowIsClearedWhenItsUserGoes) {
    model.setAnchorRow(model.rowCount() - 1);  // z
    model.removeUsers(G, ids({26}));
    EXPECT_EQ(model.anchorRow(), 0);
    model.setAnchorRow(model.rowCount());
    EXPECT_EQ(model.anchorRow(), 0);
}

TEST_F(TreeChangesTest, RemovingAFolderLeavesTheAnchorAlone) {
    model.setAnchorRow(rowOfUser(26));
    const int row = model.anchorRow();
    model.removeFolders(kSid, ids({G}));
    EXPECT_EQ(model.userItem(26), nullptr);
    // The anchor names a user that is gone: it keeps its last row until a user with
    // that uid shows up again.
    EXPECT_EQ(model.anchorRow(), row);
    addUser(F, 26, L"z");
    EXPECT_EQ(model.anchorRow(), rowOfUser(26));
}

TEST_F(TreeChangesTest, TheCurrentRowFollowsItsItem) {
    EXPECT_EQ(model.currentRow(), -1);
    EXPECT_EQ(model.setCurrentUser(26), 8);
    addUser(F, 9, L"f");
    EXPECT_EQ(model.currentRow(), 9);
    model.collapseFolder(F);
    EXPECT_EQ(model.currentRow(), 3);
    EXPECT_EQ(model.setCurrentFolder(G), 2);
    model.removeFolders(kSid, ids({G}));
    EXPECT_EQ(model.currentRow(), -1);
    EXPECT_EQ(model.setCurrentUser(12345), -1);
}

TEST_F(TreeChangesTest, UpdatesResortOnlyWhenASortKeyIsMarked) {
    // A new nickname without a change mark keeps the place but shows the new text.
    model.updateUsers(one(1, userBag(L"zz")));
    EXPECT_EQ(childIds(F), (std::vector<UID_T>{1, 2, 3, 4, 5}));
    EXPECT_EQ(model.userItem(1)->text(), "zz");
    // With the mark it moves.
    comptr<PropBag> marked = userBag(L"zz");
    marked->markChanged(L"strNickname");
    model.updateUsers(one(1, marked));
    EXPECT_EQ(childIds(F), (std::vector<UID_T>{2, 3, 4, 5, 1}));
    EXPECT_FALSE(model.userItem(1)->hasFlag(Item::SortKeyChangedFlag));
    // Any of the sort keys.
    for (const wchar_t* key :
         {L"dwVipChannelTop", L"dwVipJifen", L"dwSortValue", L"dwRole", L"dwUinfoJifen"}) {
        SCOPED_TRACE(QString::fromWCharArray(key).toStdString());
        comptr<PropBag> bag = userBag(L"zz");
        bag->setUInt32(L"dwRole", 100).markChanged(key);
        model.updateUsers(one(1, bag));
        EXPECT_EQ(childIds(F).front(), 1u);
        model.updateUsers(one(1, marked));
        EXPECT_EQ(childIds(F).back(), 1u);
    }
    // In rank order only the rank counts.
    model.setRankOrder(true);
    comptr<PropBag> ranked = userBag(L"zz");
    ranked->setUInt32(L"dwRole", 100).markChanged(L"dwRole");
    model.updateUsers(one(1, ranked));
    EXPECT_EQ(childIds(F).back(), 1u);
}

TEST_F(TreeChangesTest, AnUpdateWithoutABagKeepsThePlace) {
    model.updateUsers(one(5, {}));
    EXPECT_EQ(childIds(F), (std::vector<UID_T>{1, 2, 3, 4, 5}));
    EXPECT_EQ(model.userItem(5)->text(), "Lumo-loading..");
    EXPECT_EQ(model.userItem(5)->bag().get(), nullptr);
    model.updateUsers(one(12345, userBag(L"x")));  // unknown: skipped
    EXPECT_EQ(model.userItem(12345), nullptr);
}

TEST_F(TreeChangesTest, FolderUpdatesReplaceByOrderWhenMarked) {
    comptr<PropBag> bag = folderBag(L"G2", 3);
    model.updateFolders(one(G, bag));
    EXPECT_EQ(model.folderText(G), "G2");
    EXPECT_EQ(model.rowOfItem(model.folderItem(G)), 7);  // not marked: same place
    bag->markChanged(L"dwSubChannelOrder");
    model.updateFolders(one(G, bag));
    EXPECT_EQ(rows(),
              "3 88001 top\n"
              "  3 88006 G2\n"
              "    0 26 z\n"
              "  3 88005 F\n"
              "    0 1 a\n"
              "    0 2 b\n"
              "    0 3 c\n"
              "    0 4 d\n"
              "    0 5 e\n");
    // The top channel keeps its place whatever its bag says.
    comptr<PropBag> top = folderBag(L"top", 0);
    top->markChanged(L"dwSubChannelOrder");
    model.updateFolders(one(kSid, top));
    EXPECT_EQ(model.folderItem(kSid)->order(), 2147483647u);
}

TEST_F(TreeChangesTest, MovesKeepOneItemAndOneCount) {
    model.moveUsers(F, one(2, userBag(L"b")), G);
    EXPECT_EQ(model.userItem(2)->parent(), model.folderItem(G));
    EXPECT_EQ(childIds(F), (std::vector<UID_T>{1, 3, 4, 5}));
    EXPECT_EQ(model.userCount(F, false), 4);
    EXPECT_EQ(model.userCount(G, false), 2);
    // A user that shows up in another folder without leaving the first moves too.
    model.addUsers(G, one(3, userBag(L"c")), true);
    EXPECT_EQ(childIds(F), (std::vector<UID_T>{1, 4, 5}));
    EXPECT_EQ(childIds(G), (std::vector<UID_T>{2, 3, 26}));
    EXPECT_EQ(model.userCount(F, false), 3);
    EXPECT_EQ(model.userCount(G, false), 3);
    EXPECT_EQ(model.userCount(kSid, true), 6);
    EXPECT_EQ(model.userCount(kNoTreeId, true), 6);
}

// A user without a nickname logs once for each item made for it, and not when it is
// already where a batch puts it.
TEST_F(TreeChangesTest, AnEmptyNicknameIsLoggedOnceForEachItemMade) {
    enum Step { Add, Move };
    const struct {
        const char* name;
        Step step;
        UID_T from, to;
        size_t lines;
        UID_T parent;
    } cases[] = {
        {"again where it is", Add, 0, F, 0, F},
        {"added elsewhere", Add, 0, G, 1, G},
        {"moved", Move, F, G, 1, G},
        {"moved within its folder", Move, F, F, 1, F},
        {"moved from where it is not", Move, G, F, 0, F},
        {"moved to an unknown folder", Move, F, 777, 0, 0},
    };
    // A nickname that is no text reads as none.
    const auto noText = [] {
        comptr<PropBag> bag = client::testing::make<PropBag>();
        bag->setUInt32(L"strNickname", 5);
        return one(60, bag);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UID_T uid = 60;
        model.addUsers(F, noText(), true);
        const size_t before = log.find("nickname empty: ").size();
        if (c.step == Add)
            model.addUsers(c.to, noText(), true);
        else
            model.moveUsers(c.from, noText(), c.to);
        const auto lines = log.find("nickname empty: ");
        ASSERT_EQ(lines.size() - before, c.lines);
        if (c.lines) {
            EXPECT_EQ(lines.back().function, "LumoChannelTreeNodeItem::text");
        }
        const Item* user = model.userItem(uid);
        EXPECT_EQ(user ? user->parent()->id() : 0, c.parent);
        if (user) {
            EXPECT_EQ(user->text(), "Lumo_User");
        }
        model.removeUsers(user ? c.parent : F, one(uid, {}));
    }
}

TEST_F(TreeChangesTest, UsersNotPlacedAreCountedOnly) {
    model.addUsers(F, one(40, userBag(L"hidden")), false);
    EXPECT_EQ(model.userItem(40), nullptr);
    EXPECT_EQ(model.userCount(F, false), 6);
    const Item* placed = model.addUser(F, 40, userBag(L"hidden").get(), true);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed, model.userItem(40));
    EXPECT_EQ(model.userCount(F, false), 6);
    // addUsers needs a known folder for anything to happen.
    model.addUsers(777, one(41, userBag(L"x")), true);
    EXPECT_EQ(model.userCount(kNoTreeId, true), 7);
}

TEST_F(TreeChangesTest, RemovingAFolderDropsItsSubtree) {
    addFolder(F, 88020, L"sub");
    addUser(88020, 30, L"deep");
    model.removeFolders(kSid, ids({F}));
    for (UID_T uid : {1, 2, 3, 4, 5, 30})
        EXPECT_EQ(model.userItem(uid), nullptr) << uid;
    EXPECT_EQ(model.folderItem(88020), nullptr);
    EXPECT_EQ(model.userCount(kNoTreeId, true), 1);
    EXPECT_EQ(rows(),
              "3 88001 top\n"
              "  3 88006 G\n"
              "    0 26 z\n");
    // Removing it again, or a user of it, changes nothing.
    model.removeFolders(kSid, ids({F}));
    model.removeUsers(F, ids({1}));
    EXPECT_EQ(model.rowCount(), 3);
}

// Client rows are outside input.
TEST_F(TreeChangesTest, AbsentIdsAreSkippedAndNotCounted) {
    model.addUsers(F, ids({0, kNoTreeId}), true);
    model.addFolders(kSid, ids({0, kNoTreeId}));
    model.moveUsers(F, ids({0}), G);
    EXPECT_EQ(model.userCount(kNoTreeId, true), 6);
    EXPECT_EQ(model.rowCount(), 9);
    EXPECT_EQ(model.userItem(0), nullptr);
    EXPECT_EQ(model.folderItem(0), nullptr);
}

TEST_F(TreeChangesTest, MissingPropertiesReadAsZeroOrEmpty) {
    model.addUsers(F, ids({50}), true);  // no bag at all
    comptr<PropBag> empty = client::testing::make<PropBag>();
    model.addUsers(F, one(51, empty), true);
    model.addFolders(kSid, one(88030, empty));
    EXPECT_EQ(model.userItem(50)->text(), "Lumo-loading..");
    EXPECT_EQ(model.userItem(51)->text(), "Lumo-loading..");
    EXPECT_EQ(model.folderText(88030), "");
    EXPECT_EQ(model.folderItem(88030)->order(), 0u);
    // Low users with "L" texts go after the letters a..e.
    EXPECT_EQ(childIds(F), (std::vector<UID_T>{50, 51, 1, 2, 3, 4, 5}));
}

TEST_F(TreeModelTest, AFailedAllocationSkipsItsEntry) {
    addFolder(0, kSid, L"top");
    kzbase::testing::failPoolAllocations(1);
    model.addFolders(kSid, ids({88005, 88006}));
    EXPECT_EQ(model.folderItem(88005), nullptr);
    ASSERT_NE(model.folderItem(88006), nullptr);
    kzbase::testing::failPoolAllocations(1);
    Entries users = one(1, userBag(L"a"));
    users.append({2, comptr<IPropBagWrapper>(userBag(L"b").get())});
    model.addUsers(88006, users, true);
    EXPECT_EQ(model.userItem(1), nullptr);
    EXPECT_NE(model.userItem(2), nullptr);
    EXPECT_EQ(model.userCount(88006, false), 2);  // counted all the same
}

TEST(TreeModelPoolTest, EveryPoolBlockIsGivenBack) {
    const long before = kzbase::testing::poolLiveBlocks();
    {
        LumoChannelTreeModel model;
        model.addFolders(0, {{1, {}}, {2, {}}});
        model.addFolders(1, {{3, {}}});
        for (UID_T uid = 10; uid < 60; ++uid)
            model.addUsers(1 + uid % 3, {{uid, {}}}, true);
        model.moveUsers(1, {{13, {}}, {16, {}}}, 2);
        model.removeUsers(2, {{11, {}}});
        model.removeFolders(1, {{3, {}}});
        EXPECT_GT(kzbase::testing::poolLiveBlocks(), before);
    }
    EXPECT_EQ(kzbase::testing::poolLiveBlocks(), before);
}

// A user who leaves leaves its storage for the next one: users coming and going, moves
// among them, take nothing more from the pool once the first have gone.
TEST(TreeModelPoolTest, UsersLeavingMakeRoomForUsersArriving) {
    LumoChannelTreeModel model;
    model.addFolders(0, {{1, {}}, {2, {}}});
    for (UID_T uid = 10; uid < 20; ++uid)
        model.addUsers(1, {{uid, {}}}, true);
    model.removeUsers(1, {{10, {}}, {11, {}}, {12, {}}});
    const long blocks = kzbase::testing::poolLiveBlocks();
    model.addUsers(2, {{30, {}}, {31, {}}}, true);
    model.moveUsers(1, {{13, {}}}, 2);
    model.addUsers(1, {{32, {}}}, true);
    EXPECT_EQ(kzbase::testing::poolLiveBlocks(), blocks);
    EXPECT_EQ(model.userCount(2, false), 3);
    EXPECT_EQ(model.userCount(1, false), 7);
    model.addUsers(1, {{33, {}}}, true);
    EXPECT_EQ(kzbase::testing::poolLiveBlocks(), blocks + 1);
}

}  // namespace
