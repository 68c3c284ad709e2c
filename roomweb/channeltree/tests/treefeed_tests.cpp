// The new tree view's private part feeding the model: the initial load, the client's
// sub-channel and user notices, what waits for its sub-channel and the delayed add that
// brings it in, the reception and locate notices.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "kzbase/testing.h"
#include "roomweb/channeltree/tests/treefeedfixture.h"
#include "roomweb/host/nameids.h"
#include "tests/support/realclock.h"

namespace {

// Each test builds the private part itself through start(), so rows put in the client's tables
// before start() are what init reads, and rows put in afterwards reach the tree only through the
// notices the fixture raises.
class TreeFeed : public TreeFeedTest {};

TEST_F(TreeFeed, InitLoadsTheTablesAndSubscribesWithTheWatchedFields) {
    userRow(50004, kSubSid, nullptr);  // counted, not shown
    channelRow(kHall, kSid, L"Hall");
    client.channel->addSubChannel(kAnnex);  // no parent or name: not a row of the tree
    start();
    // Afterwards only Room, the one folder holding users, shows flag 3; Lobby and the empty Hall
    // keep flag 1.
    d->expandAll();
    // Users are ordered by nickname, not by uid: 50002 Evening Owl comes before 50001 Morning
    // Lark.
    EXPECT_EQ(rows(),
              "1 88001 Lobby\n"
              "3 88002 Room\n"
              "  0 50002 Evening Owl\n"
              "  0 50001 Morning Lark\n"
              "  0 50003 Night Jar\n"
              "1 88003 Hall\n");
    // With false, the count covers Room alone: its three shown users plus 50004, whose row has no
    // nick.
    EXPECT_EQ(d->model().userCount(kSubSid, false), 4);

    // The fields go out in a single call, so the test builds the expected list once and sorts it
    // to match the order the call uses.
    const std::vector<std::vector<NAME_ID>> watched = client.users->watchedFields.calls();
    ASSERT_EQ(watched.size(), 1u);
    std::vector<NAME_ID> expected;
    for (const wchar_t* name :
         {L"dwPid", L"strNickname", L"bIsTextDisable", L"bIsVoiceDisable", L"bIsIgnoreText",
          L"bIsIgnoreVoice", L"dwGamming", L"dwActive", L"dwTestIcon", L"bIsVip",
          L"dwVipChannelTop", L"dwVipJifen", L"bVipChannelRedName", L"bVipFace", L"dwRole",
          L"dwRank", L"bVisual"})
        expected.push_back(insert_name_id(name));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(watched[0], expected) << "once each, in ascending id order";
    // Four receivers on the channel object and one on the user list; deleting the private part
    // below must bring both counts to zero.
    EXPECT_EQ(client.channel->treeFeedReceivers(), 4u);
    EXPECT_EQ(client.users->userTableReceivers(), 1u);
    // The delayed-add timer is running right after init and repeats every 1000 ms.
    ASSERT_TRUE(delayTimer());
    EXPECT_TRUE(delayTimer()->isActive());
    EXPECT_EQ(delayTimer()->interval(), 1000);
    EXPECT_FALSE(delayTimer()->isSingleShot());

    // Only the private part is deleted; the view and the channel object outlive it here, so the
    // counts can only drop through its own destructor.
    delete d.data();
    EXPECT_EQ(client.channel->treeFeedReceivers(), 0u) << "the subscriptions end with it";
    EXPECT_EQ(client.users->userTableReceivers(), 0u);
}

// An empty channel-information service makes init stop early: no table is read, the user table
// gets no receiver and the timer stays off.
TEST_F(TreeFeed, WithoutTheChannelInformationNothingStartsUntilAskedAgain) {
    client::testing::setServiceInterface<ILumoChannelInfomation>(
        "com.lumo.channelservice", comptr<client::testing::ChannelInfo>());
    start();
    EXPECT_EQ(rows(), "");
    EXPECT_FALSE(delayTimer()->isActive());
    EXPECT_EQ(client.users->userTableReceivers(), 0u);

    client::testing::setServiceInterface<ILumoChannelInfomation>("com.lumo.channelservice",
                                                                 client.channel);
    // Nothing retries by itself in between; a second init on the same object, with the service
    // back, is what loads Lobby and Room and starts the timer.
    d->init();
    EXPECT_EQ(rows(), "1 88001 Lobby\n1 88002 Room\n");
    EXPECT_TRUE(delayTimer()->isActive());
}

// With neither table offered, init shows nothing, yet the notices still arrive and build the tree
// from their rows alone.
TEST_F(TreeFeed, MissingTablesLeaveTheTreeEmptyButTheFeedSubscribed) {
    client.channel->offersChannelTable = false;
    client.users->offersUserTable = false;
    start();
    EXPECT_EQ(rows(), "");
    channels(0, {channel(kSid), channel(kSubSid)});
    users(0, {user(kMyUid)});
    EXPECT_EQ(rows(), "1 88001 Lobby\n1 88002 Room\n");
    // Only kMyUid came in, so Room counts 1 user; Room is collapsed, so no user row shows.
    EXPECT_EQ(d->model().userCount(kSubSid, false), 1);
}

// Channel notices of kind 0 add, 1 remove and 2 update, as these tests use them.
TEST_F(TreeFeed, SubChannelGroupsGoParentsFirstAndAnUnknownParentWaitsForThePass) {
    start();
    // The child's row comes before its parent's: the parent is added first all the same.
    channelRow(kAnnex, kHall, L"Annex");
    channelRow(kHall, kSid, L"Hall");
    channels(0, {channel(kAnnex), channel(kHall)});
    // Hall has to be expanded for Annex to appear as its child at depth 1.
    d->model().expandFolder(kHall);
    EXPECT_EQ(rows(), "1 88001 Lobby\n1 88002 Room\n3 88003 Hall\n  1 88004 Annex\n");

    // A parent the client has not sent yet: the sub-channel waits for it.
    channelRow(88006, 88005, L"Gallery");
    channels(0, {channel(88006)});
    // Gallery's parent 88005 is not in the tree, so no folder is made for Gallery yet.
    EXPECT_FALSE(d->model().folderItem(88006));
    channelRow(88005, kSid, L"Wing");
    channels(0, {channel(88005)});
    // After Wing's notice, the delayed-add pass is what places Gallery under Wing.
    d->onDelayAddUserTimeout();
    d->model().expandFolder(88005);
    EXPECT_EQ(rows(),
              "1 88001 Lobby\n1 88002 Room\n3 88003 Hall\n  1 88004 Annex\n"
              "3 88005 Wing\n  1 88006 Gallery\n");

    // Removed while it waited: it never comes.
    channelRow(88008, 88007, L"Attic");
    channels(0, {channel(88008)});
    // Attic is removed by a kind 1 notice while its parent Roof is still unknown; the later pass
    // makes Roof but no Attic.
    channels(1, {channel(88008)});
    channelRow(88007, kSid, L"Roof");
    channels(0, {channel(88007)});
    d->onDelayAddUserTimeout();
    EXPECT_TRUE(d->model().folderItem(88007));
    EXPECT_FALSE(d->model().folderItem(88008));
}

// Removing Room also removes its users, the own user among them; a kind 2 notice with a new
// strName renames Annex in place.
TEST_F(TreeFeed, SubChannelsRemovedAndUpdated) {
    channelRow(kHall, kSid, L"Hall");
    channelRow(kAnnex, kSid, L"Annex");
    start();
    channels(1, {channel(kHall), channel(kSubSid)});
    EXPECT_EQ(rows(), "1 88001 Lobby\n1 88004 Annex\n");
    EXPECT_FALSE(d->model().userItem(kMyUid)) << "the users went with their sub-channel";

    // The new bag is kept apart from the table; the update takes its name from the bag.
    comptr<PropBag> renamed = client::testing::make<PropBag>();
    renamed->setUInt32(L"dwSid", kAnnex).setUInt32(L"dwPid", kSid).setString(L"strName", L"Wing");
    channels(2, {renamed});
    EXPECT_EQ(rows(), "1 88001 Lobby\n1 88004 Wing\n");
}

TEST_F(TreeFeed, AUserBeforeItsSubChannelIsShownByTheNextPass) {
    start();
    d->expandAll();
    // The comptr wraps the table's own bag; its sub-channel Hall is not in the tree yet, so the
    // user is held back.
    users(0, {comptr<PropBag>(&userRow(7, kHall, L"Kite"))});
    EXPECT_FALSE(d->model().userItem(7));
    channelRow(kHall, kSid, L"Hall");
    channels(0, {channel(kHall)});
    EXPECT_FALSE(d->model().userItem(7)) << "it waits for the delayed add";
    EXPECT_TRUE(delayTimer()->isActive());

    // This pass finds Hall in the tree and adds Kite under it, after Room's users.
    d->onDelayAddUserTimeout();
    EXPECT_EQ(rows(),
              "1 88001 Lobby\n3 88002 Room\n  0 50002 Evening Owl\n  0 50001 Morning Lark\n"
              "  0 50003 Night Jar\n3 88003 Hall\n  0 7 Kite\n");
}

// A kind 1 user notice takes the held uid out of the waiting list and logs it once at level 1
// under the tree's tag; the later pass then neither shows 7 nor counts it in Hall.
TEST_F(TreeFeed, APendingUserThatTheClientRemovesIsNeverShown) {
    start();
    users(0, {comptr<PropBag>(&userRow(7, kHall, L"Kite"))});
    users(1, {user(7)});
    // The log text is matched as it stands; the test checks only where the line came from and at
    // what level.
    const auto removed = log.find("移除Cache中的uid=7");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].tag, "RoomwebTree");
    EXPECT_EQ(removed[0].level, 1);
    EXPECT_EQ(removed[0].function, "LumoChannelTreeNewViewPrivate::onUserListRemove");

    channelRow(kHall, kSid, L"Hall");
    channels(0, {channel(kHall)});
    d->onDelayAddUserTimeout();
    EXPECT_FALSE(d->model().userItem(7));
    EXPECT_EQ(d->model().userCount(kHall, false), 0);
}

