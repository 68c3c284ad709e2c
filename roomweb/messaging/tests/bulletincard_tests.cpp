// "ChannelBulletin": the on-air card of the user at the head of the microphone queue.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <climits>

#include "gexfw/messagebox.h"
#include "roomweb/messaging/bulletinreplies.h"
#include "roomweb/messaging/tests/bulletinfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

// The card user (kOtherUid, "Evening Owl") is at the head of the queue from the start.
class BulletinCard : public BulletinTest {
protected:
    BulletinCard() {
        // The card user's record: 100 points, VIP, sex 1, VIP channel top 4, VIP level 3 and a
        // sign. The user is also the current speaker, with kThirdUid queued behind.
        client.users->addUser(kOtherUid)
            .setUInt32(L"dwUinfoJifen", 100)
            .setBool(L"bIsVip", true)
            .setByte(L"btSex", 1)
            .setUInt32(L"dwVipChannelTop", 4)
            .setByte(L"btVipLevel", 3)
            .setString(L"strSign", L"Up all night");
        maiXu->currentSpeaker = kOtherUid;
        maiXu->queue = {kOtherUid, kThirdUid};
    }
    // Makes `uid` the head of the queue, as the client tells it.
    void newHead(UID_T uid) {
        // The reported speaker is set before the notice is raised, so the notice already finds the
        // new head.
        maiXu->currentSpeaker = uid;
        maiXu->speakerChanged()(uid);
    }
    // The page's follow state after `followInfoInited(card, count, following)`.
    void followState(quint32 count, bool following) {
        // Seeds the card user's follower count and follow state before a follow case runs.
        emit services.follow->followInfoInited(kOtherUid, count, following);
    }
};

// ---- The level map ----

struct LevelCase {
    // Labels the case in SCOPED_TRACE output.
    const char* name;
    // The point count handed to levelInfo.
    uint32_t points;
    // The level handed to levelInfo.
    qint64 level;
    // Whether the user is passed in as VIP.
    bool vip;
    // The whole map levelInfo must return.
    QVariantMap expected;
};

TEST(BulletinLevel, MapsPointsToLevelHoursAndIcons) {
    // Worked values: 100 points at level 20 with VIP give 5 hours, icon "110" and icon index 6.
    // Zero points at level 1 give 1 hour, icon "1" and index 0. The points and VIP flag are echoed
    // back, apart from the capped largest value.
    const LevelCase cases[] = {
        {"HundredPoints",
         100,
         20,
         true,
         {{"points", 100},
          {"hours", 5},
          {"levelicon", "110"},
          {"level", 20},
          {"isVIP", true},
          {"iconIdx", 6}}},
        {"NoPoints",
         0,
         1,
         false,
         {{"points", 0},
          {"hours", 1},
          {"levelicon", "1"},
          {"level", 1},
          {"isVIP", false},
          {"iconIdx", 0}}},
        // 16 x points overflows 32 bits and the points an int: the map holds them at its
        // bound, while hours and level come from the true value.
        {"LargestPoints",
         UINT32_MAX,
         131072,
         false,
         {{"points", INT_MAX},
          {"hours", 32769},
          {"levelicon", "200000000"},
          {"level", 131072},
          {"isVIP", false},
          {"iconIdx", 25}}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lumo::bulletin::levelInfo(c.points, c.level, c.vip), c.expected);
    }
}

// ---- Showing the card ----

