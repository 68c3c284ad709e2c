// The tree's user row: every field read from the member's record and the client, and its
// map of 37 keys.
#include <gtest/gtest.h>

#include "client/testing.h"
#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"
#include "tests/support/clientfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

class TreeViewUserInfo : public ClientTest {
protected:
    ct::UserServices services = ct::installUserServices();
};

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
    services.official->uids = {kOtherUid};
    services.official->numbers = {9000000001ull};
    services.channelWindow->nickColours[{2, kOtherUid}] = 0xFFABCDEFu;
    client.voice->speaking = {kOtherUid};

    const std::unique_ptr<LumoChannelTreeViewUserInfo> row = buildTreeViewUserInfo(&bag);
    ASSERT_TRUE(row);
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

}  // namespace
