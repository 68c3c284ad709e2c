// What pages are shown of members: display nicks and signatures, the marks of member
// rows, level icons, nick colours and speaker volumes.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QImage>
#include <functional>

#include "gexfw/testing.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/channel/tests/userfixture.h"
#include "roomweb/host/nameids.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

using UserDisplay = UserTest;

// Wraps a fixture's property bag as the `comptr<IPropBagWrapper>` that the display functions take,
// so each case can pass its own bag.
comptr<IPropBagWrapper> bagOf(ct::PropBag& bag) {
    return comptr<IPropBagWrapper>(&bag);
}

// In base four, icons step at 1, 2, 3, then 4, 8, 12 (10, 20, 30), then 16 (100), and so on, three
// per digit. Level 0 has no icon (-1). The largest uint32, 4294967295, is sixteen 3s in base four,
// so it gets 15 * 3 + 2 = 47.
TEST(LevelIconIndex, RisesAtEachLevelOfOneDigitFollowedByZerosInBaseFour) {
    const struct {
        uint32_t level;
        int icon;
    } cases[] = {
        // clang-format off
        {0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {12, 5}, {15, 5}, {16, 6},
        {63, 8}, {64, 9}, {4294967295u, 47},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(levelIconIndex(c.level), c.icon);
    }
}

// The fallback replaces the nick only when the filtered nick shows nothing and the fallback is not
// empty. With an empty fallback, a zero-width nick comes back unfiltered. A tab becomes a visible
// space, so it counts as showing.
TEST_F(UserDisplay, DisplayNicknameFiltersThenFallsBackOnlyWhenNothingShows) {
    const struct {
        const char* name;
        const wchar_t* nick;
        const char* fallback;
        QString expected;
    } cases[] = {
        // clang-format off
        {"a plain nick",                  L"Ann",          "Lumo_User", "Ann"},
        {"an empty nick",                 L"",             "Lumo_User", "Lumo_User"},
        {"an empty nick, no fallback",    L"",             "",          ""},
        {"no nick",                       nullptr,         "fb",        "fb"},
        {"zero-width characters",         L"\u200B\u200B", "fb",        "fb"},
        {"no fallback keeps the nick",    L"\u200B",       "",          QString::fromWCharArray(L"\u200B")},
        {"a tab becomes a space",         L"a\tb",         "fb",        "a b"},
        {"a space has a width",           L"\t",           "fb",        " "},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayNickname(c.nick, QString::fromUtf8(c.fallback)), c.expected);
    }
}