TEST_F(BulletinCard, ShowsTheHeadOfTheQueueWithItsLevelAndAsksAboutIt) {
    // initialize tells the card once, with name, sign, uid as a double, not following, sex, VIP
    // channel top, VIP level and the level map. It also asks once for VIP info, twice for follow
    // state, once for user info, once for card data and once for binding, and makes one background
    // request.
    QSignalSpy card(bulletin(), &LumoChannelBulletin::airCardInfoChanged);
    ASSERT_TRUE(bulletin()->initialize());
    ASSERT_EQ(card.size(), 1);
    const QList<QVariant> args = card[0];
    EXPECT_EQ(args[0].toString(), "Evening Owl");
    EXPECT_EQ(args[1].toString(), "Up all night");
    EXPECT_EQ(args[2].toDouble(), double(kOtherUid));
    EXPECT_FALSE(args[3].toBool());
    EXPECT_EQ(args[4].toInt(), 1);
    EXPECT_EQ(args[5].toUInt(), 4u);
    EXPECT_EQ(args[6].toUInt(), 3u);
    EXPECT_EQ(args[7].toMap(), lumo::bulletin::levelInfo(100, 20, true));
    EXPECT_EQ(utility.vipMisc->calls.calls(), QStringList{"vipInfo(50002,3)"});
    EXPECT_EQ(services.follow->calls.calls().filter("query"),
              (QStringList{"query(50002)", "query(50002)"}));
    EXPECT_EQ(utility.userInfoQuery->calls.calls().size(), 1);
    EXPECT_EQ(addons.card->data->calls.calls().filter("query"), QStringList{"query(50002,0)"});
    EXPECT_EQ(frame->findChild<gt::OnAirCardWidget*>()->bindingQueries, 1);
    EXPECT_EQ(requestCount("unknown"), 1) << "the card's background";
}

TEST_F(BulletinCard, ClearingTheQueueShowsTheEmptyCard) {
    bulletin()->initialize();
    // CardSignals records the card's signals in order. Clearing the queue tells the empty card
    // with volume 0 and sex 2, no album, and no VIP or groups.
    CardSignals seen(bulletin());
    maiXu->queueCleared()();
    EXPECT_EQ(seen.seen, (QStringList{"volume(0)", "card(,,0,0,2,0,0,0 level keys,0 extents)",
                                      "album()", "vip(0)", "groups(0)"}));
}

TEST_F(BulletinCard, FollowsTheQueueHead) {
    bulletin()->initialize();
    // The same head again tells nothing. A reset to kThirdUid shows its card as the second signal.
    // An update for the head shows it again. Removing another user is ignored, and removing the
    // head shows the empty card.
    CardSignals seen(bulletin());
    newHead(kOtherUid);
    EXPECT_TRUE(seen.seen.isEmpty()) << "the same head";
    maiXu->currentSpeaker = kThirdUid;
    maiXu->queueReset()({kThirdUid});
    ASSERT_FALSE(seen.seen.isEmpty());
    EXPECT_TRUE(seen.seen[1].startsWith("card(Night Jar,,50003,")) << seen.seen[1].toStdString();
    seen.seen.clear();
    maiXu->queueUserChanged()(kThirdUid, 0);
    EXPECT_TRUE(seen.seen.filter("card(Night Jar").size() == 1) << "shown again when updated";
    seen.seen.clear();
    maiXu->queueRemoved()({kOtherUid});
    EXPECT_TRUE(seen.seen.isEmpty()) << "not the card user";
    maiXu->queueRemoved()({kThirdUid});
    EXPECT_EQ(seen.seen.filter("card(").value(0), "card(,,0,0,2,0,0,0 level keys,0 extents)");
}

TEST_F(BulletinCard, WithoutTheUsersRecordOnlyTheRestFollows) {
    // With no user record, no card is told, yet the two follow queries and the user-info query are
    // still made.
    client.users->removeUser(kOtherUid);
    QSignalSpy card(bulletin(), &LumoChannelBulletin::airCardInfoChanged);
    bulletin()->initialize();
    EXPECT_TRUE(card.isEmpty());
    EXPECT_EQ(services.follow->calls.calls().filter("query(50002)").size(), 2);
    EXPECT_EQ(utility.userInfoQuery->calls.calls().size(), 1);
}

// ---- Photos ----

