// The tree model's shape: rows and ranges, the order of siblings, expanding and
// collapsing, nested sub-channels fed parents first.
#include <gtest/gtest.h>

#include "roomweb/channeltree/foldergroups.h"
#include "roomweb/channeltree/tests/treefixture.h"

namespace {

using Item = LumoChannelTreeItem;

// Root → T (expanded; users u1, u2; folders A collapsed with a hidden user, B expanded
// with user u3).
class RowsExampleTest : public TreeModelTest {
protected:
    // T (88001) is the joined channel's top sid, as the sibling-order test notes. A gets order 2
    // and B order 1, so A's row comes before B's because a higher order goes first. u4 sits in A,
    // which is never expanded here, so u4 has no row.
    static constexpr UID_T T = 88001, A = 88003, B = 88004;
    RowsExampleTest() {
        addFolder(0, T, L"T");
        addFolder(T, A, L"A", 2);
        addFolder(T, B, L"B", 1);
        addUser(T, 11, L"u1");
        addUser(T, 12, L"u2");
        addUser(B, 13, L"u3");
        addUser(A, 14, L"u4");
        // Only B is expanded explicitly. T still shows as expanded in the rows below. A stays
        // collapsed, so it shows its flag value 1 and no children.
        model.expandFolder(B);
    }
};

// In these rows the leading number reads 3 for an expanded folder, 1 for a collapsed one and 0 for
// a user. Indentation grows by two spaces per depth level under T.
TEST_F(RowsExampleTest, RowsAndRanges) {
    EXPECT_EQ(rows(),
              "3 88001 T\n"
              "  0 11 u1\n"
              "  0 12 u2\n"
              "  1 88003 A\n"
              "  3 88004 B\n"
              "    0 13 u3\n");
    EXPECT_EQ(model.rowCount(), 6);
    // There is one range per folder, in row order, and collapsed A still gets one. Positions are
    // rows plus one, with the root at position 0. Each range runs from the folder's own position
    // to its last visible descendant's. For example, B is at row 4, so position 5, and its u3 is
    // at row 5, so position 6: {5, 6}. A shows nothing below itself, so it gets {4, 4}.
    const QVector<RowRange>& ranges = model.ranges();
    ASSERT_EQ(ranges.size(), 4);
    // clang-format off
    const struct { UID_T id; int first; int last; } expected[] = {
        {0, 0, 6},
        {T, 1, 6},
        {A, 4, 4},
        {B, 5, 6},
    };
    // clang-format on
    for (int i = 0; i < ranges.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ranges[i].folder->id(), expected[i].id);
        EXPECT_EQ(ranges[i].firstPos, expected[i].first);
        EXPECT_EQ(ranges[i].lastPos, expected[i].last);
    }
}

// Out-of-range rows give nullptr. The root has no row of its own, so it answers -1, just as a null
// item does.
TEST_F(RowsExampleTest, ItemsAndRowsAnswerEachOther) {
    EXPECT_EQ(model.itemAtRow(-1), nullptr);
    EXPECT_EQ(model.itemAtRow(model.rowCount()), nullptr);
    EXPECT_EQ(model.rowOfItem(nullptr), -1);
    EXPECT_EQ(model.rowOfItem(model.root()), -1);
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.rowOfItem(model.itemAtRow(row)), row) << row;
    // A user inside the collapsed A has no row: its index would name B's row.
    EXPECT_EQ(model.rowOfItem(model.userItem(14)), -1);
    // Folders directly under the root are at depth 0, and a user is one level below its folder: u1
    // under T is at 1, and u3 under B is at 2. An unknown sid gives depth 0, empty text and no
    // children.
    EXPECT_EQ(model.folderDepth(T), 0);
    EXPECT_EQ(model.folderDepth(A), 1);
    EXPECT_EQ(model.userDepth(11), 1);
    EXPECT_EQ(model.userDepth(13), 2);
    EXPECT_EQ(model.folderDepth(999), 0);
    EXPECT_EQ(model.folderText(A), "A");
    EXPECT_EQ(model.folderText(999), "");
    // This is true although A is collapsed: the hidden u4 still counts as a child.
    EXPECT_TRUE(model.folderHasChildren(A));
    EXPECT_FALSE(model.folderHasChildren(999));
}

