// The views object and the older tree view that mirrors the client's native tree: the
// paged-view base and its hooks, the collected window and what it sends, the native
// tree's geometry following the page, locating, drops and leaving the channel.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "gexfw/framewindow.h"
#include "gexfw/hptreewidget.h"
#include "gexfw/testing.h"
#include "roomweb/channeltree/lumochanneltreestate.h"
#include "roomweb/channeltree/tests/treefeedfixture.h"
#include "roomweb/channeltree/views/lumochanneltreeview.h"
#include "roomweb/channeltree/views/lumochannelviews.h"
#include "roomweb/host/comservice.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

// ---- The paged-view base ----

// A view whose private part records its hooks.
class RecordingView : public LumoChannelViewBase {
public:
    // Overrides both hooks of the private part and records each call with the old values it is
    // handed, as text such as range(5,10), so a step can be checked against exactly the hooks it
    // should run.
    struct Part : LumoChannelViewBasePrivate {
        void onRangeChanged(uint32_t oldBegin, uint32_t oldCount) override {
            hooks << QStringLiteral("range(%1,%2)").arg(oldBegin).arg(oldCount);
        }
        void onViewInfoChanged(int scrollRow, uint32_t oldCount) override {
            hooks << QStringLiteral("viewInfo(%1,%2)").arg(scrollRow).arg(oldCount);
        }
        QStringList hooks;
    };
    // The base takes ownership of the private part through the unique_ptr, and the view has no
    // parent.
    RecordingView() : LumoChannelViewBase(std::make_unique<Part>(), nullptr) {}
    // Reaches the record through d_ptr(), cast back to Part; the cast holds because the
    // constructor always passes a Part.
    QStringList& hooks() { return static_cast<Part*>(d_ptr())->hooks; }
};

// One step: a call made on a view at begin 5, count 10 and total 7, the hook lines it should
// record, and the number of totalChanged signals it should cause.
struct BaseStep {
    const char* name;
    std::function<void(RecordingView&)> call;
    QStringList hooks;
    int totalSignals;
};

class TreeViewBase : public ::testing::TestWithParam<BaseStep> {};

// From begin 5 and count 10, total 7.
TEST_P(TreeViewBase, HooksRunOnlyForWhatChanged) {
    RecordingView view;
    view.setRange(5, 10);
    view.setTotal(7);
    // Setting up from the defaults already ran hooks, so the record is cleared before the step.
    view.hooks().clear();
    QSignalSpy totals(&view, &LumoChannelViewBase::totalChanged);
    QSignalSpy ranges(&view, &LumoChannelViewBase::rangeChanged);
    GetParam().call(view);
    EXPECT_EQ(view.hooks(), GetParam().hooks);
    EXPECT_EQ(totals.size(), GetParam().totalSignals);
    EXPECT_EQ(ranges.size(), 0) << "never emitted by the view itself";
}

