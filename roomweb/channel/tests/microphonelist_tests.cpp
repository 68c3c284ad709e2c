// "ChannelMicrophoneList": the rows' maps, the client's queue events, the periodic
// refresh and locating a user.
#include <gtest/gtest.h>

#include <QSet>
#include <QSignalSpy>
#include <string>

#include "roomweb/channel/maixuuserinfo.h"
#include "roomweb/channel/tests/microphonefixture.h"
#include "roomweb/host/channelaccess.h"

namespace ct = client::testing;

namespace {

// No helpers beyond the microphone base.
class MicrophoneList : public MicrophoneTest {};

TEST_F(MicrophoneList, RowsCarryTheDisplayFieldsUnderTheirKeys) {
    // Only kA gets these fields; kB and kC keep just the nicknames the base sets.
    user(kA)
        .setUInt32(L"dwPid", 88002)
        .setUInt32(L"dwRole", 100)
        .setByte(L"btSex", 1)
        .setBool(L"bIsVip", true)
        .setByte(L"btVipLevel", 12)
        .setUInt32(L"dwActive", 33);
    // The colour is keyed by {0, kB} in the channel window, and the row shows it as hex without
    // leading zeros: "ff00" for 0x00ff00.
    services.channelWindow->nickColours[{0, kB}] = 0x00ff00;
    // In the cases below, speakingState combines the two sets: multi and silent gives 3, speaking
    // only gives 1, both gives 4, neither gives 0.
    client.voice->speaking = {kB, kC};
    maiXu->multiMai = {kC, kA};
    QSignalSpy views(rows(), &LumoChannelMicrophoneList::viewChanged);
    // 99 has no user record. Its row is still published with the uid and empty or zero fields, and
    // the failure is logged.
    connectedRows({kA, kB, kC, 99});

    const QVariantMap a = lastRow(views, kA);
    const QStringList keys = a.keys();
    // The key set must match exactly, so adding or dropping a key fails here.
    EXPECT_EQ(
        QSet<QString>(keys.cbegin(), keys.cend()),
        (QSet<QString>{
            "uid",           "pid",           "nick",         "role",        "gender",
            "nickColor",     "speakingState", "canHandle",    "officialuid", "officiallumono",
            "vip",           "superVip",      "svip",         "vipLevel",    "svipLevel",
            "superVipName2", "annualVip",     "sortTipsType", "activity",    "strPluginExtent"}));
    struct Case {
        const char* name;
        UID_T uid;
        const char* key;
        QVariant expected;
    };
    // clang-format off
    const Case cases[] = {
        {"uid as a number",           kA, "uid",           qreal(kA)},
        {"sub-channel as a number",   kA, "pid",           qreal(88002)},
        {"nick",                      kA, "nick",          QStringLiteral("u61001")},
        {"role",                      kA, "role",          100},
        {"gender",                    kA, "gender",        1},
        {"vip",                       kA, "vip",           true},
        {"vip level capped at 9",     kA, "vipLevel",      9u},
        {"activity",                  kA, "activity",      33u},
        {"colour left untouched",     kA, "nickColor",     QStringLiteral("2")},
        {"colour from the window",    kB, "nickColor",     QStringLiteral("ff00")},
        {"multi, silent",             kA, "speakingState", 3},
        {"speaking, not multi",       kB, "speakingState", 1},
        {"speaking and multi",        kC, "speakingState", 4},
        {"unreadable: uid kept",      99, "uid",           qreal(99)},
        {"unreadable: no nick",       99, "nick",          QString()},
        {"unreadable: silent",        99, "speakingState", 0},
        {"unreadable: no role",       99, "role",          0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lastRow(views, c.uid).value(QString::fromLatin1(c.key)), c.expected);
    }
    EXPECT_TRUE(log.contains("Update User Info Failed!  uid=99 Status: ChannelUInfo invalid."));
}

TEST_F(MicrophoneList, AFirstReloadPublishesTwiceAndConnectsOnce) {
    QSignalSpy views(rows(), &LumoChannelMicrophoneList::viewChanged);
    connectedRows({kA, kB});
    // A first reload publishes twice, the second time with the count 2 in argument 2.
    EXPECT_EQ(views.count(), 2);
    EXPECT_EQ(views.last().value(2).toUInt(), 2u);
    // A later reload publishes once more without reading the rows again or adding connections,
    // which stay at 7.
    rows()->reload();
    EXPECT_EQ(views.count(), 3);
    EXPECT_EQ(lastUids(views), (std::vector<uint64_t>{kA, kB})) << "rows are not read twice";
    EXPECT_EQ(maiXu->nativeReceivers(), 7u);
}

TEST_F(MicrophoneList, WithoutTheVoiceInformationItWaitsForTheNextReload) {
    // With no voice information, the first reload publishes an empty list, logs "_connectSignals
    // 0" and connects nothing. The next reload connects and publishes the rows.
    maiXu->voice = nullptr;
    QSignalSpy views(rows(), &LumoChannelMicrophoneList::viewChanged);
    connectedRows({kA});
    EXPECT_EQ(views.count(), 1);
    EXPECT_EQ(views.last().value(2).toUInt(), 0u);
    EXPECT_TRUE(log.contains("LumoChannelMicrophoneList _connectSignals 0"));
    EXPECT_EQ(maiXu->nativeReceivers(), 0u);

    maiXu->voice = client.voice;
    rows()->reload();
    EXPECT_EQ(lastUids(views), (std::vector<uint64_t>{kA}));
    EXPECT_TRUE(log.contains("LumoChannelMicrophoneList _connectSignals 1"));
}

TEST_F(MicrophoneList, AnAddedEventKeepsEachUidOnceButAnnouncesAllOfThem) {
    connectedRows({kA});
    QSignalSpy views(rows(), &LumoChannelMicrophoneList::viewChanged);
    QSignalSpy added(rows(), &LumoChannelMicrophoneList::maixuListAdd);
    // kB comes twice and kA is already present, so the rows become kA, kB. The signal still
    // carries all three uids as given, and each skipped uid is logged, giving 2 lines.
    maiXu->queueAdded()({kB, kB, kA});
    EXPECT_EQ(lastUids(views), (std::vector<uint64_t>{kA, kB}));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].value<QList<qreal>>(), (QList<qreal>{qreal(kB), qreal(kB), qreal(kA)}));
    EXPECT_EQ(log.find("麦序用户已经存在，uid=").size(), 2u);
}

