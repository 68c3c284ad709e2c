// The cards and dialogs "LegacyUI" opens: the mini card (who may see it, its rectangle,
// record and bag), the guild card and its anchor, reports, inform views, the favourites,
// share, search and validation dialogs, the spoken users and speaker volumes.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <climits>

#include "gexfw/testing.h"
#include "roomweb/messaging/legacyuiformats.h"
#include "roomweb/messaging/tests/legacyuifixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

using LegacyUiCards = LegacyUiTest;

using Bag = std::vector<std::pair<std::wstring, std::wstring>>;

// My own card, with the frame at (100, 200): the card's map, the record the card read
// and the texts written into the card's bag.
TEST_F(LegacyUiCards, MiniCardOfAUser) {
    // The checks below show how the record's values land on the card. btSex 1 becomes "male" and
    // dwVipChannelTop 2 becomes 1. dwRole 175 becomes "pmanager" in the bag, the name roleName
    // gives 175.
    client.users->addUser(kMyUid)
        .setString(L"strSign", L"hello")
        .setUInt64(L"dwLumoId", 9001)
        .setBool(L"bIsVip", true)
        .setByte(L"btVipLevel", 6)
        .setUInt32(L"dwVipChannelTop", 2)
        .setByte(L"btSex", 1)
        .setUInt32(L"dwUinfoJifen", 30)
        .setUInt32(L"dwRole", 175)
        .setBool(L"bIsSettle", true)
        .setUInt32(L"dwSmemberJifen", 12);
    // The frame is at (100, 200), so x 10 and y 20 put the top-left at (110, 220). Width 100 and
    // height 50 give the inclusive bottom-right (110+100-1, 220+50-1) = (209, 269). The text
    // argument appears nowhere in the card's map.
    make().showMiniCard(kMyUid, kSubSid, 0, "ignored",
                        {{"x", 10}, {"y", 20}, {"w", 100}, {"h", 50}});
    ASSERT_EQ(native.miniCard->shown.size(), 1u);
    const ct::MiniCard::Shown& shown = native.miniCard->shown[0];
    const QVariantMap& map = shown.params;
    // QVariantMap keys come back sorted, so this compares the exact set of eight keys with no
    // extras.
    EXPECT_EQ(map.keys(), (QStringList{"AttachHwnd", "AttachWidget", "From", "InfoPropbag",
                                       "ItemData", "ItemDataUid", "ShowPolicy", "WidgetGeometry"}));
    EXPECT_EQ(map["WidgetGeometry"].toRect(), QRect(QPoint(110, 220), QPoint(209, 269)));
    // The uid must be stored as a quint64, not as the page's double; AttachHwnd is typed the same
    // way.
    EXPECT_EQ(map["ItemDataUid"].userType(), qMetaTypeId<quint64>());
    EXPECT_EQ(map["ItemDataUid"].toULongLong(), kMyUid);
    EXPECT_EQ(map["AttachHwnd"].userType(), qMetaTypeId<quint64>());
    EXPECT_EQ(map["AttachHwnd"].toULongLong(), 0u);
    EXPECT_EQ(map["AttachWidget"].value<void*>(), nullptr);
    EXPECT_EQ(map["From"], 5);
    EXPECT_EQ(map["ShowPolicy"], 65539);
    EXPECT_EQ(shown.reserved, 0);

    // ASSERT because the item's fields are read below.
    ASSERT_TRUE(shown.hasItem);
    const MiniCardItemData& item = shown.item;
    EXPECT_EQ(item.lumoId, "9001");
    EXPECT_EQ(item.nickname, "Morning Lark");
    EXPECT_EQ(item.signature, "hello");
    EXPECT_EQ(item.uid, kMyUid);
    EXPECT_EQ(item.isVip, 1);
    EXPECT_EQ(item.vipLevel, 6);
    // Reads 1 although the record held 2.
    EXPECT_EQ(item.vipChannelTop, 1);
    EXPECT_EQ(item.gender, "male");
    EXPECT_EQ(
        (std::vector<int>{item.value24, item.value28, item.value40, item.value44, item.value52}),
        (std::vector<int>{0, 2, -1, 0, -1}));
    EXPECT_TRUE(item.text12.isEmpty() && item.text32.isEmpty() && item.text48.isEmpty() &&
                item.text116.isEmpty() && item.list96.empty());

    ASSERT_TRUE(shown.hasBag);
    // Wide-string pairs in this order. dwUinfoLevel and the three channel flags appear even though
    // the record set none of them.
    EXPECT_EQ(shown.bag, (Bag{{L"dwUinfoLevel", L"11"},
                              {L"dwUinfoJifen", L"30"},
                              {L"dwRole", L"pmanager"},
                              {L"bIsSettle", L"true"},
                              {L"dwSmemberJifen", L"12"},
                              {L"bIsEnableTextInChannel", L"true"},
                              {L"bInableVoiceInChannel", L"true"},
                              {L"bIsAnonymousUser", L"false"}}));
}

