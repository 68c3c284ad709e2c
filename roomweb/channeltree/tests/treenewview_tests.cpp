// The page object "ChannelTreeNewView": its meta-object, the window runs that send rows
// (ids packed as hexadecimal, display data of what changed), locating, expanding and
// collapsing, the moves pages start and one user's data.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <limits>

#include "gexfw/framewindow.h"
#include "gexfw/hptreewidget.h"
#include "gexfw/testing.h"
#include "roomweb/channeltree/lumochanneltreenewview.h"
#include "roomweb/channeltree/lumochanneltreestate.h"
#include "roomweb/channeltree/tests/treefeedfixture.h"
#include "roomweb/host/comservice.h"
#include "roomweb/messaging/lumochannellegacyui.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

// The view as the channel makes it, over the usual channel (treefeedfixture.h).
class TreeNewView : public TreeFeedTest {
protected:
    // The default fixture builds the usual client; subclasses pass their own builder so the view's
    // channel is shaped before anything reads it.
    TreeNewView() : TreeNewView(usualClient()) {}
    explicit TreeNewView(const ct::ClientBuilder& builder) : TreeFeedTest(builder) {}

    // The view is built on first use, parented to channelObject. Later building lets a fixture
    // constructor change the client first: TreeNewViewServices removes the voice service before
    // its first call. Since m_tree is a QPointer, a view deleted with its parent becomes null
    // here, and the next call builds a new one.
    LumoChannelTreeNewView& tree() {
        if (!m_tree)
            m_tree = new LumoChannelTreeNewView(&channelObject);
        return *m_tree;
    }
    // The private part is found among the view's children and dereferenced without a check, so
    // every test relies on the view having made one.
    LumoChannelTreeNewViewPrivate& priv() {
        return *tree().findChild<LumoChannelTreeNewViewPrivate*>();
    }
    // These are the move calls the fake user list recorded, as text such as
    // "moveUser(50002,88002,88003)", in call order.
    QStringList moves() const { return client.users->moves.calls(); }
    // This is a text snapshot of the model's rows; the last test compares it before and after
    // hostile input.
    QString rows() { return treeRowsText(priv().model()); }
    // The ids of a viewChanged or viewChanged2 emission.
    static QByteArray ids(const QSignalSpy& spy, int i) { return spy[i][3].toByteArray(); }

    // Users 1000 to 1059 in the room, every folder open, the view's first runs made.
    void showSixtyUsers() {
        // Sixty users, uids 1000 to 1059, are added to kRoom with nicknames such as "user1000".
        for (uint64_t uid = 1000; uid < 1060; ++uid)
            userRow(uid, kRoom, (L"user" + std::to_wstring(uid)).c_str());
        // Order matters here. The first request, then opening every folder, then an update that
        // sends what the opening changed, leaves nothing pending, so a later spy starts from a
        // quiet view.
        tree().requestItems();
        tree().expandAllFolders();
        tree().updateItems();
    }

    // A guarded pointer, so a view destroyed by its parent is never used.
    QPointer<LumoChannelTreeNewView> m_tree;
};

// Only methods the class declares itself are compared, from methodOffset on, so QObject's own
// methods are skipped. Signals come first, then slots and invokables, each as a normalised
// signature.
TEST_F(TreeNewView, ItsMetaMethodsComeInThePagesOrder) {
    const QMetaObject* meta = tree().metaObject();
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ(methods, (QStringList{
                           "locateUserMessageTip(QVariantMap)",
                           "locatedUser(double)",
                           "allFolderExpandStateChanged(bool)",
                           "sendGrapeRes(uint,double,uint)",
                           "viewChanged(uint,uint,uint,QByteArray,QVariantList,QVariantList)",
                           "viewChanged2(uint,uint,uint,QByteArray,QVariantList,QList<qreal>)",
                           "onAllFolderExpandStateChanged(bool)",
                           "onSendGrapeRes(uint,UID_T,uint)",
                           "on_ExpandCollapseAllFolders(bool)",
                           "on_locatedUser(UID_T)",
                           "getChannelTreeInfo()",
                           "queryItems()",
                           "updateItems()",
                           "requestItems()",
                           "fetchItems(uint)",
                           "queryTreeView()",
                           "updateTreeView(uint)",
                           "setViewCount(uint)",
                           "setScrollInfo(int,double,bool)",
                           "locateUser(double)",
                           "expandFolder(double)",
                           "collapseFolder(double)",
                           "expandAllFolders()",
                           "collapseAllFolders()",
                           "dropTree(double,double,bool)",
                           "asyncMoveUser(double,double,double)",
                           "dropMultiUsers(QVariantList,double,double)",
                           "getUserInfo(double)",
                       }))
        << methods.join(QLatin1Char('\n')).toStdString();
    // The view names itself and publishes a pointer to itself as a dynamic property of the channel
    // object under the same name.
    EXPECT_EQ(tree().objectName(), "ChannelTreeNewView");
    EXPECT_EQ(channelObject.property("ChannelTreeNewView").value<QObject*>(), &tree());
}

