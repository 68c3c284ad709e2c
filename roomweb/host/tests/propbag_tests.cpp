/*
 * Tests the name-id registry, PropBagReader and the setting writers. Name constants are checked
 * against their registered texts and for being distinct; the reader for its level curve, for
 * defaults on absent values and a null bag, for the reference it holds, and for text and voice
 * permissions that combine the user's flags with those of the sub-channel the user is in. The
 * writer test shows each setting stored as one text entry in a bag from the property-bag set.
 */
#include <gtest/gtest.h>

#include <set>

#include "roomweb/host/comservice.h"

#include "kzbase/testing.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/settingwriters.h"
#include "roomweb/host/tests/hostfixture.h"

namespace ct = client::testing;

namespace {

TEST(NameIds, EveryNameIsRegisteredUnderItsOwnText) {
    struct Row {
        const NAME_ID& id;
        const wchar_t* name;
    };
    // clang-format off
    const Row rows[] = {
        {nameid::bAnnoyUid, L"bAnnoyUid"},
        {nameid::bSuperVipName2, L"bSuperVipName2"},
        {nameid::bSuperVipName, L"bSuperVipName"},
        {nameid::btVipLevel, L"btVipLevel"},
        {nameid::dw64JiFen, L"dw64JiFen"},
        {nameid::dwLumoId, L"dwLumoId"},
        {nameid::dwTemplateId, L"dwTemplateId"},
        {nameid::dwVipLiangNumber, L"dwVipLiangNumber"},
        {nameid::strPluginExtent, L"strPluginExtent"},
        {nameid::strSign, L"strSign"},
    };
    // clang-format on
    for (const Row& row : rows) {
        // A non-zero id means the name is registered, and query_name must give back its text.
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.id, 0);
        EXPECT_STREQ(query_name(row.id), row.name);
    }
    // dwPid2 shares dwPid's id, so the distinctness list below holds only dwPid.
    EXPECT_EQ(nameid::dwPid, nameid::dwPid2) << "one name, two constants";
    EXPECT_STREQ(query_name(nameid::dwPid2), L"dwPid");
}

TEST(NameIds, SixtyTwoDistinctNames) {
    const NAME_ID all[] = {
        nameid::bAnnoyUid,
        nameid::bAuthenticated,
        nameid::bGuestEnableLimit,
        nameid::bGuestVoice,
        nameid::bHasPasswd,
        nameid::bHideRecommendedLayer,
        nameid::bHugeChannel,
        nameid::bIsAllTextDisable,
        nameid::bIsBindMobile,
        nameid::bIsChargeCh,
        nameid::bIsGuestTextDisable,
        nameid::bIsIgnoreText,
        nameid::bIsIgnoreVoice,
        nameid::bIsLimit,
        nameid::bIsSettle,
        nameid::bIsTextDisable,
        nameid::bIsVip,
        nameid::bIsVoiceDisable,
        nameid::bMedalVioletGolenSession,
        nameid::bPurpleDiamond,
        nameid::bSuperVipName2,
        nameid::bSuperVipName,
        nameid::bVipChannelPurpleName,
        nameid::bVipChannelRedName,
        nameid::bVipFace,
        nameid::bVisual,
        nameid::btSex,
        nameid::btStyle,
        nameid::btType,
        nameid::btVipLevel,
        nameid::dw64JiFen,
        nameid::dwUid,
        nameid::dwLumoId,
        nameid::dwActive,
        nameid::dwBrilliantVipGrade,
        nameid::dwGamming,
        nameid::dwGuestJoinMaiXu,
        nameid::dwGuildLogo,
        nameid::dwInnerUserCount,
        nameid::dwMedalGrade,
        nameid::dwPid,
        nameid::dwRank,
        nameid::dwReceptionId,
        nameid::dwRole,
        nameid::dwSid,
        nameid::dwSmemberJifen,
        nameid::dwSortTipsType,
        nameid::dwSortValue,
        nameid::dwSubChannelOrder,
        nameid::dwTemplateId,
        nameid::dwTestIcon,
        nameid::dwUinfoJifen,
        nameid::dwUserCount,
        nameid::dwVipChannelTop,
        nameid::dwVipJifen,
        nameid::dwVipLiangNumber,
        nameid::strBulletin,
        nameid::strGuildLogoUrl,
        nameid::strName,
        nameid::strNickname,
        nameid::strPluginExtent,
        nameid::strSign,
    };
    // The set drops duplicates, so its size equals kNameCount only if the listed ids are pairwise
    // distinct; a 0 would mark an unregistered name.
    std::set<NAME_ID> distinct(std::begin(all), std::end(all));
    EXPECT_EQ(distinct.size(), size_t(nameid::kNameCount));
    EXPECT_EQ(distinct.count(0), 0u);
    // This program registers nothing else, so every call it made is one of the header's.
    EXPECT_EQ(kzbase::testing::insertNameIdCalls(), nameid::kRegistrationCount);
}