TEST_F(MicrophoneList, ARemovedEventDropsKnownRowsAndIgnoresUnknownOnes) {
    connectedRows({kA, kB, kC});
    QSignalSpy views(rows(), &LumoChannelMicrophoneList::viewChanged);
    QSignalSpy removed(rows(), &LumoChannelMicrophoneList::maixuListRemove);
    // A removal made only of unknown uids publishes nothing and emits nothing.
    maiXu->queueRemoved()({99});
    EXPECT_EQ(views.count(), 0);
    EXPECT_EQ(removed.count(), 0);

    // Known uids are dropped one by one, each logged with its index at that moment: kC at 2, then
    // kA at 0. The signal carries every uid given, 99 included.
    maiXu->queueRemoved()({kC, 99, kA});
    EXPECT_EQ(lastUids(views), (std::vector<uint64_t>{kB}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].value<QList<qreal>>(), (QList<qreal>{qreal(kC), 99, qreal(kA)}));
    EXPECT_TRUE(log.contains("成功从麦序移除序号:2, uid=61003."));
    EXPECT_TRUE(log.contains("成功从麦序移除序号:0, uid=61001."));
}

// A moved row is placed right after its target. An unknown uid on either side, or a move after
// itself, changes nothing and emits nothing.
TEST_F(MicrophoneList, AMovedRowStandsRightAfterItsTarget) {
    struct Case {
        const char* name;
        UID_T from;
        UID_T to;
        std::vector<uint64_t> rows;  // empty: nothing published
    };
    // clang-format off
    const Case cases[] = {
        {"first after last",  kA, kC, {kB, kC, kA}},
        {"last after first",  kC, kA, {kA, kC, kB}},
        {"unknown target",    kA, 99, {}},
        {"unknown row",       99, kA, {}},
        {"after itself",      kB, kB, {}},
    };
    // clang-format on
    connectedRows({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are reset to kA, kB, kC each round so no case depends on the previous move.
        maiXu->queueReset()({kA, kB, kC});
        QSignalSpy views(rows(), &LumoChannelMicrophoneList::viewChanged);
        QSignalSpy moves(rows(), &LumoChannelMicrophoneList::maixuListMove);
        maiXu->queueMoved()(c.from, c.to);
        EXPECT_EQ(lastUids(views), c.rows);
        EXPECT_EQ(moves.count(), c.rows.empty() ? 0 : 1);
    }
    EXPECT_TRUE(
        log.contains("麦序顺序变化，fromUid:61001, toUid:99, fromIndex:0, toIndex:-1, error."));
    EXPECT_TRUE(log.contains("麦序顺序变化，fromUid:61002, toUid:61002, toIndex:-1, error."));
}

TEST_F(MicrophoneList, ClearAndResetReplaceEveryRow) {
    connectedRows({kA, kB});
    QSignalSpy views(rows(), &LumoChannelMicrophoneList::viewChanged);
    QSignalSpy cleared(rows(), &LumoChannelMicrophoneList::maixuListRemoveAll);
    // A clear publishes zero rows and emits maixuListRemoveAll.
    maiXu->queueCleared()();
    EXPECT_EQ(views.last().value(2).toUInt(), 0u);
    EXPECT_EQ(cleared.count(), 1);

    // A reset keeps only the first of repeated uids: kC, kA, kC becomes kC, kA.
    maiXu->queueReset()({kC, kA, kC});
    EXPECT_EQ(lastUids(views), (std::vector<uint64_t>{kC, kA}));
}

TEST_F(MicrophoneList, TheRefreshPublishesOnlyChangesThatPagesSee) {
    connectedRows({kA, kB});
    QSignalSpy views(rows(), &LumoChannelMicrophoneList::viewChanged);
    // A plug-in extension of one entry, key 5 and text "x": count, key, length, bytes.
    user(kA).setRaw(L"strPluginExtent", std::string("\x01\x00\x00\x00\x05\x00\x01\x00x", 9));
    // Only that the extension parses into one entry is checked.
    ASSERT_EQ(userPluginExtentMap(&user(kA)).size(), 1);
    // A change only to the plug-in extension publishes nothing, since row equality leaves that
    // field out.
    rows()->on_maixuList_userUpdate();
    EXPECT_EQ(views.count(), 0);

    user(kB).setString(L"strNickname", L"renamed");
    // A nickname change is seen, so the refresh publishes and logs the update.
    rows()->on_maixuList_userUpdate();
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(lastRow(views, kB).value("nick"), QStringLiteral("renamed"));
    EXPECT_TRUE(log.contains("麦序用户: uid=61002 Nick=renamed 有更新"));

    // A member who left keeps the row it had.
    client.users->removeUser(kA);
    // A user no longer known keeps its last row; the refresh logs the failure with the row index
    // and publishes nothing.
    rows()->on_maixuList_userUpdate();
    EXPECT_EQ(views.count(), 1);
    EXPECT_TRUE(
        log.contains("User Update Failed!  uid=61001 index=0 Status: ChannelUInfo invalid."));
}

TEST_F(MicrophoneList, PushedAndChangedUsersAreReadAgain) {
    connectedRows({kA, kB});
    QSignalSpy views(rows(), &LumoChannelMicrophoneList::viewChanged);
    maiXu->multiMai = {kB};
    // A push to multi re-reads that user: kB is in multi and not speaking, so its state is 3.
    maiXu->pushedToMultiMai()(kB, 1);
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(lastRow(views, kB).value("speakingState"), 3);

    // Unknown uids change and publish nothing, and the push logs an error.
    maiXu->pushedToMultiMai()(99, 1);
    maiXu->queueUserChanged()(99, 1);
    EXPECT_EQ(views.count(), 1);
    EXPECT_TRUE(log.contains("on_maixuList_push2MutiMai error. uid:99 not exist in maixu."));

    user(kA).setUInt32(L"dwRole", 200);
    // A user change re-reads that user and publishes the new role.
    maiXu->queueUserChanged()(kA, 1);
    ASSERT_EQ(views.count(), 2);
    EXPECT_EQ(lastRow(views, kA).value("role"), 200);
}

TEST_F(MicrophoneList, LocatesTheFirstRowOfAUid) {
    connectedRows({kA, kB});
    QSignalSpy located(rows(), &LumoChannelMicrophoneList::viewLocateUser);
    // A found uid emits viewLocateUser with the uid and its row index, 1 for kB; an unknown uid
    // emits nothing.
    rows()->locateUser(qreal(kB));
    rows()->locateUser(99);
    ASSERT_EQ(located.count(), 1);
    EXPECT_EQ(located[0][0].toDouble(), qreal(kB));
    EXPECT_EQ(located[0][1].toUInt(), 1u);
}

// Equality compares every field but pluginExtent: a different extension still compares equal, a
// different activity does not.
TEST(MaixuUserInfo, EqualityLeavesOutThePluginExtension) {
    MaixuUserInfo a;
    a.uid = 7;
    MaixuUserInfo b = a;
    b.pluginExtent.insert(QStringLiteral("5"), QStringLiteral("x"));
    EXPECT_TRUE(a == b);
    b.activity = 1;
    EXPECT_FALSE(a == b);
}

TEST(MaixuUserInfo, FillStatusTexts) {
    // Codes 0 to 2 have their own texts; 7, outside them, gives "Status Error.".
    EXPECT_STREQ(maixu::fillStatusText(0), "Success.");
    EXPECT_STREQ(maixu::fillStatusText(1), "User List Empty.");
    EXPECT_STREQ(maixu::fillStatusText(2), "ChannelUInfo invalid.");
    EXPECT_STREQ(maixu::fillStatusText(7), "Status Error.");
}

}  // namespace