// Each value is written as lowercase hexadecimal, zero-padded to the given width but never cut.
// 0x1234abcd5 at width 8 keeps all nine digits, and 0x10003 then adds "00010003".
TEST(TreeNewViewIds, ValuesArePackedAsPaddedHexadecimal) {
    EXPECT_EQ(LumoChannelTreeNewView::idAndInfos({0x1234}, 8), "00001234");
    EXPECT_EQ(LumoChannelTreeNewView::idAndInfos({0x1234}, 16), "0000000000001234");
    EXPECT_EQ(LumoChannelTreeNewView::idAndInfos({0x1234abcd5ull, 0x10003}, 8), "1234abcd500010003")
        << "a uid above 32 bits takes more digits";
    EXPECT_EQ(LumoChannelTreeNewView::idAndInfos({0, ~0ull}, 16),
              "0000000000000000ffffffffffffffff");
    // An empty list packs to "0", not to an empty array. viewChanged uses the same text to say the
    // rows stayed.
    EXPECT_EQ(LumoChannelTreeNewView::idAndInfos({}, 8), "0");
    EXPECT_EQ(LumoChannelTreeNewView::idAndInfos({}, 16), "0");
}

// The top channel 100 holding the own user 0x1234.
class TreeNewViewOneChannel : public TreeNewView {
protected:
    // One top channel, 100, holds one user, 0x1234 "Bob", who is also the own user.
    TreeNewViewOneChannel()
        : TreeNewView(ct::ClientBuilder()
                          .channel(100)
                          .subChannel(100)
                          .users({{0x1234, L"Bob"}})
                          .me(0x1234)) {
        // The builder's sub-channels are dropped, then a single folder row is added, so the tree
        // holds exactly one folder.
        client.channel->subChannels.clear();
        channelRow(100, kTop, L"Top");
    }
};

TEST_F(TreeNewViewOneChannel, AQuerySendsEveryRowAndThenOnlyWhatChanged) {
    QSignalSpy changed(&tree(), &LumoChannelTreeNewView::viewChanged);
    QSignalSpy located(&tree(), &LumoChannelTreeNewView::locatedUser);
    // The first query sends the whole window. Argument 1 is the window's first row, 0 here, and
    // argument 2 is 1 for the single row.
    tree().queryItems();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toUInt(), 0u);
    EXPECT_EQ(changed[0][1].toUInt(), 0u);
    EXPECT_EQ(changed[0][2].toUInt(), 1u);
    // Every row is a pair of width-8 values: 100 is 0x64, so "00000064", followed by the row's
    // info, 1 while the folder is closed.
    EXPECT_EQ(ids(changed, 0), "0000006400000001") << "the folder, closed, at depth 0";
    EXPECT_TRUE(changed[0][4].toList().isEmpty());
    const QVariantList channels = changed[0][5].toList();
    ASSERT_EQ(channels.size(), 1);
    // Sub-channel ids reach the page as doubles, so the map holds 100.0.
    EXPECT_EQ(channels[0].toMap().value("sid"), 100.0);
    EXPECT_EQ(channels[0].toMap().value("name"), "Top");
    ASSERT_EQ(located.size(), 1) << "the own user, located afterwards";
    EXPECT_EQ(located[0][0].toDouble(), double(0x1234));

    // The own user is located after the query, which opens its folder. This run sends two rows:
    // the folder, now with info 3, and uid 0x1234. Only the user's map goes out, because the
    // channel did not change.
    tree().updateItems();  // the folder opened for the own user
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(ids(changed, 1), "00000064000000030000123400010000");
    const QVariantList users = changed[1][4].toList();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].toMap().value("nickname"), "Bob");
    // A user map always has 37 keys; getUserInfo returns maps of the same size.
    EXPECT_EQ(users[0].toMap().size(), 37);
    EXPECT_TRUE(changed[1][5].toList().isEmpty()) << "the channel did not change";

    tree().fetchItems(5000);
    EXPECT_EQ(changed.size(), 2) << "nothing changed: nothing sent";

    // The first queryTreeView runs before the spy exists. The spy therefore sees only the second,
    // which starts afresh and resends the user.
    tree().queryTreeView();
    QSignalSpy changed2(&tree(), &LumoChannelTreeNewView::viewChanged2);
    tree().queryTreeView();
    ASSERT_EQ(changed2.size(), 1);
    // viewChanged2 packs each value at width 16: two rows times two values times 16 gives 64
    // digits.
    EXPECT_EQ(ids(changed2, 0), "0000000000000064000000000000000300000000000012340000000000010000");
    EXPECT_EQ(changed2[0][4].toList().size(), 1) << "a fresh start sends the user again";
}