TEST_F(BulletinCard, KeepsPhotosOfTheCardAndQueuedUsersOnly) {
    // An empty photo list is ignored. The head's photos are told at once. Queued users' photos are
    // kept until they become head. A user outside the queue keeps none, and leaving the queue
    // drops what was kept.
    bulletin()->initialize();
    QSignalSpy album(bulletin(), &LumoChannelBulletin::albumUrlChanged);
    addons.card->data->updatePhotos(kOtherUid, {});
    EXPECT_TRUE(album.isEmpty()) << "an empty list changes nothing";
    addons.card->data->updatePhotos(kOtherUid, {"a.jpg", "b.jpg"});
    ASSERT_EQ(album.size(), 1);
    EXPECT_EQ(album[0][0].toStringList(), (QStringList{"a.jpg", "b.jpg"}));
    addons.card->data->updatePhotos(kThirdUid, {"queued.jpg"});
    addons.card->data->updatePhotos(kMyUid, {"stranger.jpg"});
    EXPECT_EQ(album.size(), 1) << "not the card user";
    newHead(kThirdUid);
    EXPECT_EQ(album.last()[0].toStringList(), QStringList{"queued.jpg"});
    newHead(kMyUid);
    EXPECT_TRUE(album.last()[0].toStringList().isEmpty()) << "a stranger's photos are not kept";
    maiXu->queueRemoved()({kThirdUid});
    newHead(kThirdUid);
    EXPECT_TRUE(album.last()[0].toStringList().isEmpty()) << "dropped when the user left";
}

// ---- Avatar, voice, VIP ----

struct ReplyCase {
    // Labels the case in SCOPED_TRACE output.
    const char* name;
    // The result code delivered with the reply.
    uint32_t result;
    // The reply body, which may not be valid JSON.
    std::string json;
    // Whether the reply carries the query's own context tag.
    bool tagIsOurs;
    // Whether avatarChanged is expected.
    bool emits;
};

TEST_F(BulletinCard, TakesTheAvatarOnlyFromItsOwnGoodReplyAboutTheCardUser) {
    // The avatar is told only for code 0, the query's own tag, parseable JSON, and a non-empty
    // uinfos whose id is the card user. It then carries logo_index and hd_logo_100.
    bulletin()->initialize();
    const std::string tag = utility.userInfoQuery->lastContext;
    const std::string good =
        R"({"uinfos":[{"logo_index":7,"hd_logo_100":"https://img/h.png","id":50002}]})";
    const ReplyCase cases[] = {
        {"Good", 0, good, true, true},
        {"AnotherTag", 0, good, false, false},
        {"NonZeroCode", 1, good, true, false},
        {"AnotherUser", 0, R"({"uinfos":[{"logo_index":7,"id":50003}]})", true, false},
        {"NotJson", 0, "{uinfos", true, false},
        {"NoUsers", 0, R"({"uinfos":[]})", true, false},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy avatar(bulletin(), &LumoChannelBulletin::avatarChanged);
        // Appending "0" to the tag gives a context that cannot match the query's own.
        utility.userInfoQuery->reply(c.result, c.json, c.tagIsOurs ? tag : tag + "0");
        ASSERT_EQ(avatar.size(), c.emits ? 1 : 0);
        if (c.emits) {
            EXPECT_EQ(avatar[0][0].toInt(), 7);
            EXPECT_EQ(avatar[0][1].toString(), "https://img/h.png");
        }
    }
    EXPECT_EQ(utility.userInfoQuery->calls.calls().value(0),
              QString::fromStdString("query({50002},0,{logo_index,hd_logo_100,id}," + tag + ")"));
}

TEST_F(BulletinCard, TheOwnLogoCountsWhileTheOwnUserIsOnTheCard) {
    // The IM information notice is ignored while another user is on the card. Once the own user is
    // head, it tells the bus answers for the logo index and the 100-size logo URL.
    gt::setBusAnswer("ImService", "IMessenger", "getImLogoIndex", QVariant(3));
    gt::setBusAnswer("ImService", "IMessenger", "getImLogoUrlOfSize100", QVariant("me.png"));
    bulletin()->initialize();
    QSignalSpy avatar(bulletin(), &LumoChannelBulletin::avatarChanged);
    gt::fireBusSignal("ImService", "imInformationChanged", {"x"});
    EXPECT_TRUE(avatar.isEmpty());
    newHead(kMyUid);
    gt::fireBusSignal("ImService", "imInformationChanged", {"x"});
    ASSERT_EQ(avatar.size(), 1);
    EXPECT_EQ(avatar[0], (QList<QVariant>{3, "me.png"}));
}