// A user the list does not know keeps only the uid; an anonymous user without texts gets
// the visitor's; without the channel window the rectangle starts at (0, 0).
TEST_F(LegacyUiCards, MiniCardRecordsOfOtherUsers) {
    // An anonymous user with an empty nickname. The card should get the visitor's nickname and
    // signature and the gender "female".
    client.users->addUser(60001).setBool(L"bAnnoyUid", true).setString(L"strNickname", L"");
    // My role 200 is above 100, so other users' cards below open whatever the checker would say.
    client.users->setRole(kMyUid, kSubSid, 200);
    // Without the frame the rectangle starts at (0, 0), so w 1 and h 1 give QRect(0, 0, 1, 1).
    window->frame = nullptr;
    LumoChannelLegacyUI& ui = make();
    ui.showMiniCard(60001, kSubSid, 0, "", {{"w", 1}, {"h", 1}});
    // Uid 77 is unknown to the list, and the geometry map is empty.
    ui.showMiniCard(77, kSubSid, 0, "", {});
    ASSERT_EQ(native.miniCard->shown.size(), 2u);
    const MiniCardItemData& anonymous = native.miniCard->shown[0].item;
    EXPECT_EQ(anonymous.nickname, "Lumo_Visitor");
    EXPECT_EQ(anonymous.signature, "Enjoy Lumo!");
    EXPECT_EQ(anonymous.gender, "female");
    EXPECT_EQ(native.miniCard->shown[0].params["WidgetGeometry"].toRect(), QRect(0, 0, 1, 1));
    EXPECT_EQ(native.miniCard->shown[0].bag.back(),
              (Bag::value_type{L"bIsAnonymousUser", L"true"}));
    const ct::MiniCard::Shown& unknown = native.miniCard->shown[1];
    EXPECT_EQ(unknown.item.uid, 77u);
    EXPECT_TRUE(unknown.item.nickname.isEmpty() && unknown.item.gender.isEmpty() &&
                unknown.item.lumoId.isEmpty());
    // The unknown user still gets a bag, but an empty one, and an item holding only its uid.
    EXPECT_TRUE(unknown.hasBag);
    EXPECT_TRUE(unknown.bag.empty());
}