TEST_F(TreeNewViewOneChannel, AnEmptyTreeSendsNothingAndAnEmptyRowListIsZero) {
    // The fixture's folder row is removed too. An empty tree then emits nothing at all, not an
    // emission carrying "0".
    client.channel->subChannels.clear();
    QSignalSpy changed(&tree(), &LumoChannelTreeNewView::viewChanged);
    tree().queryItems();
    EXPECT_EQ(changed.size(), 0);
}

// Room with 60 more users, every folder open, the window at the top.
class TreeNewViewRows : public TreeNewView {
protected:
    TreeNewViewRows() { showSixtyUsers(); }
};

// The scroll argument is a delta, so the begin goes from 0 to 10 here. A later +3 gives 13.
TEST_F(TreeNewViewRows, AScrollSendsTheIdsAgainAndOverScansAboveTenThousandAreIgnored) {
    QSignalSpy changed(&tree(), &LumoChannelTreeNewView::viewChanged);
    // Nothing has changed since the fixture's runs, so no emission follows.
    tree().fetchItems(5000);
    EXPECT_EQ(changed.size(), 0);
    tree().setScrollInfo(10, 0, false);
    tree().fetchItems(5000);
    ASSERT_EQ(changed.size(), 1) << "the window moved; the rows in range are the same";
    EXPECT_EQ(changed[0][1].toUInt(), 10u);
    // The ids are resent for every row in range: 65 rows times 2 values times 8 digits is 1040
    // characters.
    EXPECT_EQ(changed[0][3].toByteArray().size(), 65 * 2 * 8);
    EXPECT_TRUE(changed[0][4].toList().isEmpty()) << "no user changed";

    tree().setScrollInfo(3, 0, false);
    // An over-scan of 10001 is rejected outright, and 10000 is still accepted.
    tree().fetchItems(10001);
    EXPECT_EQ(changed.size(), 1);
    tree().fetchItems(10000);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][1].toUInt(), 13u);
}

TEST_F(TreeNewViewRows, AChangedUserIsSentAlone) {
    QSignalSpy changed(&tree(), &LumoChannelTreeNewView::viewChanged);
    // Only an attribute of user 1005 changes. The ids stay "0" and the one map goes out alone.
    user(1005)->setUInt32(L"dwActive", 9);
    tree().fetchItems(5000);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][3].toByteArray(), "0") << "the rows stayed";
    const QVariantList users = changed[0][4].toList();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].toMap().value("uid"), 1005.0);
}

// One change in the client between two runs over the same window, and what the map of
// user 1005 then says; the run after it sends nothing again.
class TreeNewViewShownChange;
// This describes one change to the client and the value the page must then see for user 1005.
struct ShownChange {
    const char* name;
    // The change works through the fixture, hence the public using-declarations in the fixture
    // class.
    std::function<void(TreeNewViewShownChange&)> change;
    const char* key;
    QVariant value;
    int maps;  // users sent by the run
};

// The using-declarations make the protected helpers reachable from the lambdas in the parameter
// list, which live outside the class.
class TreeNewViewShownChange : public TreeNewViewRows,
                               public ::testing::WithParamInterface<ShownChange> {
public:
    using TreeFeedTest::channel;
    using TreeFeedTest::client;
    using TreeFeedTest::user;
    // The user services are installed per test. NickColour writes into their channel window.
    ct::UserServices services = ct::installUserServices();
};

TEST_P(TreeNewViewShownChange, TheChangedUserIsSentWithItsNewValueOnce) {
    // A run before the change, so that the rows compared are the ones read last.
    QSignalSpy changed(&tree(), &LumoChannelTreeNewView::viewChanged);
    // A baseline run, so the comparison covers only the change below; the spy is then cleared.
    tree().fetchItems(5000);
    changed.clear();
    GetParam().change(*this);
    tree().fetchItems(5000);
    ASSERT_EQ(changed.size(), 1);
    const QVariantList users = changed[0][4].toList();
    EXPECT_EQ(users.size(), GetParam().maps);
    QVariantMap owl;
    // Maps for other users can come along, as with the guest case, so user 1005's map is picked by
    // uid.
    for (const QVariant& map : users)
        if (map.toMap().value("uid") == 1005.0)
            owl = map.toMap();
    ASSERT_FALSE(owl.isEmpty());
    EXPECT_EQ(owl.value(GetParam().key), GetParam().value);
    // The kept rows now match the client, so a third run sends nothing and the count stays 1.
    tree().fetchItems(5000);
    EXPECT_EQ(changed.size(), 1) << "the rows kept follow the change";
}

// Every user, all guests, is in the window's display rows.
constexpr int kGuests = 63;

