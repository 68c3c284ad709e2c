// The tree's user row: every field read from the member's record and the client, its map
// of 37 keys in either view's form, and when the new view counts a row as changed.
#include <gtest/gtest.h>

#include <functional>

#include "client/testing.h"
#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"
#include "tests/support/clientfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

// Installs the user services the row reads besides the member's record, such as the official lists
// and the channel window's nick colours.
class TreeViewUserInfo : public ClientTest {
protected:
    ct::UserServices services = ct::installUserServices();
};

// The record sets each fact a row reads. Several come out transformed: btVipLevel 12 becomes
// vipLevel 9 and dwSortTipsType 0x104 becomes sortTipsType 7. The expected map is therefore
// written out whole.
TEST_F(TreeViewUserInfo, ARowReadsEveryFactOfTheMember) {
    ct::PropBag& bag = client.users->addUser(kOtherUid);
    bag.setUInt32(L"dwPid", kSubSid)
        .setByte(L"btSex", 1)
        .setString(L"strSign", L"[ab]hello")
        .setBool(L"bIsBindMobile", true)
        .setBool(L"bIsVip", true)
        .setByte(L"btVipLevel", 12)
        .setBool(L"bVipFace", true)
        .setBool(L"bSuperVipName", true)
        .setUInt32(L"dwVipChannelTop", 2)
        .setUInt32(L"dwBrilliantVipGrade", 4)
        .setBool(L"bSuperVipName2", true)
        .setUInt32(L"dwSortTipsType", 0x104)
        .setBool(L"bPurpleDiamond", true)
        .setUInt64(L"dwLumoId", 9000000001ull)
        .setUInt32(L"dwUinfoJifen", 20)
        .setUInt32(L"dwActive", 3)
        .setUInt32(L"dwRole", 150)
        .setUInt32(L"dwSmemberJifen", 11)
        .setBool(L"bIsIgnoreText", true)
        .setBool(L"bIsSettle", true)
        .setSide(L"bIsIgnoreVoice", 60);
    // Listing the uid and the number in the official service makes officialuid and officiallumono
    // true.
    services.official->uids = {kOtherUid};
    services.official->numbers = {9000000001ull};
    // The colour is kept per key {2, uid}, and 0xFFABCDEF comes out as #abcdef, without its top
    // byte.
    services.channelWindow->nickColours[{2, kOtherUid}] = 0xFFABCDEFu;
    // The voice service's speaking set is what makes speaking true.
    client.voice->speaking = {kOtherUid};

    const std::unique_ptr<LumoChannelTreeViewUserInfo> row = buildTreeViewUserInfo(&bag);
    ASSERT_TRUE(row);
    // The row points at the member's record itself.
    EXPECT_EQ(row->bag.get(), static_cast<IPropBagWrapper*>(&bag));
    const QVariantMap expected{
        {"objectName", QString("")},
        {"uid", double(kOtherUid)},
        {"pid", quint64(kSubSid)},
        {"nickname", "Evening Owl"},
        {"gender", 1},
        {"signature", "[ab]hello"},
        {"bindedPhone", true},
        {"vip", true},
        {"vipLevel", 9u},
        {"vipFace", true},
        {"superVip", true},
        {"annualVip", true},
        {"officialuid", true},
        {"officiallumono", true},
        {"svip", true},
        {"svipLevel", 4u},
        {"superVipName2", true},
        {"sortTipsType", 7u},
        {"canHandle", true},
        {"purpleDiamond", true},
        {"lumoNumber", 9000000001.0},
        {"level", 9u},
        {"rewardsPoint", 20u},
        {"activity", 3u},
        {"role", 150},
        {"rewardsPonitInChannel", 11u},
        {"enableVoice", true},
        {"enableText", false},
        {"displaySignature", "[ab]hello"},
        {"displayNickname", "Evening Owl"},
        {"speaking", true},
        {"speakVolume", 60u},
        {"ignoreVoice", false},
        {"ignoreText", true},
        {"nickColor", "#abcdef"},
        {"strPluginExtent", QVariantMap()},
        {"settled", true},
    };
    const QVariantMap map = LumoChannelTreeViewUserInfo::VariantConvertor::toVariantMap(*row);
    EXPECT_EQ(map.size(), 37);
    EXPECT_EQ(map, expected);
    EXPECT_EQ(map.value("pid").userType(), QMetaType::ULongLong) << "pid is a 64-bit number";
    EXPECT_EQ(map.value("uid").userType(), QMetaType::Double);
}