// Only bracketed tags of one to three word characters are asked about, in order of appearance:
// "[abcd]" is too long and "[a-b]" holds a non-word character. A tag is removed only when the bus
// returns a non-null picture for it.
TEST_F(UserDisplay, DisplaySignatureDropsTagsThatHaveAPicture) {
    const struct {
        const char* name;
        const wchar_t* signature;
        QStringList pictures;  // tags the client has a picture for
        QString expected;
        QStringList asked;  // tags the client is asked about
    } cases[] = {
        // clang-format off
        {"a tag without a picture", L"[ab]x",      {},              "[ab]x",   {"[ab]"}},
        {"a tag with a picture",    L"[ab]x",      {"[ab]"},        "x",       {"[ab]"}},
        {"four characters",         L"[abcd]",     {"[abcd]"},      "[abcd]",  {}},
        {"some of several",         L"a[b]c[xyz]d", {"[xyz]"},      "a[b]cd",  {"[b]", "[xyz]"}},
        {"a tag at the end",        L"hi[ok]",     {"[ok]"},        "hi",      {"[ok]"}},
        {"word characters only",    L"[a-b][_1]",  {"[_1]"},        "[a-b]",   {"[_1]"}},
        {"an empty signature",      L"",           {},              "",        {}},
        {"no signature",            nullptr,       {},              "",        {}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the bus answers and the call log, so `busCalls` below lists only the tags this
        // case asked about.
        gt::reset();
        const QStringList pictures = c.pictures;
        gt::setBusAnswer("ImService", "IMessenger", "getVipSignaturePixmap",
                         [pictures](const QVariantList& args) {
                             // A null QPixmap is the answer for "no picture", which leaves the tag
                             // in the text.
                             if (!pictures.contains(args.value(0).toString()))
                                 return QVariant::fromValue(QPixmap());
                             QPixmap picture(4, 4);
                             picture.fill(Qt::red);
                             return QVariant::fromValue(picture);
                         });
        EXPECT_EQ(displaySignature(c.signature), c.expected);
        QStringList asked;
        for (const gt::BusCall& call : gt::busCalls())
            asked << call.args.value(0).toString();
        EXPECT_EQ(asked, c.asked);
    }
}

// The name format runs before the tags are scanned. Its added "[ok]" gets a non-null QImage
// answer, which counts as a picture too, so the result is the unformatted "hi". The empty
// signature never reaches the formatter.
TEST_F(UserDisplay, DisplaySignatureFormatsTheTextFirstAndNeverAnEmptyOne) {
    QStringList formatted;
    gt::setNameFormat([&formatted](const QString& name) {
        formatted << name;
        return name + "[ok]";
    });
    gt::setBusAnswer("ImService", "IMessenger", "getVipSignaturePixmap", [](const QVariantList&) {
        return QVariant::fromValue(QImage(2, 2, QImage::Format_ARGB32));
    });
    EXPECT_EQ(displaySignature(L"hi"), "hi");
    EXPECT_EQ(displaySignature(L""), "");
    EXPECT_EQ(formatted, QStringList{"hi"});
}

// VIP level 9 or more gives tips 7 and level 8 gives 6, ignoring dwSortTipsType. Otherwise the
// tips are that type's low byte, so 0x103 gives 3. A member can be handled for types 2 to 5, or
// for any VIP, super-VIP name, SVIP grade, official uid or official number.
TEST_F(UserDisplay, SortTipsTypeAndWhoCanHandle) {
    const struct {
        const char* name;
        std::function<void(ct::PropBag&)> fill;
        uint8_t tips;
        bool canHandle;
    } cases[] = {
        // clang-format off
        {"nothing",                  [](ct::PropBag&) {},                                                        0, false},
        {"VIP level 9 overrides",    [](ct::PropBag& b) { b.setByte(L"btVipLevel", 9).setUInt32(L"dwSortTipsType", 3); }, 7, false},
        {"VIP level 12",             [](ct::PropBag& b) { b.setByte(L"btVipLevel", 12); },                       7, false},
        {"VIP level 8",              [](ct::PropBag& b) { b.setByte(L"btVipLevel", 8).setUInt32(L"dwSortTipsType", 2); }, 6, false},
        {"low byte of the type",     [](ct::PropBag& b) { b.setByte(L"btVipLevel", 7).setUInt32(L"dwSortTipsType", 0x103); }, 3, true},
        {"type 2",                   [](ct::PropBag& b) { b.setUInt32(L"dwSortTipsType", 2); },                  2, true},
        {"type 5",                   [](ct::PropBag& b) { b.setUInt32(L"dwSortTipsType", 5); },                  5, true},
        {"type 1",                   [](ct::PropBag& b) { b.setUInt32(L"dwSortTipsType", 1); },                  1, false},
        {"type 6",                   [](ct::PropBag& b) { b.setUInt32(L"dwSortTipsType", 6); },                  6, false},
        {"VIP",                      [](ct::PropBag& b) { b.setBool(L"bIsVip", true); },                         0, true},
        {"super-VIP name",           [](ct::PropBag& b) { b.setBool(L"bSuperVipName", true); },                  0, true},
        {"SVIP",                     [](ct::PropBag& b) { b.setUInt32(L"dwBrilliantVipGrade", 3); },             0, true},
        {"official uid",             [](ct::PropBag& b) { b.setUInt64(L"dwUid", 700); },                         0, true},
        {"official number",          [](ct::PropBag& b) { b.setUInt64(L"dwLumoId", 900); },                      0, true},
        {"pretty number first",      [](ct::PropBag& b) { b.setUInt64(L"dwLumoId", 901).setUInt32(L"dwVipLiangNumber", 900); }, 0, true},
        {"pretty number not official", [](ct::PropBag& b) { b.setUInt64(L"dwLumoId", 900).setUInt32(L"dwVipLiangNumber", 901); }, 0, false},
        {"pretty number 0 is none",  [](ct::PropBag& b) { b.setUInt64(L"dwLumoId", 900).setUInt32(L"dwVipLiangNumber", 0); }, 0, true},
        // clang-format on
    };
    // Makes uid 700 and number 900 official for every case. A nonzero dwVipLiangNumber is checked
    // instead of dwLumoId, so 901 over 900 is not official while 0 falls back to 900.
    services.official->uids = {700};
    services.official->numbers = {900};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
        c.fill(*bag);
        // The uid is read back from the bag, so only the "official uid" case passes 700.
        const uint64_t uid = bag->getUInt64(insert_name_id(L"dwUid"));
        EXPECT_EQ(sortTipsType(bagOf(*bag)), c.tips);
        EXPECT_EQ(userCanHandle(uid, bagOf(*bag)), c.canHandle);
    }
}

TEST_F(UserDisplay, WithoutTheOfficialCheckNobodyIsOfficial) {
    comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
    bag->setUInt64(L"dwLumoId", 900);
    services.official->uids = {700};
    services.official->numbers = {900};
    ASSERT_TRUE(officialUserService());
    ct::setServiceInterface<ILumoCheckOfficialUser>("com.lumo.commonservice",
                                                    comptr<ct::CheckOfficialUser>());
    EXPECT_FALSE(officialUserService());
    EXPECT_FALSE(isOfficialUid(700, bagOf(*bag)));
    EXPECT_FALSE(isOfficialLumoNumber(bagOf(*bag)));
    EXPECT_FALSE(userCanHandle(700, bagOf(*bag)));
}