// NickGone falls back to "Lumo_User". Muting guests in the room flips enableText for every guest,
// so kGuests maps go out. A colour of 0x123456 is shown as "#123456".
INSTANTIATE_TEST_SUITE_P(
    Changes, TreeNewViewShownChange,
    ::testing::Values(
        ShownChange{"Nick", [](auto& t) { t.user(1005)->setString(L"strNickname", L"Wren"); },
                    "displayNickname", "Wren", 1},
        ShownChange{"NickGone", [](auto& t) { t.user(1005)->remove(L"strNickname"); },
                    "displayNickname", "Lumo_User", 1},
        ShownChange{"NickOfAnotherUser",
                    [](auto& t) { t.user(1005)->setString(L"strNickname", L"user1006"); },
                    "displayNickname", "user1006", 1},
        ShownChange{"Signature", [](auto& t) { t.user(1005)->setString(L"strSign", L"sky"); },
                    "displaySignature", "sky", 1},
        ShownChange{"Role", [](auto& t) { t.user(1005)->setUInt32(L"dwRole", 100); }, "role", 100,
                    1},
        ShownChange{"TextDisabled", [](auto& t) { t.user(1005)->setBool(L"bIsTextDisable", true); },
                    "enableText", false, 1},
        ShownChange{"GuestsMutedInTheRoom",
                    [](auto& t) { t.channel(kRoom)->setBool(L"bIsGuestTextDisable", true); },
                    "enableText", false, kGuests},
        ShownChange{"Speaking", [](auto& t) { t.client.voice->speaking = {1005}; }, "speaking",
                    true, 1},
        ShownChange{"NickColour",
                    [](auto& t) {
                        // The colour table is keyed by a pair whose second member is the uid.
                        t.services.channelWindow->nickColours[{2, 1005}] = 0x123456u;
                    },
                    "nickColor", "#123456", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A view keeps the client's services it found; one missing at a run is looked for again at
// the next, and what it says reaches the page then. Here the voice information and the
// channel window are missing from the view's first run on.
class TreeNewViewServices : public TreeNewView {
protected:
    // A null voice service is installed before the view's first runs, so those runs find it
    // missing.
    TreeNewViewServices() {
        ct::setServiceInterface<ILumoChannelVoiceInfo>("com.lumo.channelservice",
                                                       comptr<ct::ChannelVoiceInfo>());
        showSixtyUsers();
    }
};

TEST_F(TreeNewViewServices, ThoseThatComeLaterAreUsedFromTheNextRun) {
    // The fake voice service is kept so it can be installed again later, already saying 1005
    // speaks.
    const comptr<ct::ChannelVoiceInfo> voice = client.voice;
    const comptr<ct::ChannelWindow> window = ct::make<ct::ChannelWindow>();
    voice->speaking = {1005};
    window->nickColours[{2, 1005}] = 0x123456u;
    QSignalSpy changed(&tree(), &LumoChannelTreeNewView::viewChanged);
    // With both services missing, the speaking state and the colour are unknown, so nothing counts
    // as changed.
    tree().fetchItems(5000);
    EXPECT_EQ(changed.size(), 0) << "nothing changed while the services are missing";

    ct::setServiceInterface<ILumoChannelVoiceInfo>("com.lumo.channelservice", voice);
    ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", window);
    // The next run looks for the services again, and 1005's map now carries both values at once.
    tree().fetchItems(5000);
    ASSERT_EQ(changed.size(), 1);
    const QVariantList users = changed[0][4].toList();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].toMap().value("uid"), 1005.0);
    EXPECT_EQ(users[0].toMap().value("speaking"), true);
    EXPECT_EQ(users[0].toMap().value("nickColor"), "#123456");
}

// The display nicks sent for user 1005 by an emission of viewChanged2.
QStringList nicksOf1005(const QSignalSpy& spy, int i) {
    // Usually this holds zero or one nick; an empty list means 1005 was not among the maps sent.
    QStringList nicks;
    for (const QVariant& map : spy[i][4].toList())
        if (map.toMap().value("uid") == 1005.0)
            nicks << map.toMap().value("displayNickname").toString();
    return nicks;
}

TEST_F(TreeNewViewRows, AUserWhoLeftAndCameBackIsSentAsHeIsNow) {
    // The display rows (5 around the 10 shown) hold user 1005 at the top only.
    tree().setViewCount(10);
    QSignalSpy changed(&tree(), &LumoChannelTreeNewView::viewChanged2);
    tree().updateTreeView(5);
    // Scrolling down by 40 takes 1005 out of the display rows before its nickname changes.
    tree().setScrollInfo(40, 0, false);
    tree().updateTreeView(5);
    user(1005)->setString(L"strNickname", L"Wren");
    // Scrolling back by 40 returns to the top; the third emission must carry the new nick "Wren".
    tree().setScrollInfo(-40, 0, false);
    tree().updateTreeView(5);
    ASSERT_EQ(changed.size(), 3);
    const LumoChannelTreeModel& model = priv().model();
    ASSERT_LT(model.rowOfItem(model.userItem(1005)), 15);
    EXPECT_EQ(nicksOf1005(changed, 1), QStringList());
    EXPECT_EQ(nicksOf1005(changed, 2), QStringList{"Wren"}) << "out of the window and back";

    // The bag is kept so that the removal batch (kind 1) can name it; kind 0 below adds the user
    // again.
    const comptr<PropBag> gone = user(1005);
    users(1, {gone});
    client.users->users.erase(1005);
    // The run after removal emits the fourth time; the re-added user with nick "Kite" comes in the
    // fifth.
    tree().updateTreeView(5);
    users(0, {comptr<PropBag>(&userRow(1005, kRoom, L"Kite"))});
    tree().updateTreeView(5);
    ASSERT_EQ(changed.size(), 5);
    EXPECT_EQ(nicksOf1005(changed, 4), QStringList{"Kite"}) << "out of the channel and back";
    // Nothing is left to send, so the count stays at 5.
    tree().updateTreeView(5);
    EXPECT_EQ(changed.size(), 5);
}

// 300 closed sub-channels below Lobby and Room, and a window of 260 rows.
class TreeNewViewChannels : public TreeNewView {
protected:
    // Three hundred closed folders, sids 90000 to 90299, sit under Lobby. The window is 260 rows,
    // and a fresh query publishes its channels.
    TreeNewViewChannels() {
        for (uint32_t sid = 90000; sid < 90300; ++sid)
            channelRow(sid, kLobby, L"Folder");
        tree().setViewCount(260);
        tree().queryTreeView();
    }
    // Each published channel is a dynamic property named "sid_" plus its id on the info object.
    QStringList published() {
        QStringList names;
        for (const QByteArray& name : tree().getChannelTreeInfo()->dynamicPropertyNames())
            names << QString::fromLatin1(name);
        return names;
    }
};

TEST_F(TreeNewViewChannels, TheWindowsChannelsGoOutTogetherAndTheDirtyOnesWait) {
    // Lobby, Room and 260 sub-channels in the window's rows and the 5 rows below it.
    EXPECT_EQ(published().size(), 262);
    const QVariant room = tree().getChannelTreeInfo()->property("sid_88002");
    EXPECT_EQ(room.toMap().value("name"), "Room");

    QSignalSpy changed2(&tree(), &LumoChannelTreeNewView::viewChanged2);
    // The 40 channels outside the first publication, 300 minus 260, go out now; nothing of the
    // window is resent.
    tree().updateTreeView(50);
    ASSERT_EQ(changed2.size(), 1);
    EXPECT_EQ(changed2[0][5].value<QList<qreal>>().size(), 40)
        << "the over-scan's channels, which waited, and nothing of the window again";
    tree().updateTreeView(50);
    EXPECT_EQ(changed2.size(), 1);

    // Changing one folder marks only it dirty, so the next run sends just 90003.
    channel(90003)->setBool(L"bHasPasswd", true);
    tree().updateTreeView(50);
    ASSERT_EQ(changed2.size(), 2);
    EXPECT_EQ(changed2[1][5].value<QList<qreal>>(), QList<qreal>{90003});

    // The sub-channel's removal also takes away its published property.
    channels(1, {channel(90003)});
    tree().updateTreeView(50);
    EXPECT_FALSE(published().contains("sid_90003")) << "gone with its sub-channel";
}

// A window of 100 rows: 147 channels in it and the 50 rows below it, 155 more in range.
TEST_F(TreeNewViewChannels, FetchingSendsDirtyChannelsOnEveryFourthRun) {
    // With a 100-row window, 147 window channels plus 155 in range make 302. The first run sends
    // 200, the cap per run; runs two to four send nothing; the fifth sends the other 102.
    tree().setViewCount(100);
    QSignalSpy changed(&tree(), &LumoChannelTreeNewView::viewChanged);
    tree().queryItems();  // the first run after clearing: the window's, then dirty ones
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][5].toList().size(), 200) << "dirty channels up to 200 maps a run";
    for (int run = 2; run <= 4; ++run)
        tree().updateItems();
    EXPECT_EQ(changed.size(), 1) << "nothing changed, and dirty channels wait";
    tree().updateItems();  // the fifth
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][5].toList().size(), 102);
    tree().updateItems();
    EXPECT_EQ(changed.size(), 2) << "sent once";
}