// A record with no facts and a null voice info service still build a row from defaults; a null
// record gives no row.
TEST_F(TreeViewUserInfo, AMemberWithoutFactsAndNoRecord) {
    comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
    ct::setServiceInterface<ILumoChannelVoiceInfo>("com.lumo.channelservice",
                                                   comptr<ct::ChannelVoiceInfo>());
    const std::unique_ptr<LumoChannelTreeViewUserInfo> row = buildTreeViewUserInfo(bag.get());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->displayNickname, "Lumo_User");
    EXPECT_EQ(row->level, 1u) << "the level of no points";
    EXPECT_EQ(row->nickColor, "#000000");
    EXPECT_FALSE(row->speaking);
    EXPECT_TRUE(row->enableVoice);
    EXPECT_FALSE(buildTreeViewUserInfo(nullptr));
}

// ---- The new view's rows ----

constexpr uint64_t kOwl = 50002;

// Adds owl(), the fixture's record for kOtherUid, which the new view's fill finds by uid through
// the client's user list.
class TreeNewViewUserInfo : public TreeViewUserInfo {
public:
    using Row = LumoChannelTreeNewViewUserInfo;
    using ClientTest::client;
    using ClientTest::kSubSid;
    using TreeViewUserInfo::services;
    ct::PropBag& owl() { return *client.users->users.at(kOtherUid); }
};

// fill reads the same record as the older build. The new form differs only in giving pid as a
// double, which the test proves by patching the older map's pid and comparing the two maps.
TEST_F(TreeNewViewUserInfo, TheMapIsTheTreeRowsWithPidAsAJavaScriptNumber) {
    owl().setUInt32(L"dwPid", kSubSid).setByte(L"btVipLevel", 12).setUInt32(L"dwActive", 3);
    Row row;
    ASSERT_TRUE(Row::fill(kOtherUid, row, nullptr));
    EXPECT_EQ(row.bag.get(), static_cast<IPropBagWrapper*>(&owl()));
    const QVariantMap map = Row::VariantConvertor::toVariantMap(row);
    EXPECT_EQ(map.size(), 37);
    EXPECT_EQ(map.value("objectName"), QString(""));
    EXPECT_EQ(map.value("vipLevel"), 9u);
    EXPECT_EQ(map.value("pid").userType(), QMetaType::Double);
    EXPECT_EQ(map.value("pid").toDouble(), double(kSubSid));
    QVariantMap older = LumoChannelTreeViewUserInfo::VariantConvertor::toVariantMap(row);
    EXPECT_EQ(older.value("pid").userType(), QMetaType::ULongLong);
    older.insert("pid", double(kSubSid));
    EXPECT_EQ(map, older) << "the same keys and values otherwise";
}

// A uid the client lacks returns false but still resets the row: it takes the new uid and drops
// the earlier nickname and record. With no user list, even a known uid fails.
TEST_F(TreeNewViewUserInfo, AUserTheClientDoesNotHoldLeavesAnEmptyRowForItsUid) {
    Row row;
    ASSERT_TRUE(Row::fill(kOtherUid, row, nullptr));
    EXPECT_FALSE(Row::fill(4242, row, nullptr));
    EXPECT_EQ(row.uid, 4242u);
    EXPECT_TRUE(row.nickname.isEmpty());
    EXPECT_FALSE(row.bag);
    client.channel->userList = nullptr;
    EXPECT_FALSE(Row::fill(kOtherUid, row, nullptr)) << "no user list";
}

// One change in the client between two fills, and whether the row is sent again.
struct UserChange {
    const char* name;
    std::function<void(TreeNewViewUserInfo&)> change;
    // Whether fill against the first row should report a change.
    bool changed;
};

class TreeNewViewUserChange : public TreeNewViewUserInfo,
                              public ::testing::WithParamInterface<UserChange> {};

// A second fill against the first row, with nothing changed, reports no change. refresh through
// UserRowSources must agree with fill in every case.
TEST_P(TreeNewViewUserChange, OnlyTheFieldsShownCountAsAChange) {
    Row previous;
    ASSERT_TRUE(Row::fill(kOtherUid, previous, nullptr));
    Row again;
    EXPECT_FALSE(Row::fill(kOtherUid, again, &previous)) << "nothing changed yet";
    GetParam().change(*this);
    Row row;
    EXPECT_EQ(Row::fill(kOtherUid, row, &previous), GetParam().changed);
    UserRowSources sources;
    Row refreshed;
    EXPECT_EQ(Row::refresh(kOtherUid, refreshed, &previous, sources), GetParam().changed)
        << "the same answer without reading what is not compared";
}