// The update moves Evening Owl from Room to the unknown Hall: the user stays under Room while
// held, and the removal takes the user out of Room, leaving its count at 2.
TEST_F(TreeFeed, AUserMovedToAnUnknownSubChannelAndRemovedLeavesItsOldPlace) {
    start();
    usersUpdated({comptr<PropBag>(&userRow(kOtherUid, kHall, L"Evening Owl"))},
                 {detachedUser(kOtherUid, kSubSid)});
    EXPECT_TRUE(d->model().userItem(kOtherUid)) << "shown where it was while it waits";
    users(1, {user(kOtherUid)});
    EXPECT_FALSE(d->model().userItem(kOtherUid));
    EXPECT_EQ(d->model().userCount(kSubSid, false), 2);
}

// A row without strNickname counts toward Room, raising 3 to 4, but makes no item.
TEST_F(TreeFeed, ARowWithoutANickIsCountedButNotShownUntilOneWithANickArrives) {
    start();
    users(0, {comptr<PropBag>(&userRow(8, kSubSid, nullptr))});
    EXPECT_FALSE(d->model().userItem(8));
    EXPECT_EQ(d->model().userCount(kSubSid, false), 4);

    comptr<PropBag> named = client::testing::make<PropBag>();
    named->setUInt64(L"dwUid", 8).setUInt32(L"dwPid", kSubSid).setString(L"strNickname", L"Wren");
    // The update's new row carries the nick, so the item is made, and its text is that nick.
    usersUpdated({named}, {detachedUser(8, kSubSid)});
    ASSERT_TRUE(d->model().userItem(8));
    EXPECT_EQ(d->model().userItem(8)->text(), "Wren");
}