TEST_F(RowsExampleTest, CollapsingAllKeepsTheRoot) {
    // After collapsing everything, only T's row is left, and it now shows flag 1.
    model.collapseAllFolders();
    EXPECT_FALSE(model.allExpanded());
    EXPECT_EQ(rows(), "1 88001 T\n");
    EXPECT_EQ(model.rowOfItem(model.folderItem(A)), -1);
    EXPECT_EQ(model.rowOfItem(model.userItem(11)), -1);
    // Expanding A alone brings T back open too, so the rows show T's users again. B, collapsed by
    // the call above, shows flag 1 without u3.
    model.expandFolder(A);
    EXPECT_EQ(rows(),
              "3 88001 T\n"
              "  0 11 u1\n"
              "  0 12 u2\n"
              "  3 88003 A\n"
              "    0 14 u4\n"
              "  1 88004 B\n");
    model.collapseFolder(T);
    EXPECT_EQ(rows(), "1 88001 T\n");
    // An unknown sid changes nothing.
    model.collapseFolder(999);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(TreeModelTest, EmptyAndRootOnlyModels) {
    // A fresh model has no root and no rows.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.itemAtRow(0), nullptr);
    // An empty list under parent 0 creates no root.
    model.addFolders(0, {});
    EXPECT_EQ(model.root(), nullptr);
    // The first real folder creates a root named "DummyRoot" with flags 3. Only kSid gets a row;
    // the root has none.
    model.addFolders(kNoTreeId, ids({kSid}));
    ASSERT_NE(model.root(), nullptr);
    EXPECT_EQ(model.root()->text(), "DummyRoot");
    EXPECT_EQ(model.root()->flags(), 3u);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.itemAtRow(0), model.folderItem(kSid));
    // An unknown parent adds nothing.
    model.addFolders(4242, ids({5}));
    EXPECT_EQ(model.folderItem(5), nullptr);
}

// A user's place among its siblings.
struct UserSpec {
    UID_T uid;
    const wchar_t* nick;
    // These fields are in initializer order, so {1, L"a", 1, 5} means top 1 and sortValue 5. Each
    // field is written to a bag property below.
    uint32_t top = 0, sortValue = 0, vipJifen = 0, uinfoJifen = 0, role = 0, rank = 0;
};

