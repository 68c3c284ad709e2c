/*
 * Checks the web menu's speaker item. It covers how the slider's starting value is chosen from the
 * client's answer, the user's record and the channel default, and how the mute button and trigger
 * toggle the record's mute flag once per short window. It also covers how keys and slider moves
 * write a volume back. Each call to speaker() builds a fresh one-item menu, so the item reads the
 * record's state at that moment. A second suite calls the volume lookups directly, including the
 * cases with no record and with no user list.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <limits>

#include "client/testing.h"
#include "gexfw/voiceslider.h"
#include "gexfw/widgets.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/host/nameids.h"
#include "roomweb/pages/tests/webmenufixture.h"
#include "roomweb/pages/webmenu/webspeakermenuitem.h"

namespace ct = client::testing;
namespace mw = MenuForWeb;
using namespace webmenutest;

namespace {

class SpeakerItem : public WebMenuFixture<> {
protected:
    // The cast gives null when item 0 is not a speaker item, which the table test asserts against.
    mw::Quarn2WebSpeakerMenuItem* speaker(quint64 owner = kOtherUid) {
        mw::Quarn2WebMenu* menu = build({speakerItem()}, owner);
        return dynamic_cast<mw::Quarn2WebSpeakerMenuItem*>(menu->itemAt(0));
    }
    static LumoVoiceSlider* sliderOf(QWidget* item) {
        return item->findChild<LumoVoiceSlider*>(QStringLiteral("speakerVolumeSlider"));
    }
    static GexImageWidget* mutedMarkOf(QWidget* item) {
        return item->findChild<GexImageWidget*>(QStringLiteral("iconSpeakerStatus"));
    }
    // Installs a fresh audio logic under the channel service, replacing any earlier one. The
    // fraction is on a 0 to 1 scale, so 0.5 reads as volume 50.
    void useChannelDefault(double fraction) {
        auto audio = ct::make<ct::ChannelAudioLogic>();
        audio->setting.defaultVolume = fraction;
        ct::setServiceInterface<IChannelAudioLogic>("com.lumo.channelservice", audio);
    }
    // Dereferences the record without a check, so kOtherUid must be in the users map.
    ct::PropBag& other() { return *client.users->users[kOtherUid]; }
};

TEST_F(SpeakerItem, VolumeComesFromTheClientElseTheRecordElseTheDefault) {
    // clang-format off
    const struct {
        const char* name;
        QVariant version;       // debusVervion's answer
        QVariant clientVolume;  // getSpeakerVolumn's answer
        int side;               // the record's volume; -1 for none
        double channelDefault;  // the channel's default volume; < 0 for no audio settings
        quint64 owner;
        // The slider value is the chosen volume over the slider maximum of 200. A client volume of
        // 150 gives 0.75 and a record volume of 60 gives 0.3. A 0.5 default gives volume 50, so
        // 0.25. An owner with no record reads full volume 100, so 0.5.
        qreal value;
    } rows[] = {
        {"the client's volume",          1,         150, 60, 0.5,  kOtherUid, 0.75},
        {"the client keeps none",        1,         -1,  60, 0.5,  kOtherUid, 0.3},
        {"a client without the call",    0,         150, 60, 0.5,  kOtherUid, 0.3},
        {"no answer at all",             QVariant(), 150, 60, 0.5, kOtherUid, 0.3},
        {"the channel's default",        QVariant(), {}, -1, 0.5,  kOtherUid, 0.25},
        {"no audio settings",            QVariant(), {}, -1, -1,   kOtherUid, 0.0},
        {"no record: full volume",       QVariant(), {}, -1, 0.5,  99999,     0.5},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A version that converts to 0 (0, or no answer) makes the item skip asking the client, so
        // the record decides.
        client.debus->setAnswer("ChannelService", "IChannel", "debusVervion", row.version);
        client.debus->setAnswer("ChannelService", "IChannel", "getSpeakerVolumn", row.clientVolume);
        // Clears the audio logic an earlier row installed, so a row with a negative default runs
        // with no audio settings and reads 0.
        ct::setServiceInterface("com.lumo.channelservice",
                                kz_interface_id<IChannelAudioLogic>::text(), nullptr);
        if (row.channelDefault >= 0)
            useChannelDefault(row.channelDefault);
        // A fresh record per row, so a volume set by an earlier row cannot answer for a row with
        // side -1.
        client.users->users[kOtherUid] = ct::make<ct::PropBag>();
        if (row.side >= 0)
            other().setSide(L"bIsIgnoreVoice", static_cast<uint32_t>(row.side));
        // Only calls made while building this row's item are counted below.
        client.debus->calls.clear();

        mw::Quarn2WebSpeakerMenuItem* item = speaker(row.owner);
        ASSERT_NE(item, nullptr);
        LumoVoiceSlider* slider = sliderOf(item);
        EXPECT_DOUBLE_EQ(slider->value(), row.value);
        EXPECT_EQ(slider->maxValue(), 200);
        EXPECT_EQ(slider->windowTitle(), "LumoCefSpeakerVolume");
        EXPECT_EQ(slider->size(), QSize(100, 20));
        EXPECT_EQ(item->findChild<GexPushButton*>("buttonMuteSpeaker")->accessibleName(),
                  "LumoCefMuteSpeaker");
        const bool asked = row.version.toInt() != 0;
        // debusVervion is always asked first. getSpeakerVolumn follows only for a nonzero version,
        // with the owner's uid as its only argument.
        ASSERT_EQ(client.debus->calls.size(), asked ? 2u : 1u);
        EXPECT_EQ(client.debus->calls[0].method, "debusVervion");
        if (asked) {
            EXPECT_EQ(client.debus->calls[1].method, "getSpeakerVolumn");
            EXPECT_EQ(client.debus->calls[1].args, QVariantList{QVariant::fromValue(row.owner)});
        }
        EXPECT_TRUE(client.users->voiceCalls.empty()) << "reading sets nothing";
    }
}

TEST_F(SpeakerItem, ShowsTheMuteStateOfTheRecord) {
    mw::Quarn2WebSpeakerMenuItem* heard = speaker();
    EXPECT_TRUE(mutedMarkOf(heard)->isHidden());
    EXPECT_TRUE(sliderOf(heard)->isEnabled());
    // setSide holds the volume and setBool the mute flag, under the same name; the two are
    // separate fields.
    other().setBool(L"bIsIgnoreVoice", true);
    mw::Quarn2WebSpeakerMenuItem* muted = speaker();
    EXPECT_FALSE(mutedMarkOf(muted)->isHidden());
    EXPECT_FALSE(sliderOf(muted)->isEnabled());
}

TEST_F(SpeakerItem, TwoClicksWithinTenMillisecondsToggleOnce) {
    mw::Quarn2WebSpeakerMenuItem* item = speaker();
    auto* button = item->findChild<GexPushButton*>("buttonMuteSpeaker");
    // The click and the trigger land in the same short window, so only the first one mutes: one
    // call to each service, with 1, for the uid 50002 the item was built for.
    QTest::mouseClick(button, Qt::LeftButton);
    item->trigger();
    EXPECT_EQ(client.users->voiceCalls, (std::vector<std::string>{"setIgnoreVoice(50002, 1)"}));
    EXPECT_EQ(client.voice->calls, (std::vector<std::string>{"setUserVoiceIgnored(50002, 1)"}));
    EXPECT_FALSE(mutedMarkOf(item)->isHidden());
    EXPECT_FALSE(sliderOf(item)->isEnabled());

    // The wait can end with the re-arming timer due but not yet run on a busy machine; the
    // events processed after it run it.
    QTest::qWait(30);
    QCoreApplication::processEvents();
    item->trigger();
    EXPECT_EQ(client.users->voiceCalls,
              (std::vector<std::string>{"setIgnoreVoice(50002, 1)", "setIgnoreVoice(50002, 0)"}))
        << "armed again: the record's state is read and turned";
    EXPECT_TRUE(mutedMarkOf(item)->isHidden());
    EXPECT_TRUE(sliderOf(item)->isEnabled());
}

TEST_F(SpeakerItem, LeftAndRightMoveTheSliderUnlessMuted) {
    // Volume 190 starts the slider at 0.95, that is 190 of 200.
    other().setSide(L"bIsIgnoreVoice", 190);
    mw::Quarn2WebSpeakerMenuItem* item = speaker();
    LumoVoiceSlider* slider = sliderOf(item);
    // One key step is 0.1, or 20 volume units. Left gives 0.85. Right twice gives 0.95 and then
    // 1.05, which is held at 1.0 and writes volume 200.
    QTest::keyClick(item, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(slider->value(), 0.85);
    QTest::keyClick(item, Qt::Key_Right);
    QTest::keyClick(item, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(slider->value(), 1.0) << "kept within 0 to 1";
    EXPECT_EQ(client.users->voiceCalls.back(), "setUserSpeakerVolume(50002, 200)");

    // Muting disables the slider; after that, key presses no longer move it.
    item->trigger();
    QTest::keyClick(item, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(slider->value(), 1.0) << "muted: the keys leave the slider";
}

TEST_F(SpeakerItem, ASliderValueSetsTheTruncatedVolume) {
    mw::Quarn2WebSpeakerMenuItem* item = speaker();
    // 0.2525 of 200 is 50.5, truncated to 50. That value is both sent to the users service and
    // stored as the record's volume.
    sliderOf(item)->setValue(0.2525);
    EXPECT_EQ(client.users->voiceCalls,
              (std::vector<std::string>{"setUserSpeakerVolume(50002, 50)"}));
    EXPECT_EQ(other().side(L"bIsIgnoreVoice"), 50u);
    EXPECT_TRUE(other().getBool(nameid::bIsIgnoreVoice) == 0) << "the mute field is untouched";
}

using SpeakerVolume = ClientTest;

TEST_F(SpeakerVolume, RecordThenChannelDefaultThenFullVolume) {
    // clang-format off
    const struct {
        const char* name;
        int side;
        double channelDefault;
        // With no record volume, the default is scaled by 100 and truncated: 0.5 gives 50 and
        // 0.999 gives 99.9, so 99. Negative and NaN defaults read 0.
        uint32_t expected;
    } rows[] = {
        {"the record's volume",     70, 0.5,   70},
        {"a half default",          -1, 0.5,   50},
        {"truncated toward zero",   -1, 0.999, 99},
        {"no volume below zero",    -1, -0.5,  0},
        {"not a number",            -1, std::numeric_limits<double>::quiet_NaN(), 0},
        {"no audio settings",       -1, -2,    0},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ct::setServiceInterface("com.lumo.channelservice",
                                kz_interface_id<IChannelAudioLogic>::text(), nullptr);
        // -2 is this table's marker for no audio logic at all. Unlike the fixture helper, -0.5
        // here is installed and still reads 0.
        if (row.channelDefault != -2) {
            auto audio = ct::make<ct::ChannelAudioLogic>();
            audio->setting.defaultVolume = row.channelDefault;
            ct::setServiceInterface<IChannelAudioLogic>("com.lumo.channelservice", audio);
        }
        comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
        client.users->users[kOtherUid] = bag;
        if (row.side >= 0)
            bag->setSide(L"bIsIgnoreVoice", static_cast<uint32_t>(row.side));
        // Both lookups, by record and by uid, must agree on every row.
        EXPECT_EQ(userSpeakerVolume(comptr<IPropBagWrapper>(bag.get())), row.expected);
        EXPECT_EQ(userSpeakerVolumeByUid(kOtherUid), row.expected);
    }
}

TEST_F(SpeakerVolume, WithoutARecordNothingIsSetAndFullVolumeIsRead) {
    // A uid with no record reads full volume 100, and setting its volume writes nothing.
    EXPECT_EQ(userSpeakerVolumeByUid(99999), 100u);
    setUserSpeakerVolume(99999, 30);
    EXPECT_TRUE(client.users->voiceCalls.empty());
    // With no user list, even the known uid is treated like one with no record.
    client.ruler->userList = nullptr;
    EXPECT_EQ(userSpeakerVolumeByUid(kOtherUid), 100u) << "no list through the checker";
    setUserSpeakerVolume(kOtherUid, 30);
    EXPECT_TRUE(client.users->voiceCalls.empty());
}

}  // namespace