// One update notice, row by row: where each row goes.
TEST_F(TreeFeed, AnUpdateMovesUpdatesAddsAndHoldsBackRowByRow) {
    channelRow(kHall, kSid, L"Hall");
    start();
    d->expandAll();
    comptr<PropBag> renamed = client::testing::make<PropBag>();
    // Only the nickname is marked changed, and that mark is what re-sorts Night Jar (50003), now
    // Albatross, to the top of Room.
    renamed->setUInt64(L"dwUid", kThirdUid)
        .setUInt32(L"dwPid", kSubSid)
        .setString(L"strNickname", L"Albatross")
        .markChanged(L"strNickname");
    // Rows are paired by position with their before rows: 50002 moves to Hall, 50003 is updated, 9
    // and 11 join Room in nick order, 10 is counted only and 12 waits for Annex.
    usersUpdated(
        {
            comptr<PropBag>(&userRow(kOtherUid, kHall, L"Evening Owl")),  // moved
            renamed,                                                      // updated, re-sorted
            comptr<PropBag>(&userRow(9, kSubSid, L"Egret")),              // new with a nick
            comptr<PropBag>(&userRow(10, kSubSid, nullptr)),              // new without one
            comptr<PropBag>(&userRow(11, kSubSid, L"Finch")),             // new with a nick
            comptr<PropBag>(&userRow(12, kAnnex, L"Gull")),               // sub-channel unknown
        },
        {detachedUser(kOtherUid, kSubSid), detachedUser(kThirdUid, kSubSid),
         detachedUser(9, kSubSid), detachedUser(10, kSubSid), detachedUser(11, kSubSid),
         detachedUser(12, kAnnex)});
    EXPECT_EQ(rows(),
              "1 88001 Lobby\n3 88002 Room\n  0 50003 Albatross\n  0 9 Egret\n  0 11 Finch\n"
              "  0 50001 Morning Lark\n3 88003 Hall\n  0 50002 Evening Owl\n");
    // Room's 5 are Morning Lark, Albatross, Egret, Finch and the unnamed 10; Evening Owl now
    // counts under Hall.
    EXPECT_EQ(d->model().userCount(kSubSid, false), 5) << "the row without a nick is counted";

    channelRow(kAnnex, kSid, L"Annex");
    channels(0, {channel(kAnnex)});
    // Annex is known by now, so this pass adds 12 under it.
    d->onDelayAddUserTimeout();
    ASSERT_TRUE(d->model().userItem(12));
    EXPECT_EQ(d->model().userItem(12)->parent()->id(), kAnnex);
}