// ---- Locating ----

TEST_F(TreeNewView, LocatingAnUnknownUserReportsNone) {
    // An unknown uid still answers with locatedUser(0) and logs exactly one line from locateUser.
    QSignalSpy located(&tree(), &LumoChannelTreeNewView::locatedUser);
    tree().queryItems();
    located.clear();
    tree().locateUser(4242);
    ASSERT_EQ(located.size(), 1);
    EXPECT_EQ(located[0][0].toDouble(), 0.0);
    const auto line = log.find("定位uid=4242失败，未找到对应的item");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].function, "LumoChannelTreeNewView::locateUser");
}

TEST_F(TreeNewView, AUserInAClosedChargeSubChannelGivesATipInstead) {
    // Hall is marked as a charge channel and stays closed, so locating a user inside it cannot
    // open it.
    channelRow(kHall, kLobby, L"Hall").setBool(L"bIsChargeCh", true);
    userRow(7, kHall, L"Kite");
    tree().queryItems();
    QSignalSpy located(&tree(), &LumoChannelTreeNewView::locatedUser);
    QSignalSpy tip(&tree(), &LumoChannelTreeNewView::locateUserMessageTip);
    tree().locateUser(7);
    EXPECT_EQ(located.size(), 0);
    ASSERT_EQ(tip.size(), 1);
    // In place of a location, the page gets a tip with code 0, type 0 and a message naming the
    // user and the channel.
    EXPECT_EQ(
        tip[0][0].toMap(),
        (QVariantMap{
            {"code", 0}, {"type", 0}, {"message", QStringLiteral(u"Kite所在房间禁止展开:Hall")}}));
    EXPECT_TRUE(log.contains("定位用户失败"));
}