// Who may open another user's card: a page role or my role above 100, else a known user
// in a channel that does not keep its members from strangers' cards.
TEST_F(LegacyUiCards, MiniCardPermission) {
    // clang-format off
    const struct {
        const char* name;
        uint64_t uid;
        uint userRole;
        int myRole;
        // ruler says whether a checker is registered; restricted is the answer it gives.
        bool ruler;
        bool restricted;
        // Traces: in both member rows neither role 25 nor my role 100 is above 100, so the checker
        // decides. In "no checker", role 100 is not above 100 and there is nothing to ask, so no
        // card opens.
        bool opens;
    } rows[] = {
        {"my own card",                 kMyUid,    0,   0,   false, true,  true},
        {"a page role above 100",       kOtherUid, 101, 0,   false, true,  true},
        {"my role above 100",           kOtherUid, 25,  150, false, true,  true},
        {"a member: not restricted",    kOtherUid, 25,  100, true,  false, true},
        {"a member: restricted",        kOtherUid, 25,  100, true,  true,  false},
        {"no checker",                  kOtherUid, 100, 100, false, false, false},
        {"a user the list does not know", 77,      25,  100, true,  false, false},
    };
    // clang-format on
    LumoChannelLegacyUI& ui = make();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        native.miniCard->shown.clear();
        client.ruler->calls.clear();
        // My role is set per row so one row's role does not carry into the next.
        client.users->setRole(kMyUid, kSubSid, row.myRole);
        // The restricted rows vary only the answer stored under 81.
        client.ruler->answers[81] = row.restricted;
        // A null comptr leaves no checker registered.
        ct::setServiceInterface<ILumoChannelRulerChecker>(
            "com.lumo.channelservice",
            row.ruler ? client.ruler : comptr<ct::ChannelRulerChecker>());
        // The checker is asked with this sid 4242, as the call log below shows.
        ui.showMiniCard(qreal(row.uid), 4242, row.userRole, "", {});
        EXPECT_EQ(native.miniCard->shown.size(), row.opens ? 1u : 0u);
        // Only the two member rows register the checker for the known other user; both ask it
        // once, with 4242 and 88001.
        if (row.ruler && row.uid == kOtherUid) {
            EXPECT_EQ(client.ruler->calls.calls(), QStringList{"limit(4242,88001)"});
        }
    }
    // With the card service replaced by a null one, not even my own card opens.
    ct::setServiceInterface<ILumoMiniCard>("com.lumo.commonservice", comptr<ct::MiniCard>());
    ui.showMiniCard(kMyUid, kSubSid, 0, "", {});
    EXPECT_TRUE(native.miniCard->shown.empty()) << "nothing without the card";
}

TEST(LegacyUiValues, MiniCardRectangleAndRoleNames) {
    using lumo::legacyui::miniCardRect;
    EXPECT_EQ(miniCardRect({100, 200}, {{"x", 10}, {"y", 20}, {"w", 100}, {"h", 50}}),
              QRect(QPoint(110, 220), QPoint(209, 269)));
    // The text "10" counts as 0 and true as 1, so the top-left stays (100, 200). Width 1 gives
    // right 100, and the missing height 0 gives bottom 200+0-1 = 199.
    EXPECT_EQ(miniCardRect({100, 200}, {{"x", "10"}, {"w", true}}),
              QRect(QPoint(100, 200), QPoint(100, 199)));
    // Sums beyond int clamp: (INT_MAX-5)+1e12 becomes INT_MAX and (INT_MIN+5)-1e12 becomes
    // INT_MIN. The right edge clamps again at INT_MAX, and the bottom is INT_MIN+10-1.
    EXPECT_EQ(
        miniCardRect({INT_MAX - 5, INT_MIN + 5}, {{"x", 1e12}, {"y", -1e12}, {"w", 10}, {"h", 10}}),
        QRect(QPoint(INT_MAX, INT_MIN), QPoint(INT_MAX, INT_MIN + 9)));
    // clang-format off
    const struct { uint32_t role; const char* name; } roles[] = {
        {20, "visitor"}, {25, "normal"}, {50, "deleted"}, {66, "tmpvip"}, {88, "vip"},
        {100, "member"}, {150, "cmanager"}, {175, "pmanager"}, {200, "manager"},
        {230, "viceOwner"}, {255, "owner"}, {300, "kefu"}, {400, "police"}, {1000, "sa"},
        {0, ""}, {101, ""}, {4294967295u, ""},
    };
    // clang-format on
    for (const auto& row : roles) {
        SCOPED_TRACE(row.role);
        // Only the listed roles have names; 0, 101 and the largest uint32 give an empty name.
        EXPECT_EQ(lumo::legacyui::roleName(row.role), row.name);
    }
}