// Evening Owl waits for Hall while still shown under Room; the pass after Hall's notice moves the
// user there, lowers Room to 2 and logs a line naming pid and uid.
TEST_F(TreeFeed, TheDelayedAddMovesAUserWhoseSubChannelChangedMeanwhile) {
    start();
    usersUpdated({comptr<PropBag>(&userRow(kOtherUid, kHall, L"Evening Owl"))},
                 {detachedUser(kOtherUid, kSubSid)});
    channelRow(kHall, kSid, L"Hall");
    channels(0, {channel(kHall)});
    d->onDelayAddUserTimeout();
    ASSERT_TRUE(d->model().userItem(kOtherUid));
    EXPECT_EQ(d->model().userItem(kOtherUid)->parent()->id(), kHall);
    EXPECT_EQ(d->model().userCount(kSubSid, false), 2);
    EXPECT_TRUE(log.contains("子频道变更pid=88003 uid=50002"));

    // A uid the table no longer holds stops waiting.
    users(0, {comptr<PropBag>(&userRow(13, kAnnex, L"Heron"))});
    client.users->removeUser(13);
    d->onDelayAddUserTimeout();
    const auto gone = log.find("用户表内无此uid=13");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].function, "LumoChannelTreeNewViewPrivate::onDelayAddUserTimeout");
    channelRow(kAnnex, kSid, L"Annex");
    client.users->addUser(13).setUInt32(L"dwPid", kAnnex).setString(L"strNickname", L"Heron");
    channels(0, {channel(kAnnex)});
    d->onDelayAddUserTimeout();
    EXPECT_FALSE(d->model().userItem(13));
}

// The client says to stop: one more pass on the next tick ends the repeating timer, a
// last pass 3000 ms later counts what still waits; what waits afterwards starts it again.
TEST_F(TreeFeed, TheStopSequenceDropsAndCountsWhatStillWaits) {
    // stopAnswer makes the client answer yes when a pass asks whether to stop; the first pass only
    // learns it, and the second ends the repeating timer and arms the 3000 ms single-shot last
    // pass.
    start();
    users(0, {comptr<PropBag>(&userRow(7, kHall, L"Kite"))});
    client.channel->stopAnswer = true;
    d->onDelayAddUserTimeout();  // learns of the stop
    EXPECT_TRUE(delayTimer()->isActive());
    d->onDelayAddUserTimeout();  // the next tick
    EXPECT_FALSE(delayTimer()->isActive());
    EXPECT_TRUE(lastPassTimer()->isActive());
    EXPECT_EQ(lastPassTimer()->interval(), 3000);
    EXPECT_TRUE(lastPassTimer()->isSingleShot());
    // Until the last pass fires, nothing is logged about the users still waiting.
    EXPECT_FALSE(log.contains("丢弃用户数量"));

    // Kite is still waiting, so the last pass logs once from onDelayAddUserTimeout and leaves both
    // timers off.
    fire(lastPassTimer());
    const auto dropped = log.find("丢弃用户数量1");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].function, "LumoChannelTreeNewViewPrivate::onDelayAddUserTimeout");
    EXPECT_FALSE(delayTimer()->isActive());
    EXPECT_FALSE(lastPassTimer()->isActive());

    // Waiting again: the same sequence, with its own count.
    users(0, {comptr<PropBag>(&userRow(8, kAnnex, L"Lark"))});
    EXPECT_TRUE(delayTimer()->isActive());
    // The repeating timer is not stopped by fire(); the pass itself stops it.
    fire(delayTimer());
    EXPECT_FALSE(delayTimer()->isActive());
    fire(lastPassTimer());
    EXPECT_EQ(log.find("丢弃用户数量1").size(), 2u) << "the first user was dropped, not kept";
}