TEST_F(TreeNewView, LocatingAUserNotHandedOutInAHugeChannelAsksForItsPage) {
    // A current-channel bag with bHugeChannel set makes the channel huge, so users come in pages.
    client.channel->current = ct::make<PropBag>();
    client.channel->current->setSide(L"bHugeChannel", 1);
    channelRow(kHall, kLobby, L"Hall");
    tree().queryItems();
    client.users->addUser(7).setUInt32(L"dwPid", kHall);  // known, not in the tree
    // The clear leaves only the request made by locating.
    client.channel->pageRequests.clear();
    QSignalSpy located(&tree(), &LumoChannelTreeNewView::locatedUser);
    tree().locateUser(7);
    ASSERT_EQ(located.size(), 1);
    EXPECT_EQ(located[0][0].toDouble(), 0.0);
    // One page of 30 is asked around user 7 in Hall with the locate flag set, Hall is opened, and
    // the remembered folder is reset.
    ASSERT_EQ(client.channel->pageRequests.calls().size(), 1u);
    const UserPageRequest request = client.channel->pageRequests.calls()[0].at(0);
    EXPECT_EQ(request.sid, kHall);
    EXPECT_EQ(request.anchorUid, 7u);
    EXPECT_EQ(request.locate, 1);
    EXPECT_EQ(request.pageSize, 30u);
    EXPECT_TRUE(priv().model().folderItem(kHall)->hasFlag(LumoChannelTreeItem::ExpandedFlag));
    EXPECT_EQ(priv().bigFolder(), kNoTreeId);
    EXPECT_EQ(client.users->userDataForms.calls(), (std::vector<int>{1, 2}));
}

// ---- Expanding and collapsing ----

TEST_F(TreeNewView, FoldersOpenAndCloseOneByOneOrAll) {
    channelRow(kHall, kLobby, L"Hall");
    tree().queryItems();
    LumoChannelTreeModel& model = priv().model();
    tree().collapseFolder(kRoom);
    EXPECT_FALSE(model.folderItem(kRoom)->hasFlag(LumoChannelTreeItem::ExpandedFlag));
    // A folder with nothing in it cannot be expanded, so its flag stays off.
    tree().expandFolder(kHall);
    EXPECT_FALSE(model.folderItem(kHall)->hasFlag(LumoChannelTreeItem::ExpandedFlag))
        << "nothing in it";
    tree().expandFolder(kRoom);
    EXPECT_TRUE(model.folderItem(kRoom)->hasFlag(LumoChannelTreeItem::ExpandedFlag));

    QSignalSpy state(&tree(), &LumoChannelTreeNewView::allFolderExpandStateChanged);
    // Collapsing everything emits false and moves the current row to the own user's folder.
    // Expanding everything emits true and stores it in the shared tree state.
    tree().collapseAllFolders();
    EXPECT_EQ(model.currentRow(), model.rowOfItem(model.folderItem(kRoom)))
        << "the own user's folder is the current row";
    tree().expandAllFolders();
    EXPECT_TRUE(model.folderItem(kRoom)->hasFlag(LumoChannelTreeItem::ExpandedFlag));
    ASSERT_EQ(state.size(), 2);
    EXPECT_FALSE(state[0][0].toBool());
    EXPECT_TRUE(state[1][0].toBool());
    EXPECT_TRUE(LumoChannelTreeState::instance()->allFolderExpandState());
}

