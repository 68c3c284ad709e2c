// Setting-tag notices and single settings read and written by pages.
#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

#include "gexfw/testing.h"
#include "roomweb/pages/lumokzsettings.h"
#include "roomweb/pages/tests/utilityfixture.h"

namespace gt = gexfw::testing;

namespace {

// Each registration as "tag slot", in the order the client received them.
QStringList registrationTexts() {
    QStringList out;
    for (const gt::TagRegistration& r : gt::tagRegistrations())
        out << r.tag + QLatin1Char(' ') + r.slot;
    return out;
}

TEST_F(UtilityTest, TheNotifierWatchesThirteenTagsInOrder) {
    LumoUtilityApi* utility = make();
    auto* notifier = root->findChild<LumoKzSettings*>();
    ASSERT_NE(notifier, nullptr) << "a child of the root, beside the Utility object";
    // The notifier belongs to the root, not to the Utility object, so it outlives a Utility
    // deleted on its own.
    EXPECT_NE(notifier->parent(), utility);
    // clang-format off
    const QStringList expected{
        "config/speak onSpeakSettingConfigChanged",
        "channel/textchat onChannelFontConfigChanged",
        "config/commandtalkSpeak onCommandSpeakSettingConfigChanged",
        "config/sound onSoundConfigChanged",
        "misc/Channel onMiscChannelConfigChanged",
        "im/Option onIMOptionTagConfigChanged",
        "config/hotkey onHotkeyConfigChanged",
        "misc/IM onMiscIMConfigChanged",
        "config/basic onBaseConfigChanged",
        "config/audio onAudioConfigChanged",
        "config/video onVideoConfigChanged",
        "config/skin onSkinConfigChanged",
        "misc/guide onMiscGuideConfigChanged",
    };
    // clang-format on
    EXPECT_EQ(registrationTexts(), expected);
    // Every registration's receiver is the notifier.
    for (const gt::TagRegistration& r : gt::tagRegistrations())
        EXPECT_EQ(r.receiver, notifier);

    QSignalSpy changed(utility, &LumoUtilityApi::registerSettingTagChanged);
    for (const QString& line : expected) {
        const QString tag = line.section(QLatin1Char(' '), 0, 0);
        SCOPED_TRACE(tag.toStdString());
        changed.clear();
        // Each watched tag reaches exactly one receiver and makes the Utility emit that tag once.
        EXPECT_EQ(gt::fireTagChanged(tag), 1);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed[0][0].toString(), tag);
    }
}

TEST_F(UtilityTest, OnlyWatchedTagsReachThePage) {
    LumoUtilityApi* utility = make();
    QSignalSpy changed(utility, &LumoUtilityApi::registerSettingTagChanged);
    gt::fireTagChanged("config/audio");
    EXPECT_EQ(changed.size(), 1);
    // A page's request for an unwatched tag adds no receiver, so firing it reaches nothing.
    utility->registerTagChangeNotify("config/unknown");
    EXPECT_EQ(gt::fireTagChanged("config/unknown"), 0);
    EXPECT_EQ(gt::fireTagChanged("Config/Audio"), 0) << "tags compare with their case";
    EXPECT_EQ(changed.size(), 1);
    // The change slot without a tag emits nothing, while the Ex slot passes any tag on.
    QMetaObject::invokeMethod(utility, "onSettingConfigChanged");
    EXPECT_EQ(changed.size(), 1);
    QMetaObject::invokeMethod(utility, "onSettingConfigChangedEx", Q_ARG(QString, "any/tag"));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][0].toString(), "any/tag");
}

TEST_F(UtilityTest, TheNotifierGoesWithTheRootAndWithdrawsItsRegistrations) {
    make();
    ASSERT_EQ(gt::tagRegistrations().size(), 13);
    // All 13 registrations go away with the root.
    root.reset();
    EXPECT_TRUE(gt::tagRegistrations().isEmpty());
}

TEST_F(UtilityTest, AUtilityWithoutAParentDeletesItsNotifier) {
    // A Utility without a parent still makes its notifier with all 13 registrations, and deleting
    // the Utility removes them.
    auto utility = std::make_unique<LumoUtilityApi>(nullptr);
    EXPECT_EQ(gt::tagRegistrations().size(), 13);
    QSignalSpy changed(utility.get(), &LumoUtilityApi::registerSettingTagChanged);
    gt::fireTagChanged("misc/guide");
    EXPECT_EQ(changed.size(), 1);
    utility.reset();
    EXPECT_TRUE(gt::tagRegistrations().isEmpty());
}

TEST_F(UtilityTest, SettingsReadAndWrittenAsTheyAre) {
    LumoUtilityApi* utility = make();
    // An unset value reads as the given default, and values are kept per tag group, so
    // config/video still reads 80.
    EXPECT_EQ(utility->kzSettingTagValue("config/audio", "volume", "80"), "80");
    gt::setSettingValue("config/audio", "volume", "35");
    EXPECT_EQ(utility->kzSettingTagValue("config/audio", "volume", "80"), "35");
    EXPECT_EQ(utility->kzSettingTagValue("config/video", "volume", "80"), "80");

    QSignalSpy changed(utility, &LumoUtilityApi::registerSettingTagChanged);
    utility->kzSettingSetTagValue("config/audio", "volume", "60");
    const QList<gt::SettingWrite> writes = gt::settingWrites();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].settingTag, "config/audio");
    EXPECT_EQ(writes[0].tag, "volume");
    EXPECT_EQ(writes[0].value, "60");
    // Writes ask the client to notify, and the client then emits the change for the group.
    EXPECT_TRUE(writes[0].notify);
    EXPECT_EQ(utility->kzSettingTagValue("config/audio", "volume", "80"), "60");
    ASSERT_EQ(changed.size(), 1) << "the client tells the group's receivers";
    EXPECT_EQ(changed[0][0].toString(), "config/audio");
}

}  // namespace