// By the real clock, the last pass comes no sooner than 3000 ms after the repeating timer
// ended: what waits for its sub-channel has all of that time to be shown.
TEST_F(TreeFeed, TheLastPassComesNoSoonerThan3000MsLater) {
    start();
    users(0, {comptr<PropBag>(&userRow(7, kHall, L"Kite"))});
    client.channel->stopAnswer = true;
    d->onDelayAddUserTimeout();  // learns of the stop
    // The clock starts before the tick that arms the last pass, so the elapsed time covers the
    // whole 3000 ms; qWaitFor runs the event loop for up to 6000 ms until the line appears.
    const QElapsedTimer clock = realclock::startPastAHalfSecond();
    d->onDelayAddUserTimeout();  // the next tick
    ASSERT_TRUE(lastPassTimer()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("丢弃用户数量1"); }, 6000));
    EXPECT_GE(clock.elapsed(), 3000);
}

// Even with no user table to read, each pass still asks the client whether to stop, so two passes
// end the repeating timer and arm the last pass.
TEST_F(TreeFeed, APassWithoutTheUserTableStillAsksWhetherToStop) {
    start();
    client.users->offersUserTable = false;
    client.channel->stopAnswer = true;
    d->onDelayAddUserTimeout();
    d->onDelayAddUserTimeout();
    EXPECT_FALSE(delayTimer()->isActive());
    EXPECT_TRUE(lastPassTimer()->isActive());
}

// A notice with dwReceptionId makes the tree take fresh bags for the old reception row and the new
// one: first Room, then both Room and Hall.
TEST_F(TreeFeed, TheReceptionNoticeUpdatesTheOldAndTheNewReceptionRows) {
    channelRow(kHall, kSid, L"Hall");
    start();
    comptr<PropBag> notice = client::testing::make<PropBag>();
    notice->setUInt32(L"dwReceptionId", kSubSid);
    client.channel->deliverReception(notice.get());
    // The client hands out new bags for both sub-channels; both rows take them.
    client.channel->subChannels.erase(kSubSid);
    channelRow(kSubSid, kSid, L"Room (was reception)");
    client.channel->subChannels.erase(kHall);
    channelRow(kHall, kSid, L"Hall (reception)");
    notice->setUInt32(L"dwReceptionId", kHall);
    client.channel->deliverReception(notice.get());
    EXPECT_EQ(rows(), "1 88001 Lobby\n1 88002 Room (was reception)\n1 88003 Hall (reception)\n");

    // The notice has no dwReceptionId, so Hall keeps its old text even though a new bag is
    // waiting.
    comptr<PropBag> other = client::testing::make<PropBag>();
    client.channel->subChannels.erase(kHall);
    channelRow(kHall, kSid, L"Hall again");
    client.channel->deliverReception(other.get());
    EXPECT_EQ(rows(), "1 88001 Lobby\n1 88002 Room (was reception)\n1 88003 Hall (reception)\n")
        << "a notice without a reception id changes nothing";
}

// The locate notice expands Room, makes it the current row (row 1, after Lobby) and emits
// locatedUser with Room's sid.
TEST_F(TreeFeed, TheLocateNoticeOpensTheSubChannelAndTellsTheView) {
    start();
    QSignalSpy located(d.data(), &LumoChannelTreeNewViewPrivate::locatedUser);
    client.channel->deliverChannelLocated(kSubSid);
    ASSERT_EQ(located.size(), 1);
    EXPECT_EQ(located[0][0].value<UID_T>(), kSubSid);
    EXPECT_TRUE(d->model().folderItem(kSubSid)->hasFlag(LumoChannelTreeItem::ExpandedFlag));
    EXPECT_EQ(d->model().currentRow(), 1);
}

}  // namespace