TEST_F(BulletinCard, TheAudioModePicksTheOwnLevelNotice) {
    // A fresh object is built per mode, after the flag is set. With the flag on, the own level
    // comes from selfVoiceLevel (30); with it off, from selfVoiceLevelEx with first argument 1
    // (40), and argument 2 is ignored. In both modes the head's userVoiceLevel (60) counts, and
    // another user's (70) does not.
    for (bool mode : {true, false}) {
        SCOPED_TRACE(mode);
        audio.audio->modeFlag = mode;
        LumoChannelBulletin fresh(&channel, getComRoot());
        fresh.initialize();
        maiXu->currentSpeaker = kMyUid;
        maiXu->speakerChanged()(kMyUid);
        QSignalSpy volume(&fresh, &LumoChannelBulletin::volumeChanged);
        client.voice->selfVoiceLevel()(1, 30);
        client.voice->selfVoiceLevelEx()(1, 40);
        client.voice->selfVoiceLevelEx()(2, 50);
        client.voice->userVoiceLevel()(kMyUid, 60);
        client.voice->userVoiceLevel()(kOtherUid, 70);
        QList<int> levels;
        for (const QList<QVariant>& e : volume)
            levels << e[0].toInt();
        EXPECT_EQ(levels, (QList<int>{mode ? 30 : 40, 60}));
    }
}

TEST_F(BulletinCard, TellsVipAndOfflinePoints) {
    bulletin()->initialize();
    QSignalSpy vip(bulletin(), &LumoChannelBulletin::currentUserIsOwVip);
    QSignalSpy points(bulletin(), &LumoChannelBulletin::offlinePointsChanged);
    // Another user's result is ignored. Of the card user's two results only true is told, and the
    // offline points pass straight through.
    utility.vipMisc->vipInfoResult()(kThirdUid, true);
    utility.vipMisc->vipInfoResult()(kOtherUid, false);
    utility.vipMisc->vipInfoResult()(kOtherUid, true);
    utility.vipMisc->offlinePointsChanged()(12);
    ASSERT_EQ(vip.size(), 1);
    EXPECT_TRUE(vip[0][0].toBool());
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0][0].toInt(), 12);
}

TEST_F(BulletinCard, TheBindingGroupsComeFromTheFramesCardWidget) {
    // A non-empty binding list in the frame's card widget makes initialize tell true once.
    frame->findChild<gt::OnAirCardWidget*>()->bindingGroupsEmpty = false;
    QSignalSpy groups(bulletin(), &LumoChannelBulletin::currentUserBindingGroups);
    bulletin()->initialize();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_TRUE(groups[0][0].toBool());
}

// ---- Following ----

struct FollowCase {
    // Labels the case in SCOPED_TRACE output.
    const char* name;
    // The follower count seeded before the event.
    quint32 count;
    // The follow state seeded before the event.
    bool following;
    // Raises the follow events under test.
    void (*event)(ct::ChannelFollow& follow);
    // The card signals expected afterwards, in order.
    QStringList emitted;
};

TEST_F(BulletinCard, CountsFollowersOfTheCardUserOnly) {
    // From the seeded count: a follow with code 0 adds one (10 to 11). An unfollow subtracts one
    // (11 to 10) and stays 0 at zero. A state change to true adds one only when not yet following.
    // numberUpdated replaces the count. Other users and non-zero codes tell nothing.
    const FollowCase cases[] = {
        {"Followed",
         10,
         false,
         [](ct::ChannelFollow& f) { emit f.followDataArrived(0, 50002, 0); },
         {"follow(11,1)"}},
        {"Unfollowed",
         11,
         true,
         [](ct::ChannelFollow& f) { emit f.unfollowDataArrived(0, 50002); },
         {"follow(10,0)"}},
        {"StateAfterTheAnswer",
         11,
         true,
         [](ct::ChannelFollow& f) { emit f.followStateChanged(50002, true); },
         {"follow(11,1)"}},
        {"StateChanged",
         10,
         false,
         [](ct::ChannelFollow& f) { emit f.followStateChanged(50002, true); },
         {"follow(11,1)"}},
        {"StateOffAtZero",
         0,
         true,
         [](ct::ChannelFollow& f) { emit f.followStateChanged(50002, false); },
         {"follow(0,0)"}},
        {"UnfollowedAtZero",
         0,
         true,
         [](ct::ChannelFollow& f) { emit f.unfollowDataArrived(0, 50002); },
         {"follow(0,0)"}},
        {"NumberUpdated",
         10,
         true,
         [](ct::ChannelFollow& f) { emit f.numberUpdated(50002, 12); },
         {"follow(12,1)"}},
        {"AnotherUser",
         10,
         false,
         [](ct::ChannelFollow& f) {
             emit f.followDataArrived(0, 50003, 0);
             emit f.unfollowDataArrived(0, 50003);
             emit f.followStateChanged(50003, true);
             emit f.numberUpdated(50003, 3);
             emit f.followInfoInited(50003, 3, true);
         },
         {}},
        {"OtherCodes",
         10,
         false,
         [](ct::ChannelFollow& f) {
             emit f.followDataArrived(-1, 50002, 0);
             emit f.unfollowDataArrived(2, 50002);
         },
         {}},
    };
    bulletin()->initialize();
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        followState(c.count, c.following);
        CardSignals seen(bulletin());
        c.event(*services.follow);
        EXPECT_EQ(seen.seen, c.emitted);
    }
}