TEST_F(TreeNewView, TheNativeMenusExpandAndCollapseAllReachTheTree) {
    // The legacy UI is parented to the channel object; its signal must reach the tree's handler.
    auto* legacyUI = new LumoChannelLegacyUI(&channelObject, com_service::getComRoot().get());
    tree().queryItems();
    emit legacyUI->expandCollapseAllFolders(false);
    EXPECT_FALSE(priv().model().folderItem(kRoom)->hasFlag(LumoChannelTreeItem::ExpandedFlag));
    emit legacyUI->expandCollapseAllFolders(true);
    EXPECT_TRUE(priv().model().folderItem(kRoom)->hasFlag(LumoChannelTreeItem::ExpandedFlag));
}

// ---- Moves ----

// One drop of several rows, and the calls it makes.
struct MultiDrop {
    const char* name;
    // This flag makes the channel huge, as in the fixture above.
    bool huge;
    // These are the page's rows, each a map with dragId and isDragFolder.
    QVariantList items;
    // This is the source sub-channel, passed as the page passes ids, a double.
    qreal source;
    QStringList moves;
};

class TreeNewViewMultiDrop : public TreeNewView, public ::testing::WithParamInterface<MultiDrop> {};

TEST_P(TreeNewViewMultiDrop, UsersAreMovedOneByOneOrAsAListOrASet) {
    const MultiDrop& c = GetParam();
    if (c.huge) {
        client.channel->current = ct::make<PropBag>();
        client.channel->current->setSide(L"bHugeChannel", 1);
    }
    channelRow(kHall, kLobby, L"Hall");
    // The asid appears as the second argument of moveUserSet.
    client.channel->asid = 520;
    // A flagged user in the drop turns a list move into a set move, except in a huge channel,
    // where that user is left out.
    user(kThirdUid)->setBool(L"bAnnoyUid", true);
    tree().queryItems();
    tree().dropMultiUsers(c.items, c.source, kHall);
    EXPECT_EQ(moves(), c.moves);
}

// Because the default false is a valid variant, isDragFolder is always written unless an invalid
// QVariant is passed.
QVariantMap drag(QVariant id, QVariant folder = false) {
    QVariantMap map{{"dragId", id}};
    if (folder.isValid())
        map.insert("isDragFolder", folder);
    return map;
}

// Folders are never moved, and a source of 0 or one no sub-channel has moves nothing. One user
// takes moveUser, several take moveUsers, and a flagged user turns it into moveUserSet. Keys of
// the wrong type are read as converted values, so the mistyped case moves two users with id 0.
INSTANTIATE_TEST_SUITE_P(
    Drops, TreeNewViewMultiDrop,
    ::testing::Values(
        MultiDrop{"FoldersOnly", false, {drag(88002, true), drag(88001, 1)}, kRoom, {}},
        MultiDrop{"FromNowhere", false, {drag(50002)}, 0, {}},
        MultiDrop{"OneUserAsADrop",
                  false,
                  {drag(50002), drag(88001, true)},
                  kRoom,
                  {"moveUser(50002,88002,88003)"}},
        MultiDrop{"TwoUsers",
                  false,
                  {drag(50002), drag(50001)},
                  kRoom,
                  {"moveUsers({50002,50001},88003)"}},
        MultiDrop{"AnAnonymousUser",
                  false,
                  {drag(50002), drag(50003)},
                  kRoom,
                  {"moveUserSet(2,520,88002,88003,{50002,50003})"}},
        MultiDrop{"AnAnonymousUserOfAHugeChannelLeftOut",
                  true,
                  {drag(50002), drag(50003)},
                  kRoom,
                  {"moveUser(50002,88002,88003)"}},
        MultiDrop{"MistypedKeysTakeTheDefaults",
                  false,
                  {QVariantMap{{"dragId", "x"}, {"isDragFolder", false}},
                   QVariantMap{{"dragId", 50002}, {"isDragFolder", "no"}},
                   QVariantMap{{"isDragFolder", false}}, QVariant(7)},
                  kRoom,
                  {"moveUsers({0,0},88003)"}},
        MultiDrop{"ASourceNoSubChannelHas", false, {drag(50002), drag(50001)}, 1e15, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeNewView, DroppedRowsAndMovesFromThePage) {
    channelRow(kHall, kLobby, L"Hall");
    tree().queryItems();
    // The source of a dropped user is its own channel, giving moveUser(50002,88002,88003).
    tree().dropTree(50002, kHall, false);
    client.users->moveUserAnswer = 5;
    EXPECT_EQ(tree().asyncMoveUser(50003, kRoom, kHall), 5);
    // A target no sub-channel has returns -1 without a move; a NaN source is read as 0 and still
    // moves.
    EXPECT_EQ(tree().asyncMoveUser(50003, kRoom, 1e12), -1) << "no such sub-channel";
    EXPECT_EQ(tree().asyncMoveUser(50003, std::nan(""), kHall), 5) << "NaN reads as 0";
    tree().dropTree(4242, kHall, false);  // unknown user
    tree().dropTree(kHall, 4242, true);   // unknown target
    // Dropping a folder onto a folder asks a question first; answering Yes moves all of Hall's
    // users to Room.
    gt::setQuestionAnswer([](const gt::ShownBox&) { return GexMessageBox::Yes; });
    tree().dropTree(kHall, kRoom, true);
    EXPECT_EQ(moves(), (QStringList{"moveUser(50002,88002,88003)", "moveUser(50003,88002,88003)",
                                    "moveUser(50003,0,88003)", "moveAllUsers(88003,88002)"}));
    // Without the user list, asyncMoveUser has nothing to call and returns -1.
    client.channel->userList = nullptr;
    EXPECT_EQ(tree().asyncMoveUser(50003, kRoom, kHall), -1);
}

// ---- Notices and one user's data ----

TEST_F(TreeNewView, GrabResultsOfTheNativeTreeReachThePage) {
    // The native tree must be named "userListTree" and sit under the frame the channel window
    // returns, or the grab result has no way to arrive.
    GexFrameWindow frame;
    auto* native = new GexHPTreeWidget;
    native->setObjectName(QStringLiteral("userListTree"));
    native->setParent(&frame);
    comptr<ct::ChannelWindow> window = ct::make<ct::ChannelWindow>();
    window->frame = &frame;
    ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", window);
    tree().queryItems();
    QSignalSpy results(&tree(), &LumoChannelTreeNewView::sendGrapeRes);
    // The target uid 50002 reaches the page as a double in argument 1.
    gt::fireGrapeResult(native, 1, 50002, 3);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][1].toDouble(), 50002.0);
    EXPECT_TRUE(
        log.contains("LumoChannelTreeNewView onSendGrapeRes。res=1 ,uid = 50001 ,toUid = "
                     "50002 ,grapeSource = 3"));
}