TEST_F(TreeModelTest, SiblingOrderOfUsers) {
    // clang-format off
    const struct {
        const char* name;
        bool rankOrder;
        // Arrivals are added one by one in the listed order, and order holds the expected child
        // ids under kSid.
        std::vector<UserSpec> arrivals;
        std::vector<UID_T> order;
    } rows[] = {
        {"channel-top VIP first", false,
         {{1, L"a"}, {2, L"z", 1}}, {2, 1}},
        {"higher sort value first among VIPs", false,
         {{1, L"a", 1, 5}, {2, L"b", 1, 9}}, {2, 1}},
        {"higher VIP points on a sort-value tie", false,
         {{1, L"a", 1, 5, 10}, {2, L"b", 1, 5, 20}}, {2, 1}},
        {"sort value counts only for VIPs", false,
         {{1, L"b", 0, 9}, {2, L"a", 0, 1}}, {2, 1}},
        {"users with points or a role before low users", false,
         {{1, L"a", 0, 0, 0, 59, 65}, {2, L"z", 0, 0, 0, 60}, {3, L"y", 0, 0, 0, 0, 66}},
         {3, 2, 1}},
        {"texts by UTF-16 code unit", false,
         {{1, L"\u00e9"}, {2, L"a"}, {3, L"Z"}, {4, L"B"}, {5, L"\uff21"}, {6, L"\U0001F600"}},
         {4, 3, 2, 1, 6, 5}},
        {"ties keep their arrival order", false,
         {{3, L"same"}, {1, L"same"}, {2, L"same"}}, {3, 1, 2}},
        {"rank order: ascending rank, ties in arrival order", true,
         {{1, L"a", 1, 0, 0, 0, 0, 3}, {2, L"b", 0, 0, 0, 0, 0, 1}, {3, L"c", 0, 0, 0, 0, 0, 2},
          {4, L"d", 0, 0, 0, 0, 0, 1}},
         {2, 4, 3, 1}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh model, so that arrival order and the rank setting never carry over
        // between rows.
        LumoChannelTreeModel m;
        // The rank setting is chosen before any user arrives.
        m.setRankOrder(row.rankOrder);
        m.addFolders(0, ids({kSid}));
        for (const UserSpec& u : row.arrivals) {
            comptr<PropBag> bag = userBag(u.nick);
            bag->setUInt32(L"dwVipChannelTop", u.top)
                .setUInt32(L"dwSortValue", u.sortValue)
                .setUInt32(L"dwVipJifen", u.vipJifen)
                .setUInt32(L"dwUinfoJifen", u.uinfoJifen)
                .setUInt32(L"dwRole", u.role)
                .setUInt32(L"dwRank", u.rank);
            // Each user goes into kSid on its own call, so arrival order is the order of the
            // table.
            m.addUsers(kSid, one(u.uid, bag), true);
        }
        std::vector<UID_T> order;
        const Item* folder = m.folderItem(kSid);
        // The resulting order is read straight from the folder's children, in child order.
        for (int i = 0; i < folder->childCount(); ++i)
            order.push_back(folder->child(i)->id());
        EXPECT_EQ(order, row.order);
    }
}

TEST_F(TreeModelTest, SiblingOrderOfFolders) {
    // The joined channel's top sid is 88001: as a folder it goes before every other.
    addFolder(0, 10, L"ten", 5);
    addFolder(0, 11, L"eleven", 0);
    addFolder(0, kSid, L"top", 0);
    addFolder(0, 12, L"twelve", 5);  // after the other 5
    // 2147483646 is the largest order given here, yet kSid still goes before it, because kSid's
    // own order is reported as 2147483647.
    addFolder(0, 13, L"big", 2147483646);
    std::vector<UID_T> order;
    for (int i = 0; i < model.root()->childCount(); ++i)
        order.push_back(model.root()->child(i)->id());
    EXPECT_EQ(order, (std::vector<UID_T>{kSid, 13, 10, 12, 11}));
    EXPECT_EQ(model.folderItem(kSid)->order(), 2147483647u);
    // Users stand before folders whatever arrives first.
    addFolder(10, 20, L"sub", 1);
    addUser(10, 1, L"zed");
    addFolder(10, 21, L"sub2", 3);
    addUser(10, 2, L"abe");
    // Users 2 ("abe") and 1 ("zed") come first, sorted by name, whatever their arrival. Then come
    // folders 21 (order 3) and 20 (order 1).
    EXPECT_EQ(childIds(10), (std::vector<UID_T>{2, 1, 21, 20}));
}

// A first user arriving in an empty folder while all folders are expanded opens it when
// the folder may be opened automatically.
TEST_F(TreeModelTest, FirstUserOpensAFolderAfterExpandAll) {
    // This makes 88010, the fourth row's sid, the client's related channel.
    client.users->relatedChannelAnswer = 88010;
    // clang-format off
    const struct { const char* name; UID_T sid; bool charge; bool opened; } rows[] = {
        {"plain sub-channel", 88005, false, true},
        {"charge sub-channel", 88006, true, false},
        {"charge, the current sub-channel", kSubSid, true, true},
        {"charge, the related channel", 88010, true, true},
    };
    // clang-format on
    addFolder(0, kSid, L"top");
    for (const auto& row : rows) {
        comptr<PropBag> bag = folderBag(L"f");
        bag->setBool(L"bIsChargeCh", row.charge);
        // Each folder is marked as a charge channel or not before all folders are expanded.
        model.addFolders(kSid, one(row.sid, bag));
    }
    model.expandAllFolders();
    EXPECT_TRUE(model.allExpanded());
    UID_T uid = 100;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The uids count up from 101. Each user is the first one in its folder.
        addUser(row.sid, ++uid, L"someone");
        EXPECT_EQ(model.folderItem(row.sid)->hasFlag(Item::ExpandedFlag), row.opened);
    }
    // Not once all folders were collapsed again.
    model.collapseAllFolders();
    // This folder arrives after the collapse, so its first user leaves it shut.
    addFolder(kSid, 88007, L"g");
    addUser(88007, ++uid, L"late");
    EXPECT_FALSE(model.folderItem(88007)->hasFlag(Item::ExpandedFlag));
}

TEST_F(TreeModelTest, WithoutTheUserListNoFolderOpensByItself) {
    // Removing the user-list service means that no plain folder opens, even with its user already
    // in place before the expand-all.
    client::testing::setServiceInterface("com.lumo.channelservice", "ILumoChannelUserList_UUID",
                                         nullptr);
    addFolder(0, kSid, L"top");
    addFolder(kSid, 88005, L"f");
    addUser(88005, 1, L"a");
    model.expandAllFolders();
    EXPECT_FALSE(model.folderItem(88005)->hasFlag(Item::ExpandedFlag));
    // The current sub-channel needs no user list.
    addFolder(kSid, kSubSid, L"mine");
    // kSubSid opens on its first user anyway.
    addUser(kSubSid, 2, L"b");
    EXPECT_TRUE(model.folderItem(kSubSid)->hasFlag(Item::ExpandedFlag));
}