// Level L starts at L(L-1)/4 points rounded up: level 7 needs 10.5, so 10 points are still level
// 6, and the largest 32-bit value reaches 131072 because 131072·131071/4 is 4294934528 while
// 131073 would need 4295000064.
TEST(PropBagReaderLevel, FollowsThePointsCurve) {
    struct Row {
        uint32_t points;
        qint64 level;
    };
    // clang-format off
    const Row rows[] = {
        {0, 1},
        {1, 2},
        {2, 3},
        {3, 4},
        {5, 5},
        {6, 5},
        {10, 6},
        {4294967295u, 131072},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.points);
        // A fresh bag per row, so each reads only its own points.
        comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
        bag->setUInt32(L"dwUinfoJifen", row.points);
        EXPECT_EQ(PropBagReader(bag.get()).userLevel(), row.level);
    }
    // Level L begins at L(L-1)/4 points.
    for (qint64 level = 2; level < 3000; ++level) {
        comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
        // Adding 3 before dividing rounds up, e.g. level 3: (6+3)/4 = 2 points.
        bag->setUInt32(L"dwUinfoJifen", uint32_t((level * (level - 1) + 3) / 4));
        EXPECT_EQ(PropBagReader(bag.get()).userLevel(), level);
    }
}

// Getters read the bag on each call and give empty text, not null, when the value is missing or
// not a text.
TEST(PropBagReaderTexts, AbsentTextsAreEmptyNotNull) {
    comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
    PropBagReader reader(bag.get());
    EXPECT_STREQ(reader.nickname(), L"");
    EXPECT_STREQ(reader.signature(), L"");
    bag->setString(L"strNickname", L"Mo").setString(L"strSign", L"hi");
    EXPECT_STREQ(reader.nickname(), L"Mo") << "read afresh";
    EXPECT_STREQ(reader.signature(), L"hi");
    bag->setUInt32(L"strNickname", 3);
    EXPECT_STREQ(reader.nickname(), L"") << "present but without text";

    PropBagReader none(nullptr);
    EXPECT_STREQ(none.nickname(), L"");
    EXPECT_FALSE(none.isAnonymousUid());
    EXPECT_EQ(none.getUInt64(nameid::dwUid), 0u);
    // length starts at 5 to show getRaw resets it to 0 when it returns nothing.
    uint32_t length = 5;
    EXPECT_EQ(none.getRaw(nameid::strPluginExtent, length), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(PropBagReaderTexts, ReaderHoldsOneReference) {
    comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
    {
        // The reader takes one reference and gives it back when destroyed.
        PropBagReader reader(bag.get());
        EXPECT_EQ(bag->refCount(), 2u);
    }
    EXPECT_EQ(bag->refCount(), 1u);
}

// A user in sub-channel 7 and the sub-channel's settings, then both questions.
class PermissionTest : public HostTest {
protected:
    // user() is the judged user's bag; sub() gives the settings of sub-channel 7, the one SetUp
    // names in dwPid; text() and voice() build a new reader per call, so they see the bags as they
    // are now.
    ct::PropBag& user() { return *m_user; }
    ct::PropBag& sub() { return client.channel->addSubChannel(7); }
    bool text() { return PropBagReader(m_user.get()).isEnableTextInChannel(); }
    bool voice() { return PropBagReader(m_user.get()).isEnableVoiceInChannel(); }

    void SetUp() override { m_user->setUInt32(L"dwPid", 7); }

    comptr<ct::PropBag> m_user = ct::make<ct::PropBag>();
};

// Each row rewrites every flag both bags hold for the rule. The user's own flags deny even at role
// 150; all-text disable passes roles from 150; guest-text disable passes roles from 26; role -1 is
// stored as 4294967295 yet counts as a guest, so the role must be read as signed.
TEST_F(PermissionTest, TextRules) {
    struct Row {
        const char* name;
        int32_t role;
        bool userIgnore, userDisable, allDisable, guestDisable;
        bool allowed;
    };
    // clang-format off
    const Row rows[] = {
        {"no restriction", 25, false, false, false, false, true},
        {"all disabled, role 100", 100, false, false, true, false, false},
        {"all disabled, role 149", 149, false, false, true, false, false},
        {"all disabled, role 150", 150, false, false, true, false, true},
        {"role 150 but ignored", 150, true, false, true, false, false},
        {"role 150 but disabled", 150, false, true, false, false, false},
        {"guests disabled, role 25", 25, false, false, false, true, false},
        {"guests disabled, role 26", 26, false, false, false, true, true},
        {"negative role is a guest", -1, false, false, false, true, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        user()
            .setUInt32(L"dwRole", uint32_t(row.role))
            .setBool(L"bIsIgnoreText", row.userIgnore)
            .setBool(L"bIsTextDisable", row.userDisable);
        sub()
            .setBool(L"bIsAllTextDisable", row.allDisable)
            .setBool(L"bIsGuestTextDisable", row.guestDisable);
        EXPECT_EQ(text(), row.allowed);
    }
}

// In style 0 bGuestVoice denies a role-25 guest; in style 1 or at role 26 it changes nothing, and
// the user's own flags deny even at role 200.
TEST_F(PermissionTest, VoiceRules) {
    struct Row {
        const char* name;
        int32_t role;
        bool userIgnore, userDisable;
        uint8_t style;
        bool guestVoice;
        bool allowed;
    };
    // clang-format off
    const Row rows[] = {
        {"guest, free style, guest-voice flag set", 25, false, false, 0, true, false},
        {"guest, free style, guest-voice flag clear", 25, false, false, 0, false, true},
        {"guest, other style", 25, false, false, 1, true, true},
        {"member, free style", 26, false, false, 0, true, true},
        {"member, other style", 26, false, false, 1, true, true},
        {"member but ignored", 200, true, false, 1, false, false},
        {"member but disabled", 200, false, true, 1, false, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        user()
            .setUInt32(L"dwRole", uint32_t(row.role))
            .setBool(L"bIsIgnoreVoice", row.userIgnore)
            .setBool(L"bIsVoiceDisable", row.userDisable);
        sub().setByte(L"btStyle", row.style).setBool(L"bGuestVoice", row.guestVoice);
        EXPECT_EQ(voice(), row.allowed);
    }
}

// Once the sub-channel, then the channel service, is gone, its settings no longer count and only
// the user's own flags deny.
TEST_F(PermissionTest, WithoutTheChannelOnlyTheUsersOwnFlagsCount) {
    sub().setBool(L"bIsAllTextDisable", true).setBool(L"bGuestVoice", true);
    client.channel->subChannels.clear();
    EXPECT_TRUE(text()) << "unknown sub-channel";
    EXPECT_TRUE(voice());

    ct::removeService("com.lumo.channelservice");
    EXPECT_TRUE(text());
    EXPECT_TRUE(voice());
    user().setBool(L"bIsTextDisable", true).setBool(L"bIsIgnoreVoice", true);
    EXPECT_FALSE(text());
    EXPECT_FALSE(voice());
}

// The checks fetch the sub-channel's bag; an unchanged count shows each fetch is released.
TEST_F(PermissionTest, SubChannelBagIsReleased) {
    ct::PropBag& subBag = sub();
    unsigned long before = subBag.refCount();
    text();
    voice();
    EXPECT_EQ(subBag.refCount(), before);
}

using SettingWriterTest = HostTest;

// Each write stores one name and text: booleans as true or false, numbers in decimal, texts as
// wide strings; a write to a null bag is dropped.
TEST_F(SettingWriterTest, EachWriteIsOneTextAndReleasesItsReference) {
    comptr<IPropBagSetWrapper> set =
        getServiceInterface<IPropBagSetWrapper>(comMgr(), "com.lumo.propbagset");
    ASSERT_TRUE(set);
    comptr<IPropBagWriter> bag;
    set->newBag(bag);
    ASSERT_TRUE(bag);
    writeSettingBool(bag, L"bIsLimit", true);
    writeSettingBool(bag, L"bGuestVoice", false);
    writeSettingUInt(bag, L"dwGuestJoinMaiXu", 4294967295u);
    writeSettingText(bag, L"strBulletin", QString::fromUtf8("公告 1"));
    writeSettingText(nullptr, L"strName", "nobody");

    // Every write went into the one bag made above, in call order.
    ASSERT_EQ(client.propBagSet->bags.size(), 1u);
    const auto& entries = client.propBagSet->bags[0]->entries;
    std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"bIsLimit", L"true"},
        {L"bGuestVoice", L"false"},
        {L"dwGuestJoinMaiXu", L"4294967295"},
        {L"strBulletin", QString::fromUtf8("公告 1").toStdWString()},
    };
    EXPECT_EQ(entries, expected);
    // Two references, the set's and this test's, show the writers keep none.
    EXPECT_EQ(client.propBagSet->bags[0]->refCount(), 2u) << "the set's and ours, no more";
}

}  // namespace