TEST_F(TreeNewView, OneUsersDataOrNothing) {
    EXPECT_EQ(tree().getUserInfo(50002).value("nickname"), "Evening Owl");
    EXPECT_EQ(tree().getUserInfo(50002).size(), 37);
    // An unknown uid and -1 both give an empty map, never a partial one.
    EXPECT_TRUE(tree().getUserInfo(4242).isEmpty());
    EXPECT_TRUE(tree().getUserInfo(-1).isEmpty());
}

TEST_F(TreeNewView, WithoutTheChannelInformationAQueryTriesAgainLater) {
    // With the channel information missing, a query sends nothing. After it is restored, the next
    // query works, and the user table is still subscribed only once.
    ct::setServiceInterface<ILumoChannelInfomation>("com.lumo.channelservice",
                                                    comptr<ct::ChannelInfo>());
    QSignalSpy changed(&tree(), &LumoChannelTreeNewView::viewChanged);
    tree().queryItems();
    EXPECT_EQ(changed.size(), 0);
    ct::setServiceInterface<ILumoChannelInfomation>("com.lumo.channelservice", client.channel);
    tree().queryItems();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(client.users->userTableReceivers(), 1u) << "subscribed once";
}

// Page numbers of any value do nothing, or answer the defaults.
TEST_F(TreeNewView, PageNumbersOfAnyValueAreHarmless) {
    tree().queryItems();
    const QString before = rows();
    // 9007199254740993 cannot be held exactly in a double and reads as 9007199254740992; the
    // infinite and NaN values test conversion at every entry point.
    for (qreal value : {-1.0, std::nan(""), 1e300, 9007199254740993.0, 4242.0,
                        std::numeric_limits<qreal>::infinity()}) {
        tree().locateUser(value);
        tree().expandFolder(value);
        tree().collapseFolder(value);
        // NaN becomes 0, and anything beyond 1e9 is clamped before the int conversion, so 1e300
        // and infinity scroll by 1e9.
        tree().setScrollInfo(int(std::min(1e9, std::fabs(std::isnan(value) ? 0 : value))), value,
                             true);
        tree().dropTree(value, value, false);
        tree().dropMultiUsers({drag(value)}, value, value);
        EXPECT_TRUE(tree().getUserInfo(value).isEmpty());
    }
    // The largest unsigned counts must not move users or change the rows.
    tree().fetchItems(std::numeric_limits<uint>::max());
    tree().updateTreeView(std::numeric_limits<uint>::max());
    tree().setViewCount(std::numeric_limits<uint>::max());
    tree().updateItems();
    EXPECT_TRUE(moves().isEmpty());
    EXPECT_EQ(rows(), before);
}

}  // namespace