// An empty bag has none of these marks. dwVipChannelTop counts as annual only at 2, while any
// nonzero dwBrilliantVipGrade counts as SVIP and is also its level.
TEST_F(UserDisplay, VipMarks) {
    comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
    EXPECT_FALSE(isAnnualVip(bagOf(*bag)));
    EXPECT_FALSE(isSuperVipName2(bagOf(*bag)));
    EXPECT_FALSE(isSvip(bagOf(*bag)));
    bag->setUInt32(L"dwVipChannelTop", 1).setBool(L"bSuperVipName2", true);
    bag->setUInt32(L"dwBrilliantVipGrade", 4);
    EXPECT_FALSE(isAnnualVip(bagOf(*bag))) << "only 2 is annual";
    EXPECT_TRUE(isSuperVipName2(bagOf(*bag)));
    EXPECT_TRUE(isSvip(bagOf(*bag)));
    EXPECT_EQ(svipLevel(bagOf(*bag)), 4u);
    bag->setUInt32(L"dwVipChannelTop", 2);
    EXPECT_TRUE(isAnnualVip(bagOf(*bag)));
}

// The ARGB value loses its alpha and becomes lowercase #rrggbb: 0xFF12AB0C gives "#12ab0c". A
// purpose with no stored colour, or no channel window, gives "#000000".
TEST_F(UserDisplay, NickColourComesFromTheChannelWindowByPurpose) {
    services.channelWindow->nickColours[{1, kOtherUid}] = 0xFF12AB0Cu;
    services.channelWindow->nickColours[{2, kOtherUid}] = 0x00000001u;
    EXPECT_EQ(userNickColor(kOtherUid, 1), "#12ab0c");
    EXPECT_EQ(userNickColor(kOtherUid, 2), "#000001") << "alpha is not shown";
    EXPECT_EQ(userNickColor(kOtherUid, 0), "#000000") << "left as it was";
    // The first call the window records is the request for purpose 1 of this uid.
    EXPECT_EQ(services.channelWindow->calls.calls().first(),
              QStringLiteral("request(0,[1,%1,colour])").arg(kOtherUid));
    ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice",
                                                comptr<ct::ChannelWindow>());
    EXPECT_EQ(userNickColor(kOtherUid, 1), "#000000");
}

// Without a record value, the channel default times 100 is taken in whole percents. 0.29 and 0.57,
// which are not exact in binary, still give 29 and 57, while 0.999 drops to 99, not 100.
TEST_F(UserDisplay, SpeakerVolumeIsTheRecordsElseTheChannelDefaultInWholePercents) {
    const struct {
        const char* name;
        int side;  // the record's volume; -1 for none
        double channelDefault;
        uint32_t expected;
    } cases[] = {
        // clang-format off
        {"0.29 is 29",         -1, 0.29,  29},
        {"0.57 is 57",         -1, 0.57,  57},
        {"a half",             -1, 0.5,   50},
        {"rounded down",       -1, 0.999, 99},
        {"the record's value", 70, 0.29,  70},
        {"a record's 0",       0,  0.5,   0},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.audio->setting.defaultVolume = c.channelDefault;
        comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
        // The member's volume is the side value of the bIsIgnoreVoice entry, so the mute flag and
        // the volume share one property.
        if (c.side >= 0)
            bag->setSide(L"bIsIgnoreVoice", uint32_t(c.side));
        EXPECT_EQ(userSpeakerVolume(bagOf(*bag)), c.expected);
    }
}

// Setting 35 leaves the mute flag clear. Each toggle flips only the flag, so the volume reads 35
// again afterwards. The unknown uid 99999 adds nothing to the voice call log, which holds just the
// three calls for 50002.
TEST_F(UserDisplay, SetVolumeKeepsItBesideTheMuteFlagAndTogglingMuteRestores) {
    ct::PropBag& other = user(kOtherUid);
    setUserSpeakerVolume(kOtherUid, 35);
    EXPECT_EQ(userSpeakerVolumeByUid(kOtherUid), 35u);
    EXPECT_FALSE(other.getBool(nameid::bIsIgnoreVoice));
    toggleUserVoiceIgnore(kOtherUid);
    EXPECT_TRUE(other.getBool(nameid::bIsIgnoreVoice));
    toggleUserVoiceIgnore(kOtherUid);
    EXPECT_FALSE(other.getBool(nameid::bIsIgnoreVoice));
    EXPECT_EQ(userSpeakerVolumeByUid(kOtherUid), 35u) << "the flag leaves the volume";
    toggleUserVoiceIgnore(99999);
    EXPECT_EQ(client.users->voiceCalls,
              (std::vector<std::string>{"setUserSpeakerVolume(50002, 35)",
                                        "setIgnoreVoice(50002, 1)", "setIgnoreVoice(50002, 0)"}));
}

}  // namespace