// The card's anchor window is made at the cursor for each show and goes at the next show,
// at the close, or with the object; the card's address notices reach the page once.
TEST_F(LegacyUiCards, GuildCardAndItsAnchor) {
    LumoChannelLegacyUI& ui = make();
    QSignalSpy guild(&ui, &LumoChannelLegacyUI::jumpToGuildUrlArrived);
    EXPECT_TRUE(ui.showGuildInfoCard());
    // The second show lets the first anchor go, so only anchors[1] remains.
    EXPECT_TRUE(ui.showGuildInfoCard());
    ASSERT_EQ(native.guildCard->anchors.size(), 2);
    EXPECT_TRUE(native.guildCard->anchors[0].isNull()) << "the next show lets the old anchor go";
    GexFrameWindow* anchor = native.guildCard->anchors[1];
    ASSERT_NE(anchor, nullptr);
    // The anchor has no parent, carries the flags 0x1F and sits at the cursor (500, 400).
    EXPECT_EQ(anchor->frameFlags(), 0x1F);
    EXPECT_EQ(anchor->parentWidget(), nullptr);
    EXPECT_EQ(anchor->pos(), QPoint(kCursorX, kCursorY));
    // Both shows pass the same arguments.
    EXPECT_EQ(native.guildCard->calls.calls(),
              (QStringList{"show(88001,0,0,0,0,1)", "show(88001,0,0,0,0,1)"}));
    // Calls the card's stored jump callback directly; the address reaches the page once as
    // jumpToGuildUrlArrived.
    native.guildCard->jumpToUrl()("guild", "https://guild.example/2");
    EXPECT_EQ(guild.count(), 1);
    EXPECT_EQ(guild.at(0), (QVariantList{"guild", "https://guild.example/2"}));

    // Closing deletes the current anchor and sends the card "close".
    EXPECT_TRUE(ui.closeGuildInfoCard());
    EXPECT_TRUE(native.guildCard->anchors[1].isNull());
    EXPECT_EQ(native.guildCard->calls.calls().last(), "close");
    ui.showGuildInfoCard();
    // The third anchor, from the show above, is deleted with the object, and the card's jump
    // callback has no receivers left.
    legacy.reset();
    EXPECT_TRUE(native.guildCard->anchors[2].isNull()) << "the anchor goes with the object";
    EXPECT_EQ(native.guildCard->jumpReceivers(), 0u);

    // Without the plugin service both calls return false. make() replaced the object, so legacy
    // here is the new one.
    ct::removeService("com.lumo.pluginservice");
    EXPECT_FALSE(make().showGuildInfoCard());
    EXPECT_FALSE(legacy->closeGuildInfoCard());
}

// Reports list each user once, the speaking users first.
TEST_F(LegacyUiCards, ReportsListEachUserOnce) {
    // Users 5 and 7 are speaking when the first two reports are made.
    client.voice->speaking = {5, 7};
    LumoChannelLegacyUI& ui = make();
    // The plain report keeps its list's order and duplicates and adds no speakers. 3, 3.0 and "9"
    // become 3, 3 and 9, and -1 becomes 0.
    EXPECT_TRUE(ui.showReportContext({3, 3.0, "9", -1}));
    // The extended report lists the speakers 5 and 7 first, then the rest without repeats, so {3,
    // 5, 3, 8} becomes [5, 7, 3, 8]. Its 9 is the call's first number.
    ui.showReportContextEx(9, {3, 5, 3, 8});
    client.voice->speaking = {};
    // With no speakers and an empty list, the list sent is empty.
    ui.showReportContextEx(2, {});
    EXPECT_EQ(native.regulatory->calls.calls(),
              (QStringList{"showReportView(0,0,0,[3,3,9,0])", "showReportView(9,0,0,[5,7,3,8])",
                           "showReportView(2,0,0,[])"}));
    // With a null regulatory service the plain report answers false and the extended one records
    // nothing, so the count stays at 3.
    ct::setServiceInterface<ILumoVideoRegulatory>("com.lumo.channelservice",
                                                  comptr<ct::VideoRegulatory>());
    EXPECT_FALSE(ui.showReportContext({1}));
    ui.showReportContextEx(9, {1});
    EXPECT_EQ(native.regulatory->calls.calls().size(), 3);
}