// The first eleven cases change a compared field, including the sub-channel's guest rule, speaking
// and nick colour. The last four change fields that appear in the map but are not compared.
INSTANTIATE_TEST_SUITE_P(
    Fields, TreeNewViewUserChange,
    ::testing::Values(
        UserChange{"Activity", [](auto& t) { t.owl().setUInt32(L"dwActive", 4); }, true},
        UserChange{"Gender", [](auto& t) { t.owl().setByte(L"btSex", 1); }, true},
        UserChange{"Nickname", [](auto& t) { t.owl().setString(L"strNickname", L"Owl"); }, true},
        UserChange{"Role", [](auto& t) { t.owl().setUInt32(L"dwRole", 100); }, true},
        UserChange{"Settled", [](auto& t) { t.owl().setBool(L"bIsSettle", true); }, true},
        UserChange{"IgnoredText", [](auto& t) { t.owl().setBool(L"bIsIgnoreText", true); }, true},
        UserChange{"VoiceDisabled", [](auto& t) { t.owl().setBool(L"bIsVoiceDisable", true); },
                   true},
        UserChange{"TextDisabled", [](auto& t) { t.owl().setBool(L"bIsTextDisable", true); }, true},
        UserChange{"GuestsSilencedInTheSubChannel",
                   [](auto& t) {
                       t.client.channel->addSubChannel(t.kSubSid).setBool(L"bGuestVoice", true);
                   },
                   true},
        UserChange{"Speaking", [](auto& t) { t.client.voice->speaking = {kOwl}; }, true},
        UserChange{"NickColour",
                   [](auto& t) {
                       t.services.channelWindow->nickColours[{2, kOwl}] = 0xFF0000u;
                   },
                   true},
        UserChange{"PluginExtent",
                   [](auto& t) {
                       t.owl().setRaw(L"strPluginExtent",
                                      std::string("\x01\x00\x00\x00\x05\x00\x01\x00x", 9));
                   },
                   false},
        UserChange{"SuperVipName2", [](auto& t) { t.owl().setBool(L"bSuperVipName2", true); },
                   false},
        UserChange{"Svip", [](auto& t) { t.owl().setUInt32(L"dwBrilliantVipGrade", 3); }, false},
        UserChange{"OfficialUid", [](auto& t) { t.services.official->uids = {kOwl}; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The display nick of an earlier row is taken over only when it was made from the same
// nick and font, and, for a nick that shows nothing, the same fallback; the earlier row
// here carries a display nick no measure gives.
struct NickReuse {
    const char* name;
    const wchar_t* nick;
    // Changes one input stored in the earlier row.
    std::function<void(LumoChannelTreeViewUserInfo&)> differ;
    // Whether the earlier row's display nick should be kept.
    bool reused;
};

class TreeNewViewNickReuse : public TreeNewViewUserInfo,
                             public ::testing::WithParamInterface<NickReuse> {};

// The earlier row's display nick is replaced by kept, which no measuring gives, so finding kept in
// the new row proves it was taken over rather than computed.
TEST_P(TreeNewViewNickReuse, TheDisplayNickIsKeptOnlyForTheSameInputs) {
    owl().setString(L"strNickname", GetParam().nick);
    Row before;
    ASSERT_TRUE(Row::fill(kOtherUid, before, nullptr));
    const QString shown = before.displayNickname;
    // A nick that shows nothing displays the fallback Lumo_User.
    ASSERT_EQ(shown, *GetParam().nick ? "Owl" : "Lumo_User");
    before.displayNickname = "kept";
    GetParam().differ(before);
    Row row;
    Row::fill(kOtherUid, row, &before);
    EXPECT_EQ(row.displayNickname, GetParam().reused ? "kept" : shown);
    // The nickname itself is read from the record every time.
    EXPECT_EQ(row.nickname, QString::fromWCharArray(GetParam().nick));
}

// The fallback counts only when the nick is empty: changing it still reuses for Owl, but not for
// an empty nick. A changed nick or font is always computed again.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TreeNewViewNickReuse,
    ::testing::Values(
        NickReuse{"Same", L"Owl", [](auto&) {}, true},
        NickReuse{"Nick", L"Owl", [](auto& row) { row.nickname = "Owlet"; }, false},
        NickReuse{"Font", L"Owl",
                  [](auto& row) { row.nickFont.setPointSize(row.nickFont.pointSize() + 7); },
                  false},
        NickReuse{"FallbackOfANickThatShows", L"Owl", [](auto& row) { row.nickFallback = "Guest"; },
                  true},
        NickReuse{"SameFallbackOfANickThatShowsNothing", L"", [](auto&) {}, true},
        NickReuse{"FallbackOfANickThatShowsNothing", L"",
                  [](auto& row) { row.nickFallback = "Guest"; }, false},
        NickReuse{"FontOfANickThatShowsNothing", L"",
                  [](auto& row) { row.nickFont.setPointSize(row.nickFont.pointSize() + 7); },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// The display signature of an earlier row is taken over only for the same signature
// without a tag, whose picture the client is asked for every time; the earlier row here
// carries a display signature no signature gives.
struct SignatureReuse {
    const char* name;
    // The signature the earlier row was filled from.
    const wchar_t* before;
    // The signature in the record when the new row is filled.
    const wchar_t* now;
    const char* shown;  // nullptr: the one taken over
};

class TreeNewViewSignatureReuse : public TreeNewViewUserInfo,
                                  public ::testing::WithParamInterface<SignatureReuse> {};

// A tagless signature equal to the earlier one, the empty one included, keeps kept. Different
// text, or a tagged signature, is computed again, here to its own text.
TEST_P(TreeNewViewSignatureReuse, TheDisplaySignatureIsKeptOnlyForTheSameTaglessText) {
    owl().setString(L"strSign", GetParam().before);
    Row before;
    ASSERT_TRUE(Row::fill(kOtherUid, before, nullptr));
    before.displaySignature = "kept";
    owl().setString(L"strSign", GetParam().now);
    Row row;
    Row::fill(kOtherUid, row, &before);
    EXPECT_EQ(row.displaySignature, GetParam().shown ? GetParam().shown : "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TreeNewViewSignatureReuse,
    ::testing::Values(SignatureReuse{"Same", L"gone fishing", L"gone fishing", nullptr},
                      SignatureReuse{"Empty", L"", L"", nullptr},
                      SignatureReuse{"Other", L"gone fishing", L"back", "back"},
                      SignatureReuse{"Tagged", L"[ab]hello", L"[ab]hello", "[ab]hello"}),
    [](const auto& info) { return std::string(info.param.name); });

// A row that counts as unchanged is not read whole; once it changes, it carries what is
// not compared as the client has it then.
TEST_F(TreeNewViewUserInfo, ARowSentAgainCarriesTheFieldsNotComparedAsTheyAreNow) {
    // All three refreshes share one UserRowSources, and the first reads svip as false.
    UserRowSources sources;
    Row first;
    ASSERT_TRUE(Row::refresh(kOtherUid, first, nullptr, sources));
    EXPECT_FALSE(first.svip);
    owl().setUInt32(L"dwBrilliantVipGrade", 3);
    Row unchanged;
    // Only svip changed, and it is not compared, so the row counts as unchanged.
    EXPECT_FALSE(Row::refresh(kOtherUid, unchanged, &first, sources));
    owl().setUInt32(L"dwActive", 4);
    Row changed;
    // Activity is compared, so this row is sent. Its svip fields are read again as well: true with
    // level 3, from dwBrilliantVipGrade 3.
    ASSERT_TRUE(Row::refresh(kOtherUid, changed, &unchanged, sources));
    const QVariantMap map = Row::VariantConvertor::toVariantMap(changed);
    EXPECT_EQ(map.value("svip"), true);
    EXPECT_EQ(map.value("svipLevel"), 3u);
    EXPECT_EQ(map.value("activity"), 4u);
}

// A previous row of a different uid is treated as changed, even though nothing about this user
// changed.
TEST_F(TreeNewViewUserInfo, ARowComparedWithAnotherUsersRowIsChanged) {
    Row lark;
    ASSERT_TRUE(Row::fill(kMyUid, lark, nullptr));
    Row row;
    EXPECT_TRUE(Row::fill(kOtherUid, row, &lark));
}

}  // namespace