// Each hook receives the old values: setRange(5,20) records range(5,10), and setCount(12) records
// viewInfo(0,10), which is scroll row 0 with the old count 10. Writing the begin through the Qt
// property runs the same range hook. setViewInfo runs its hook even when the count is unchanged,
// and only a new total emits totalChanged.
INSTANTIATE_TEST_SUITE_P(
    Steps, TreeViewBase,
    ::testing::Values(
        BaseStep{"SameRange", [](auto& v) { v.setRange(5, 10); }, {}, 0},
        BaseStep{"CountOnly", [](auto& v) { v.setRange(5, 20); }, {"range(5,10)"}, 0},
        BaseStep{
            "BeginByProperty", [](auto& v) { v.setProperty("begin", 8u); }, {"range(5,10)"}, 0},
        BaseStep{"SameCount", [](auto& v) { v.setCount(10); }, {}, 0},
        BaseStep{"NewCount", [](auto& v) { v.setCount(12); }, {"viewInfo(0,10)"}, 0},
        BaseStep{"ViewInfoAlways", [](auto& v) { v.setViewInfo(3, 10); }, {"viewInfo(3,10)"}, 0},
        BaseStep{"SameTotal", [](auto& v) { v.setTotal(7); }, {}, 0},
        BaseStep{"NewTotal", [](auto& v) { v.setTotal(9); }, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The older tree view ----

// The channel window with the native tree in it (a normal channel), and the views object
// of a channel.
class TreeView : public TreeFeedTest {
protected:
    // Gives the client a current channel record and hangs the frame on the mock channel window. It
    // registers that window as the channel service's ILumoChannelWindow and puts the named native
    // tree inside the frame.
    TreeView() {
        client.channel->current = ct::make<PropBag>();
        window->frame = &frame;
        ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", window);
        native->setObjectName(QStringLiteral("userListTree"));
        native->setParent(&frame);
        // Each line holds a number, an id and a name, with users indented under their folder:
        // Lobby, then Room with three users, then Hall with the user Kite. Later tests treat Hall
        // and Kite as rows the client's records do not hold.
        gt::setNativeRows(native, QStringLiteral("1 88001 Lobby\n"
                                                 "3 88002 Room\n"
                                                 "  0 50002 Evening Owl\n"
                                                 "  0 50001 Morning Lark\n"
                                                 "  0 50003 Night Jar\n"
                                                 "3 88003 Hall !\n"
                                                 "  0 7 Kite\n"));
    }
    // Marks the current channel huge through its bHugeChannel side value, which changes how
    // locating, expanding all and dropping behave.
    void makeHuge() { client.channel->current->setSide(L"bHugeChannel", 1); }
    QSharedPointer<LumoChannelTreeView> create() { return views->createChannelTreeView(); }
    // The page sets its window, which collects.
    static void collect(LumoChannelTreeView& view) { view.setViewInfo(0, view.getCount()); }
    QStringList calls() const { return gt::nativeTreeCalls(native); }
    // One folder and `users` user rows below it.
    void manyRows(int users) {
        QString text = QStringLiteral("3 88002 Room\n");
        // User ids start at 100000, so row r below the folder at row 0 holds user 99999 + r.
        for (int i = 0; i < users; ++i)
            text += QStringLiteral("  0 %1 user%1\n").arg(100000 + i);
        gt::setNativeRows(native, text);
    }
    QStringList moves() const { return client.users->moves.calls(); }

    // The frame owns the native tree once the constructor parents it, so the raw new below is
    // released with the frame.
    comptr<ct::ChannelWindow> window = ct::make<ct::ChannelWindow>();
    GexFrameWindow frame;
    GexHPTreeWidget* native = new GexHPTreeWidget;
    // Built on the fixture's channel object and the COM root; every tree view in these tests comes
    // from this object.
    LumoChannelViews* views = new LumoChannelViews(&channelObject, com_service::getComRoot().get());
};

// Each create() makes a fresh view, and the views object keeps a reference only to the latest one.
// The first view dies as soon as its pointer is reset, while the second outlives its pointer until
// a third is made. The method can also be reached by name through the meta-object.
TEST_F(TreeView, EachCallMakesANewViewAndTheViewsObjectKeepsTheLast) {
    QSharedPointer<LumoChannelTreeView> first = create();
    QSharedPointer<LumoChannelTreeView> second = create();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->objectName().isEmpty());
    const QPointer<LumoChannelTreeView> firstAlive = first.data();
    const QPointer<LumoChannelTreeView> secondAlive = second.data();
    first.reset();
    EXPECT_FALSE(firstAlive) << "only the page held it";
    second.reset();
    EXPECT_TRUE(secondAlive) << "the views object keeps the last";
    create();
    EXPECT_FALSE(secondAlive);
    QSharedPointer<LumoChannelTreeView> byName;
    ASSERT_TRUE(QMetaObject::invokeMethod(
        views, "createChannelTreeView", Q_RETURN_ARG(QSharedPointer<LumoChannelTreeView>, byName)));
    EXPECT_TRUE(byName);
}

// Setting the count triggers one viewChanged. Its arguments carry the window's begin at index 0,
// its row count at index 3 and the changed ids at index 4. The ids are empty here because the
// collect made along with the view already sent them.
TEST_F(TreeView, TheWindowsRowsAndTheirDataAreSentOnce) {
    QSharedPointer<LumoChannelTreeView> view = create();
    QSignalSpy changed(view.data(), &LumoChannelTreeView::viewChanged);
    view->setCount(20);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toUInt(), 0u);
    EXPECT_EQ(changed[0][3].toUInt(), 7u) << "the native rows";
    EXPECT_EQ(changed[0][4].value<QList<quint64>>(), QList<quint64>{})
        << "the ids went with the first collect, when the view was made";
    const QVariantMap info = view->viewInfo();
    QVariantList ids;
    // One id and one info per native row in tree order, with folders carrying their line's number
    // and users 0x10000, so seven rows give 14 entries.
    for (quint64 value : {88001ull, 1ull, 88002ull, 3ull, 50002ull, 0x10000ull, 50001ull,
                          0x10000ull, 50003ull, 0x10000ull, 88003ull, 3ull, 7ull, 0x10000ull})
        ids << QVariant::fromValue<qulonglong>(value);
    EXPECT_EQ(info.value("idAndInfos").toList(), ids);
    EXPECT_EQ(info.value("userInfos").toList().size(), 3) << "Kite is not the client's";
    const QVariantList channels = info.value("channelInfos").toList();
    ASSERT_EQ(channels.size(), 2) << "Hall is not the client's";
    const QVariantMap room = channels[1].toMap();
    EXPECT_EQ(room.value("name"), "Room") << "named by the native tree";
    EXPECT_EQ(room.value("onlineUserCount"), 3u) << "counted by the native tree";
    EXPECT_EQ(room.value("sid").userType(), QMetaType::ULongLong);
    EXPECT_EQ(info.value("userInfos").toList()[0].toMap().value("pid").userType(),
              QMetaType::ULongLong);

    // A collect with nothing new sends nothing. After one user's activity changes, the next signal
    // carries that user alone in argument 5.
    collect(*view);
    EXPECT_EQ(changed.size(), 1) << "nothing changed";
    client.users->users.at(kOtherUid)->setUInt32(L"dwActive", 4);
    collect(*view);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][5].toList().size(), 1);

    // A full update resends everything regardless of changes: all 14 id entries, the three users
    // the client holds and both of its channels.
    QSignalSpy full(view.data(), &LumoChannelTreeView::viewChanged);
    view->queryFullUpdate();
    ASSERT_EQ(full.size(), 1);
    EXPECT_EQ(full[0][4].value<QList<quint64>>().size(), 14);
    EXPECT_EQ(full[0][5].toList().size(), 3);
    EXPECT_EQ(full[0][6].toList().size(), 2);
}