TEST_F(LegacyUiCards, DialogsOfTheChannelWindow) {
    // The window makes sub-windows of kinds 2 and 7 only, and answers validation with false.
    window->subWindowKinds = {2, 7};
    window->validateAnswer = false;
    LumoChannelLegacyUI& ui = make();
    // 50002.9 is truncated to 50002 and replaces the map's own "uid", stored as a quint64.
    ui.showInformUserView(50002.9, {{"reason", "spam"}, {"uid", "page's"}});
    ui.showInformChannelChat({{"lines", 3}});
    // Favourites creates sub-window 2 and share creates 7, in call order.
    EXPECT_TRUE(ui.showFavorContextMenu());
    EXPECT_TRUE(ui.showShareContext());
    // Returns the window's false answer to the validation.
    EXPECT_FALSE(ui.showValidateCodeDlg());
    EXPECT_EQ(window->calls.calls(),
              (QStringList{"showDialog(6,reason=spam,uid=50002)", "showDialog(8,lines=3)",
                           "createSubWindow(2,)", "createSubWindow(7,)", "validate(7,;)"}));
    EXPECT_EQ(window->dialogs[0].second["uid"].userType(), qMetaTypeId<quint64>());
    ASSERT_EQ(window->subWindows.size(), 2);
    QWidget* favourites = window->subWindows[0];
    auto* share = qobject_cast<ct::ShareWindow*>(window->subWindows[1]);
    ASSERT_NE(share, nullptr);
    // Both sub-windows are shown at the cursor (500, 400). The share window asks once for its QR
    // parameters and takes the title "Share Channel".
    EXPECT_TRUE(favourites->isVisible());
    EXPECT_EQ(favourites->pos(), QPoint(kCursorX, kCursorY));
    EXPECT_EQ(share->qrParaRequests, 1);
    EXPECT_EQ(share->windowTitle(), "Share Channel");
    EXPECT_TRUE(share->isVisible());
    EXPECT_EQ(share->pos(), QPoint(kCursorX, kCursorY));

    EXPECT_TRUE(ui.showSearchContext());
    EXPECT_TRUE(window->searchWidget()->isVisible());
    // The spoken-users view goes to the voice service, not to the channel window.
    ui.showSpeakedUsersView();
    EXPECT_EQ(client.voice->calls, std::vector<std::string>{"showSpokenUsersView"});

    // Once the window makes no sub-windows, both calls answer false.
    window->subWindowKinds.clear();
    EXPECT_FALSE(ui.showFavorContextMenu());
    EXPECT_FALSE(ui.showShareContext());
}

TEST_F(LegacyUiCards, WithoutTheChannelWindowTheDialogsAnswerFalse) {
    // Without the channel window service every bool call answers false, and the void calls record
    // no window call.
    ct::removeService("com.lumo.channelservice");
    LumoChannelLegacyUI& ui = make();
    EXPECT_FALSE(ui.showFavorContextMenu());
    EXPECT_FALSE(ui.showShareContext());
    EXPECT_FALSE(ui.showValidateCodeDlg());
    EXPECT_FALSE(ui.showSearchContext());
    ui.showInformUserView(1, {});
    ui.showSpeakedUsersView();
    EXPECT_TRUE(window->calls.calls().isEmpty());
}

TEST_F(LegacyUiCards, SpeakerVolumes) {
    LumoChannelLegacyUI& ui = make();
    // clang-format off
    const struct { quint32 volume; std::vector<std::string> calls; } rows[] = {
        {0,   {"setUserSpeakerVolume(50002, 0)"}},
        {200, {"setUserSpeakerVolume(50002, 200)"}},
        {201, {}},
        {4294967295u, {}},
    };
    // clang-format on
    for (const auto& row : rows) {
        // Volumes 0 through 200 are passed on; 201 and the largest uint32 are dropped with no
        // call.
        SCOPED_TRACE(row.volume);
        client.users->voiceCalls.clear();
        ui.setSpeakerVolume(kOtherUid, row.volume);
        EXPECT_EQ(client.users->voiceCalls, row.calls);
    }
    // Reads 200, the last volume passed on; the rejected values did not change it.
    EXPECT_EQ(ui.getSpeakerVolume(kOtherUid), 200u);
    // A uid with no record reads 100.
    EXPECT_EQ(ui.getSpeakerVolume(77), 100u) << "a user without a record";
}

}  // namespace
