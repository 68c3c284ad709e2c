// The new tree view's window over the model in a normal channel: where setBegin lands,
// the top item kept through the client's changes, scrolling to the current row, locating
// and the page's scroll reports.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "roomweb/channeltree/tests/treefeedfixture.h"

namespace {

// The channel with Room's users made up to `users` (named "user001" on, sorting after
// the usual three) and every folder expanded: 2 folder rows and `users` user rows.
class TreeWindow : public TreeFeedTest {
protected:
    // Starts the channel, then adds users until the expanded tree holds `rowCount` rows. The 2
    // folder rows and 3 usual users come first, so 100 rows means 95 added users: uids 1000..1094,
    // named user001..user095.
    void startWithRows(int rowCount) {
        start();
        addRoomUsers(1000, rowCount - 5, L"user");
        // Collapsed folders hide their users' rows, so every folder is opened before total() is
        // checked against `rowCount`.
        d->expandAll();
        ASSERT_EQ(d->total(), rowCount);
    }
    // Users `first`, `first` + 1, ... in Room, in one notice.
    void addRoomUsers(uint64_t first, int count, const wchar_t* prefix) {
        auto set = client::testing::make<client::testing::RowSet>();
        for (int i = 0; i < count; ++i) {
            wchar_t nick[32];
            // Three zero-padded digits keep the nicks in number order, so user010 sorts after
            // user009.
            std::swprintf(nick, 32, L"%ls%03d", prefix, i + 1);
            set->rows.push_back(comptr<PropBag>(&userRow(first + uint64_t(i), kSubSid, nick)));
        }
        client.users->deliverUserTable(0, set.get());
    }
    UID_T idAtRow(int row) {
        const LumoChannelTreeItem* item = d->model().itemAtRow(row);
        // A row outside the tree has no item and gives 0.
        return item ? item->id() : 0;
    }
};

struct BeginCase {
    const char* name;
    int rows;
    int start;  // begin before the call
    int row;
    int begin;  // after it
};

class TreeWindowBegin : public TreeWindow, public ::testing::WithParamInterface<BeginCase> {};

// The expected begins fit a window of 30 rows, so the highest begin is rows minus 30. Row 90 of
// 100 clamps to 70, and any row of a 10-row tree clamps to 0. A row at or past the end, or below
// zero, leaves the earlier begin as it was.
TEST_P(TreeWindowBegin, SetBeginFillsTheWindowOrIgnoresTheRow) {
    const BeginCase& c = GetParam();
    startWithRows(c.rows);
    d->setBegin(c.start);
    ASSERT_EQ(d->begin(), c.start);
    d->setBegin(c.row);
    EXPECT_EQ(d->begin(), c.begin);
    EXPECT_EQ(d->topIndex(), c.begin) << "a normal channel's top row is begin";
}

INSTANTIATE_TEST_SUITE_P(Rows, TreeWindowBegin,
                         ::testing::Values(BeginCase{"TenRowsFirst", 10, 0, 0, 0},
                                           BeginCase{"TenRowsLast", 10, 0, 9, 0},
                                           BeginCase{"TenRowsPastTheEnd", 10, 0, 10, 0},
                                           BeginCase{"HundredRowsInside", 100, 0, 50, 50},
                                           BeginCase{"HundredRowsNearTheEnd", 100, 0, 90, 70},
                                           BeginCase{"HundredRowsPastTheEnd", 100, 40, 100, 40},
                                           BeginCase{"HundredRowsNegative", 100, 40, -1, 40},
                                           BeginCase{"HundredRowsBackToTheTop", 100, 40, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeWindow, TheTopItemStaysAtTheTopThroughAChangeAbove) {
    startWithRows(100);
    d->setBegin(50);
    const UID_T top = idAtRow(d->topIndex());
    addRoomUsers(2000, 5, L"Auk");  // they sort before every user shown
    // Five rows arrived above the window, so begin moves from 50 to 55 and the same user stays at
    // its top.
    EXPECT_EQ(d->begin(), 55);
    EXPECT_EQ(idAtRow(d->topIndex()), top);

    addRoomUsers(3000, 5, L"zebra");  // below the window
    EXPECT_EQ(d->begin(), 55);
}

TEST_F(TreeWindow, AShrinkingTreeClampsBeginDownToTheTop) {
    startWithRows(100);
    d->setBegin(70);
    // A window of 120 rows is taller than the 100-row tree, so begin drops from 70 to 0.
    d->setViewCount(120);
    EXPECT_EQ(d->begin(), 0) << "a window taller than the tree";

    d->setViewCount(30);
    d->setBegin(70);
    auto set = client::testing::make<client::testing::RowSet>();
    for (uint64_t uid = 1000; uid < 1090; ++uid)
        set->rows.push_back(user(uid));
    // After this notice only 10 rows remain, fewer than the window of 30, so begin must fall from
    // 70 to 0.
    client.users->deliverUserTable(1, set.get());
    ASSERT_EQ(d->total(), 10);
    EXPECT_EQ(d->begin(), 0) << "fewer rows than the window";
}

TEST_F(TreeWindow, AnEmptiedTreeClampsBeginToTheTop) {
    startWithRows(100);
    d->setBegin(70);
    // This channel notice leaves the tree with no rows, and begin must fall to 0 rather than stay
    // at 70.
    channels(1, {channel(kSid), channel(kSubSid)});
    ASSERT_EQ(d->total(), 0);
    EXPECT_EQ(d->begin(), 0);
}

TEST_F(TreeWindow, ScrollingToTheCurrentRowShowsItLastOrFirst) {
    startWithRows(100);
    const UID_T at39 = idAtRow(39);
    d->model().setCurrentUser(at39);
    // From begin 0 with 30 rows shown, showing row 39 last needs begin 39 - 30 + 1 = 10.
    d->scrollToCurrent(false);
    EXPECT_EQ(d->begin(), 10) << "shown as the last row";
    d->setBegin(0);
    d->scrollToCurrent(true);
    EXPECT_EQ(d->begin(), 39) << "shown as the first row";

    d->setBegin(20);
    d->scrollToCurrent(false);
    EXPECT_EQ(d->begin(), 20) << "already shown: the window stays";
    // Begin 60 puts row 39 above the window, so it is shown first even though false asked for
    // last.
    d->setBegin(60);
    d->scrollToCurrent(false);
    EXPECT_EQ(d->begin(), 39) << "above the window it shows first";
    d->model().setCurrentUser(kNoTreeId);
    d->setBegin(60);
    d->scrollToCurrent(true);
    EXPECT_EQ(d->begin(), 60) << "no current row";
}

TEST_F(TreeWindow, LocatingAUserOpensItsFolderAndShowsItAtTheTop) {
    start();
    addRoomUsers(1000, 60, L"user");
    ASSERT_FALSE(d->model().folderItem(kSubSid)->hasFlag(LumoChannelTreeItem::ExpandedFlag));
    // The user sits in the collapsed sub-channel folder, so locating has to open it before the row
    // exists. Only then can the row become current and be put at begin.
    d->locateUserItem(1030);
    EXPECT_TRUE(d->model().folderItem(kSubSid)->hasFlag(LumoChannelTreeItem::ExpandedFlag));
    EXPECT_EQ(idAtRow(d->model().currentRow()), 1030u);
    EXPECT_EQ(d->begin(), d->model().currentRow()) << "at the top";

    d->locateFolder(kSid);
    EXPECT_EQ(d->model().currentRow(), 0);
    EXPECT_EQ(d->begin(), 0);
    d->locateUserItem(99);  // unknown: nothing
    EXPECT_EQ(d->model().currentRow(), 0);
}

TEST_F(TreeWindow, ScrollReportsGoToTheNamedItemOrByTheirRowCount) {
    startWithRows(100);
    // The first argument is a row count, the second an item id and the third whether that id is a
    // folder.
    d->setScrollInfo(0, idAtRow(40), false);
    EXPECT_EQ(d->begin(), 40);
    d->setScrollInfo(0, kSubSid, true);
    EXPECT_EQ(d->begin(), 1) << "a folder";
    // Without an id, begin moves by the count from where it is: 1 + 7 = 8.
    d->setScrollInfo(7, 0, false);
    EXPECT_EQ(d->begin(), 8) << "no item: by the row count";
    // An unknown id falls back to the count too: 8 - 3 = 5.
    d->setScrollInfo(-3, 424242, false);
    EXPECT_EQ(d->begin(), 5) << "an unknown item: by the row count";
    // 5 - 30 would fall above row 0, so the report is dropped whole, and begin is not clamped to
    // 0.
    d->setScrollInfo(-30, 0, false);
    EXPECT_EQ(d->begin(), 5) << "above the first row: ignored";
}

TEST_F(TreeWindow, ExpandAndCollapseAllRunAsBatches) {
    startWithRows(100);
    d->setBegin(50);
    // Collapsing leaves only the 2 folder rows, so begin 50 clamps to 0.
    d->collapseAll();
    EXPECT_EQ(d->total(), 2);
    EXPECT_EQ(d->begin(), 0);
    d->expandAll();
    EXPECT_EQ(d->total(), 100);
}

}  // namespace