// The rows kept between collects follow a renamed user and a sub-channel's new rule.
TEST_F(TreeView, ACollectSendsTheUserAsHeIsNow) {
    // Changing a nickname sends that one user with the new display nick. Disabling guest text on
    // Room changes enableText for all three users in it, and a third collect finds nothing new.
    QSharedPointer<LumoChannelTreeView> view = create();
    QSignalSpy changed(view.data(), &LumoChannelTreeView::viewChanged);
    client.users->users.at(kOtherUid)->setString(L"strNickname", L"Wren");
    collect(*view);
    ASSERT_EQ(changed.size(), 1);
    QVariantList users = changed[0][5].toList();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].toMap().value("displayNickname"), "Wren");

    channel(kRoom)->setBool(L"bIsGuestTextDisable", true);
    collect(*view);
    ASSERT_EQ(changed.size(), 2);
    users = changed[1][5].toList();
    ASSERT_EQ(users.size(), 3) << "the three are guests in Room";
    for (const QVariant& user : users)
        EXPECT_EQ(user.toMap().value("enableText"), false);
    collect(*view);
    EXPECT_EQ(changed.size(), 2);
}

// rows counts every native row, the folder included. firstRow is the first visible row and count
// the page's window. collectBegin is the first row expected to be collected, and collected is how
// many rows that should be.
struct CollectCase {
    const char* name;
    int rows;
    int firstRow;
    uint count;
    uint collectBegin;
    int collected;
};

class TreeViewCollect : public TreeView, public ::testing::WithParamInterface<CollectCase> {};