TEST_F(BulletinCard, ABanShowsTheRuleInABoxWithoutWaiting) {
    // Code -6 opens a parentless 320x165 box with one OK button as an async dialog, with a rule
    // link in its HTML. It happens for any uid and for unfollows too, so each such answer adds
    // another box.
    bulletin()->initialize();
    emit services.follow->followDataArrived(-6, kThirdUid, 0);
    const QList<GexMessageBox*> boxes = gt::messageDialogs();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->parentWidget(), nullptr);
    EXPECT_EQ(boxes[0]->size(), QSize(320, 165));
    EXPECT_EQ(boxes[0]->property("buttonTexts").toStringList(), QStringList{"OK"});
    const QList<gt::ShownBox> shown = gt::shownBoxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, "asyncDialog");
    EXPECT_EQ(shown[0].title, "Notice: ");
    EXPECT_EQ(shown[0].text,
              "Failed! You are baned cause reaching 4 times B4, and stop follow for 1 week.");
    EXPECT_EQ(shown[0].receiver, nullptr);
    const QStringList html = gt::insertedHtml();
    ASSERT_EQ(html.size(), 1);
    EXPECT_TRUE(
        html[0].startsWith(R"(<a style="TEXT-DECORATION:underline; color:#0000FF" href="https://)"))
        << html[0].toStdString();
    EXPECT_TRUE(html[0].endsWith(">Please click here to see more description about rule</a>"));
    emit services.follow->unfollowDataArrived(-6, kOtherUid);
    EXPECT_EQ(gt::shownBoxes().size(), 2);
}

TEST_F(BulletinCard, RequestsTheOppositeFollowForOthersOnly) {
    // requestFollow asks for the opposite of the current state. When the own user is head, it
    // sends only an echo message of kind 8. With an empty queue it does nothing at all.
    bulletin()->initialize();
    services.follow->calls.clear();
    bulletin()->requestFollow();
    followState(10, true);
    bulletin()->requestFollow();
    EXPECT_EQ(services.follow->calls.calls(),
              (QStringList{"setFollowing(50002,1)", "setFollowing(50002,0)"}));
    services.follow->calls.clear();
    newHead(kMyUid);
    services.follow->calls.clear();
    bulletin()->requestFollow();
    EXPECT_TRUE(services.follow->calls.calls().isEmpty());
    EXPECT_EQ(client.messages->calls.calls(),
              QStringList{QString::fromUtf8("appendEchoMessage(8,只能关注他人！)")});
    maiXu->queueCleared()();
    bulletin()->requestFollow();
    EXPECT_TRUE(services.follow->calls.calls().isEmpty()) << "no card user";
    EXPECT_EQ(client.messages->calls.calls().size(), 1);
}

TEST_F(BulletinCard, OpensTheAlbumUnderTheChannelWindow) {
    // The album is parented to the channel window's frame, or opened with no parent once that
    // frame is gone.
    bulletin()->showAirCardAlbumFrame();
    audio.channelWindow->frame = nullptr;
    bulletin()->showAirCardAlbumFrame();
    EXPECT_EQ(addons.card->calls.calls(), (QStringList{"album(parent)", "album(null)"}));
    EXPECT_EQ(addons.card->albumParents.front(), frame.get());
}

}  // namespace
