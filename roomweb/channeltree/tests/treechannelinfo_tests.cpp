// The new tree view's channel row: its fields from the sub-channel's record, the client's
// questions and the model, its map of 13 keys, and when it counts as changed.
#include <gtest/gtest.h>

#include "roomweb/channeltree/lumochanneltreechannelinfo.h"
#include "roomweb/channeltree/tests/treefeedfixture.h"

namespace ct = client::testing;

namespace {

// A fixture with a channel Hall below the sub-channel, a template named Show and the
// channel-setting service registered, all set up before start(); fill runs Row::fill over the
// model's sources.
class TreeChannelInfo : public TreeFeedTest {
protected:
    using Row = LumoChannelTreeNewViewChannelInfo;

    TreeChannelInfo() {
        channelRow(kHall, kSubSid, L"Hall");
        client.templates->names[kTemplateId] = L"Show";
        ct::setServiceInterface<ILumoChannelSetting>("com.lumo.channelservice", setting);
        start();
    }
    // Returns true when the row is filled and differs from previous, or when there is no previous.
    // Returns false for an unknown sid or an unchanged row, as the tests below show.
    bool fill(UID_T sid, Row& row, const Row* previous = nullptr) {
        return Row::fill(sid, row, previous, ModelChannelRowSources(d->model()));
    }

public:
    // What the table of changes below reaches.
    using ClientTest::client;
    using TreeFeedTest::channel;
    using TreeFeedTest::channelRow;
    // Its recommended list decides the row's recommended field.
    comptr<ct::ChannelSetting> setting = ct::make<ct::ChannelSetting>();
};

TEST_F(TreeChannelInfo, ARowReadsEveryFactOfTheSubChannel) {
    channel(kSubSid)
        ->setBool(L"bHasPasswd", true)
        .setBool(L"bIsChargeCh", true)
        .setUInt32(L"dwUserCount", 120);
    client.channel->receptionSids = {kSubSid};
    setting->recommended = {kSubSid};
    Row row;
    ASSERT_TRUE(fill(kSubSid, row));
    // The row holds the client's record object itself, compared by pointer.
    EXPECT_EQ(row.bag.get(), static_cast<IPropBagWrapper*>(channel(kSubSid).get()));
    const QVariantMap map = Row::VariantConvertor::toVariantMap(row);
    const QVariantMap expected{
        {"objectName", QString("")},
        {"sid", double(kSubSid)},
        {"name", "Room"},
        {"current", true},
        {"lobby", false},
        {"locked", true},
        {"charge", true},
        {"reception", true},
        {"recommended", true},
        {"hasChildren", true},
        {"onlineUserCount", 120u},
        {"templateId", kTemplateId},
        {"templateName", "Show"},
    };
    EXPECT_EQ(map.size(), 13);
    EXPECT_EQ(map, expected);
    // sid is carried as a double, not as an integer type.
    EXPECT_EQ(map.value("sid").userType(), QMetaType::Double);

    // Refilling the same Row clears current and hasChildren, which Room had left true.
    ASSERT_TRUE(fill(kSid, row));
    EXPECT_TRUE(row.lobby);
    EXPECT_FALSE(row.current);
    EXPECT_FALSE(row.hasChildren);
}

TEST_F(TreeChannelInfo, WithoutAUserCountTheModelCountsTheUsersBelow) {
    // Room's record has no dwUserCount, so after user 7 joins Hall the count comes from the users
    // the model holds below Room.
    userRow(7, kHall, L"Kite");
    users(0, {user(7)});
    Row row;
    ASSERT_TRUE(fill(kSubSid, row));
    EXPECT_EQ(row.onlineUserCount, 4u) << "Room's three users and Hall's";
    ASSERT_TRUE(fill(kHall, row));
    EXPECT_EQ(row.onlineUserCount, 1u);
}

TEST_F(TreeChannelInfo, ASubChannelTheClientDoesNotHoldLeavesAnEmptyRowForItsSid) {
    Row row;
    ASSERT_TRUE(fill(kSubSid, row));
    // An unknown sid returns false yet still resets the row: the sid is set, the name is empty and
    // there is no bag, so nothing is left from Room.
    EXPECT_FALSE(fill(4242, row));
    EXPECT_EQ(row.sid, 4242u);
    EXPECT_TRUE(row.name.isEmpty());
    EXPECT_FALSE(row.bag);
}

// A change in the client between two fills of Room, and whether the row is sent again.
struct ChannelChange {
    const char* name;
    std::function<void(TreeChannelInfo&)> change;
    bool changed;
};

class TreeChannelChange : public TreeChannelInfo,
                          public ::testing::WithParamInterface<ChannelChange> {};

TEST_P(TreeChannelChange, TheRecordObjectAndTheShownFactsCount) {
    Row previous;
    ASSERT_TRUE(fill(kSubSid, previous));
    Row again;
    // With nothing changed the fill returns false; each change below must turn that to true or
    // leave it false.
    EXPECT_FALSE(fill(kSubSid, again, &previous)) << "nothing changed yet";
    GetParam().change(*this);
    Row row;
    // The comparison is always against the first fill, so only the change made by the parameter
    // decides the result.
    EXPECT_EQ(fill(kSubSid, row, &previous), GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Facts, TreeChannelChange,
    ::testing::Values(
        ChannelChange{"ReplacedRecordOfTheSameValues",
                      [](auto& t) {
                          // The channel is erased and added again with equal values; the row still
                          // counts as changed because the record object is a new one.
                          t.client.channel->subChannels.erase(kRoom);
                          t.channelRow(kRoom, kLobby, L"Room").setUInt32(L"dwTemplateId", 7);
                      },
                      true},
        // The client changes these within the same record object.
        ChannelChange{"Locked", [](auto& t) { t.channel(kRoom)->setBool(L"bHasPasswd", true); },
                      true},
        ChannelChange{"Charge", [](auto& t) { t.channel(kRoom)->setBool(L"bIsChargeCh", true); },
                      true},
        ChannelChange{"NoLongerCurrent", [](auto& t) { t.client.channel->subSid = kHall; }, true},
        ChannelChange{"Reception", [](auto& t) { t.client.channel->receptionSids = {kRoom}; },
                      true},
        ChannelChange{"Recommended", [](auto& t) { t.setting->recommended = {kRoom}; }, true},
        ChannelChange{"UserCount", [](auto& t) { t.channel(kRoom)->setUInt32(L"dwUserCount", 9); },
                      true},
        // The template of the same record is taken from the row before.
        ChannelChange{"TemplateInTheSameRecord",
                      [](auto& t) { t.channel(kRoom)->setUInt32(L"dwTemplateId", 8); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeChannelInfo, ARenameInTheSameRecordIsSent) {
    Row previous;
    ASSERT_TRUE(fill(kSubSid, previous));
    channel(kSubSid)->setString(L"strName", L"Stage");
    channels(2, {channel(kSubSid)});  // the model takes the new name
    Row row;
    // Unlike a template change, a rename within the same record makes the row be sent again.
    EXPECT_TRUE(fill(kSubSid, row, &previous));
    EXPECT_EQ(row.name, "Stage");
}

}  // namespace