// The window starts 50 rows above the first visible row, clamped at 0, and runs 50 rows past the
// count, capped at 200 rows. Middle: 500 - 50 = 450, and 20 + 100 = 120 rows. NearTheTop: 30 - 50
// clamps to 0, and rows 0 to 99 give 100. NeverOverTwoHundred: 400 + 100 is cut to 200.
// PastTheEnd: with only 100 rows, begin 450 collects nothing.
TEST_P(TreeViewCollect, TheWindowReachesFiftyRowsAboveAndBelowAtMostTwoHundred) {
    const CollectCase& c = GetParam();
    // The folder takes one row, so rows - 1 users make rows in total.
    manyRows(c.rows - 1);
    QSharedPointer<LumoChannelTreeView> view = create();
    gt::setFirstVisibleRow(native, c.firstRow);
    QSignalSpy changed(view.data(), &LumoChannelTreeView::viewChanged);
    view->setCount(c.count);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toUInt(), c.collectBegin);
    EXPECT_EQ(changed[0][1].toUInt(), uint(c.firstRow));
    // Two list entries per collected row, an id and an info.
    EXPECT_EQ(view->idAndInfos().size(), 2 * c.collected);
    if (c.collected > 0) {
        // Row 0 is the folder, row r > 0 the user 99999 + r.
        EXPECT_EQ(view->idAndInfos().first(),
                  c.collectBegin == 0 ? 88002u : quint64(99999 + c.collectBegin))
            << "the first row collected";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TreeViewCollect,
                         ::testing::Values(CollectCase{"Middle", 1000, 500, 20, 450, 120},
                                           CollectCase{"NearTheTop", 1000, 30, 20, 0, 100},
                                           CollectCase{"NeverOverTwoHundred", 1000, 500, 400, 450,
                                                       200},
                                           CollectCase{"PastTheEnd", 100, 500, 20, 450, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The dash line is a row absent from the native model. It still takes a slot as id 0 with info 0,
// so Morning Lark keeps its place at row 2 and is the only user sent.
TEST_F(TreeView, ARowTheNativeModelLacksKeepsTheLaterRowsInPlace) {
    gt::setNativeRows(native, QStringLiteral("1 88001 Lobby\n-\n  0 50001 Morning Lark\n"));
    QSharedPointer<LumoChannelTreeView> view = create();
    EXPECT_EQ(view->idAndInfos(), (QList<quint64>{88001, 1, 0, 0, 50001, 0x10000}));
    EXPECT_EQ(view->viewInfo().value("userInfos").toList().size(), 1);
}

// The traced numbers follow 24 pixels a row. Count 20 sets height 480, begin 10 moves the slider
// to 240 and begin 12 to 288. Begin 12 with scroll row -3 gives (12 - 3) * 24 = 216, and count 25
// sets height 600. The scroll row -20 also leaves a log line from changeViewInfo under the
// ChannelTree tag.
TEST_F(TreeView, TheNativeTreeFollowsThePagesWindow) {
    QSharedPointer<LumoChannelTreeView> view = create();
    native->resize(200, 100);
    gt::setFirstVisibleRow(native, 4);
    const int before = calls().size();
    view->setRange(10, 20);
    view->setRange(12, 20);
    view->setViewInfo(-3, 20);
    view->setViewInfo(-20, 25);
    EXPECT_EQ(calls().mid(before),
              (QStringList{"resize(200,480)", "slider(240)", "refresh(8,0)", "slider(288)",
                           "refresh(8,0)", "slider(216)", "refresh(3,101)", "setHeight(600)",
                           "slider(96)", "slider(0)", "refresh(3,101)"}));
    const auto logged = log.find("-20");
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().function, "LumoChannelTreeViewPrivate::changeViewInfo");
    EXPECT_EQ(logged.back().tag, "ChannelTree");
}

// A found user emits locatedUser and makes the native tree show its item. Kite (7), under Hall,
// and 4242, which has no row, each fail with a log line and no signal, and Kite's item is never
// shown.
TEST_F(TreeView, LocatingOpensTheNativeRowUnlessItsFolderMayNotOpen) {
    QSharedPointer<LumoChannelTreeView> view = create();
    QSignalSpy located(view.data(), &LumoChannelTreeView::locatedUser);
    view->locateUser(50002);
    ASSERT_EQ(located.size(), 1);
    EXPECT_EQ(located[0][0].value<UID_T>(), 50002u);
    EXPECT_TRUE(calls().contains("ensureItemVisible(50002)"));
    view->locateUser(7);
    view->locateUser(4242);
    EXPECT_EQ(located.size(), 1);
    EXPECT_EQ(log.find("locateUser Faild").size(), 2u);
    EXPECT_FALSE(calls().contains("ensureItemVisible(7)"));
}

// In a huge channel, a user who is not in the native tree is asked for by page. The single request
// is for Hall, anchored on user 9, sized by the window's 20 rows, with locate set to 1. Hall's
// folder is expanded in the model, and no locatedUser is emitted yet.
TEST_F(TreeView, LocatingAUserOutsideTheNativeTreeOfAHugeChannelAsksForAPage) {
    makeHuge();
    QSharedPointer<LumoChannelTreeView> view = create();
    view->setCount(20);
    client.users->addUser(9).setUInt32(L"dwPid", kHall);
    QSignalSpy located(view.data(), &LumoChannelTreeView::locatedUser);
    view->locateUser(9);
    EXPECT_EQ(located.size(), 0);
    ASSERT_EQ(client.channel->pageRequests.calls().size(), 1u);
    const UserPageRequest request = client.channel->pageRequests.calls()[0].at(0);
    EXPECT_EQ(request.sid, kHall);
    EXPECT_EQ(request.anchorUid, 9u);
    EXPECT_EQ(request.pageSize, 20u) << "the window's rows, not the whole tree's";
    EXPECT_EQ(request.locate, 1);
    EXPECT_TRUE(calls().contains("model.expandFolder(88003)"));
}

// Before the channel is left, getFolderIndex gives Morning Lark's row, 3 counting from Lobby at 0.
// After the left event, expanding, locating, dropping and collecting make no native call, and the
// lookup gives -1.
TEST_F(TreeView, AfterTheChannelWasLeftNothingReachesTheNativeTree) {
    QSharedPointer<LumoChannelTreeView> view = create();
    EXPECT_EQ(view->getFolderIndex(50001), 3);
    ct::fireChannelLeft(*client.debus, kSid, kSubSid);
    const int before = calls().size();
    view->expandFolder(1);
    view->locateUser(50002);
    view->expandAllFolder();
    view->dropTree(50002, kHall, false);
    collect(*view);
    EXPECT_EQ(calls().size(), before);
    EXPECT_EQ(view->getFolderIndex(50001), -1);
}

// Collapsing all also makes Room's folder visible without expanding it. Expanding all calls
// expandAllFolders in a normal channel, but in a huge channel it only makes Room's folder visible.
// Of the three state signals, the collapse gives false and the expand gives true.
TEST_F(TreeView, ExpandingAndCollapsingAllGoThroughTheNativeTree) {
    QSharedPointer<LumoChannelTreeView> view = create();
    QSignalSpy state(view.data(), &LumoChannelTreeView::allFolderExpandStateChanged);
    view->collapseAllFolder();
    view->expandAllFolder();
    view->expandFolder(1);
    view->collapseFolder(1);
    makeHuge();
    view->expandAllFolder();
    EXPECT_EQ(calls().mid(calls().indexOf("collapseAllFolders")),
              (QStringList{"collapseAllFolders", "ensureFolderVisibleExceptExpand(88002)",
                           "expandAllFolders", "expandFolder(1)", "collapseFolder(1)",
                           "ensureFolderVisible(88002)"}));
    ASSERT_EQ(state.size(), 3);
    EXPECT_FALSE(state[0][0].toBool());
    EXPECT_TRUE(state[1][0].toBool());
}

// One drop of several rows onto Hall, and the calls it makes.
struct ViewDrop {
    const char* name;
    bool huge;
    QVariantList items;
    quint64 source;
    // The mock user service calls expected, as text.
    QStringList moves;
    // The native tree calls expected after the drop.
    QStringList nativeCalls;
};

class TreeViewDrop : public TreeView, public ::testing::WithParamInterface<ViewDrop> {};

// Both asid 520 and the bAnnoyUid flag on kThirdUid feed the anonymous cases, where a move goes
// through moveUserSet with that asid.
TEST_P(TreeViewDrop, UsersAreDroppedOnTheNativeTreeOrMovedTogether) {
    const ViewDrop& c = GetParam();
    if (c.huge)
        makeHuge();
    client.channel->asid = 520;
    user(kThirdUid)->setBool(L"bAnnoyUid", true);
    QSharedPointer<LumoChannelTreeView> view = create();
    const int before = calls().size();
    view->dropMultiUsers(c.items, c.source, kHall);
    EXPECT_EQ(moves(), c.moves);
    EXPECT_EQ(calls().mid(before), c.nativeCalls);
}

// A dragged item as the page sends it: the id and whether it is a folder.
QVariantMap dragged(quint64 id, bool folder = false) {
    return {{"dragId", id}, {"isDragFolder", folder}};
}

// Folders alone, or a source of 0, do nothing. One user is dropped on the native tree. Several
// users move in one moveUsers call, after which Hall's folder is made visible. With the flagged
// user among them, the move goes through moveUserSet with asid 520 and the ids in ascending order.
// In a huge channel the same drag drops on the native tree instead, where only 50002 appears.
INSTANTIATE_TEST_SUITE_P(
    Drops, TreeViewDrop,
    ::testing::Values(
        ViewDrop{"FoldersOnly", false, {dragged(88002, true)}, kRoom, {}, {}},
        ViewDrop{"FromNowhere", false, {dragged(50002)}, 0, {}, {}},
        ViewDrop{"OneUser", false, {dragged(50002)}, kRoom, {}, {"dropItem(50002,88002,88003)"}},
        ViewDrop{"TwoUsers",
                 false,
                 {dragged(50002), dragged(50001)},
                 kRoom,
                 {"moveUsers({50002,50001},88002,88003)"},
                 {"ensureFolderVisible(88003)"}},
        ViewDrop{"AnAnonymousUser",
                 false,
                 {dragged(50003), dragged(50002)},
                 kRoom,
                 {"moveUserSet(2,520,88002,88003,{50002,50003})"},
                 {}},
        ViewDrop{"AnAnonymousUserOfAHugeChannel",
                 true,
                 {dragged(50003), dragged(50002)},
                 kRoom,
                 {},
                 {"dropItem(50002,88002,88003)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A user drops with dropItem and a folder with dropFolder, both from Room onto Hall. An unknown
// row or an unknown target makes no call.
TEST_F(TreeView, DroppedRowsGoToTheNativeTree) {
    QSharedPointer<LumoChannelTreeView> view = create();
    const int before = calls().size();
    view->dropTree(50002, kHall, false);
    view->dropTree(kRoom, kHall, true);
    view->dropTree(4242, kHall, false);
    view->dropTree(50002, 4242, false);
    EXPECT_EQ(calls().mid(before),
              (QStringList{"dropItem(50002,88002,88003)", "dropFolder(88002,88002,88003)"}));
}

// A result the native tree fires is re-emitted as sendGrapeRes, with the uid in argument 1, and
// logged once from on_sigSendGrapeRes. A set on the shared state reaches this view's own
// allFolderExpandStateChanged.
TEST_F(TreeView, NoticesReachThePage) {
    QSharedPointer<LumoChannelTreeView> view = create();
    QSignalSpy results(view.data(), &LumoChannelTreeView::sendGrapeRes);
    QSignalSpy state(view.data(), &LumoChannelTreeView::allFolderExpandStateChanged);
    gt::fireGrapeResult(native, 2, 50003, 1);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][1].value<UID_T>(), 50003u);
    const auto line = log.find("LumoChannelTreeView on_sigSendGrapeRes。res=2 ,uid = 50001");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].function, "LumoChannelTreeView::on_sigSendGrapeRes");
    LumoChannelTreeState::instance()->setAllFolderExpandState(true);
    EXPECT_EQ(state.size(), 1);
}

// No collect is called here: the view's timer picks up the new native rows within the two-second
// wait, leaving only Lobby.
TEST_F(TreeView, TheTimerCollectsEveryHundredMilliseconds) {
    QSharedPointer<LumoChannelTreeView> view = create();
    QSignalSpy changed(view.data(), &LumoChannelTreeView::viewChanged);
    gt::setNativeRows(native, QStringLiteral("1 88001 Lobby\n"));
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(view->idAndInfos(), (QList<quint64>{88001, 1}));
}

}  // namespace