TEST_F(TreeModelTest, ExpandAllAsksForTheRelatedChannelOnce) {
    addFolder(0, kSid, L"top");
    // Ten folders get one user each, with uids 5 to 14.
    for (UID_T sid = 88005; sid < 88015; ++sid) {
        addFolder(kSid, sid, L"f");
        addUser(sid, sid - 88000, L"u");
    }
    model.expandAllFolders();
    // The related channel is asked for exactly once, with kSubSid, for all ten folders together.
    // All ten still end up expanded.
    EXPECT_EQ(client.users->relatedChannelQueries.calls(), std::vector<uint32_t>{kSubSid});
    for (UID_T sid = 88005; sid < 88015; ++sid)
        EXPECT_TRUE(model.folderItem(sid)->hasFlag(Item::ExpandedFlag)) << sid;
}

TEST_F(TreeModelTest, RemovingTheLastUserCollapsesItsFolder) {
    addFolder(0, kSid, L"top");
    addFolder(kSid, 88005, L"f");
    addUser(88005, 1, L"a");
    addUser(88005, 2, L"b");
    model.expandFolder(88005);
    // With one user left, the folder stays open.
    model.removeUsers(88005, ids({1}));
    EXPECT_TRUE(model.folderItem(88005)->hasFlag(Item::ExpandedFlag));
    // Removing the last user collapses the folder, and its row then shows flag 1 and no children.
    model.removeUsers(88005, ids({2}));
    EXPECT_FALSE(model.folderItem(88005)->hasFlag(Item::ExpandedFlag));
    EXPECT_EQ(rows(),
              "3 88001 top\n"
              "  1 88005 f\n");
}

// Sub-channel rows of a three-deep chain, delivered deepest first.
TEST_F(TreeModelTest, NestedSubChannelsArriveParentsFirst) {
    // The folders are added deepest first. ordered() hands the groups back parents first, so every
    // addFolders call finds its parent already present; an unknown parent would add nothing.
    FolderGroups groups;
    groups.add(88012, 88013, folderBag(L"C").get());
    groups.add(88011, 88012, folderBag(L"B").get());
    groups.add(kSid, 88011, folderBag(L"A").get());
    groups.add(0, kSid, folderBag(L"top").get());
    for (const FolderGroup& group : groups.ordered())
        model.addFolders(group.parentSid, group.entries);
    // Expanding 88012 opens A and top as well. C has no children and shows flag 1.
    model.expandFolder(88012);
    EXPECT_EQ(rows(),
              "3 88001 top\n"
              "  3 88011 A\n"
              "    3 88012 B\n"
              "      1 88013 C\n");
}

TEST(FolderGroupsTest, ParentsFirstOtherwiseFirstAppearance) {
    // clang-format off
    const struct {
        const char* name;
        // Each pair names a parent and the sid it makes. One group gathers all rows that share a
        // parent.
        std::vector<std::pair<UID_T, UID_T>> rows;  // (parent, sid) in the client's order
        std::vector<UID_T> parents;                 // the groups' parents in the order made
    } cases[] = {
        {"independent groups keep their order",
         {{5, 50}, {0, 1}, {6, 60}, {5, 51}}, {5, 0, 6}},
        {"a chain delivered child first",
         {{3, 4}, {2, 3}, {1, 2}, {0, 1}}, {0, 1, 2, 3}},
        {"a group waits only for the group that makes its parent",
         {{9, 90}, {7, 70}, {0, 9}, {8, 80}}, {7, 0, 9, 8}},
        {"a group making its own parent waits for nobody",
         {{4, 4}, {0, 1}}, {4, 0}},
        {"groups whose parents form a cycle come last",
         {{21, 20}, {20, 21}, {0, 1}, {1, 2}}, {0, 1, 21, 20}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FolderGroups groups;
        for (const auto& row : c.rows)
            groups.add(row.first, row.second, {});
        std::vector<UID_T> parents;
        int entries = 0;
        for (const FolderGroup& group : groups.ordered()) {
            parents.push_back(group.parentSid);
            entries += group.entries.size();
        }
        EXPECT_EQ(parents, c.parents);
        // The entry count checks that no row is dropped or doubled by the grouping.
        EXPECT_EQ(entries, int(c.rows.size()));
    }
}

}  // namespace
