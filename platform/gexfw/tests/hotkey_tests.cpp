// The hot-key manager and the settings of the UI-framework stand-in.
#include <gtest/gtest.h>

#include <QObject>

#include "gexfw/hotkey.h"
#include "gexfw/settings.h"
#include "gexfw/testing.h"

namespace gt = gexfw::testing;

namespace {

// Counts the calls of its slot.
class Receiver : public QObject {
    Q_OBJECT
public:
    // Incremented once per slot call.
    int calls = 0;
public slots:
    void onCalled() { ++calls; }
};

TEST(GexfwHotkeys, ARecordIsItsReceiverWithItsCombination) {
    Receiver a;
    Receiver b;
    // A record is the receiver, the slot and the two numbers; adding the same record twice returns
    // true but stores one.
    EXPECT_TRUE(KZHotkeyManager::addHotkey(HotkeyInfo{&a, "onCalled", 2, 65}));
    EXPECT_TRUE(KZHotkeyManager::addHotkey(HotkeyInfo{&a, "onCalled", 2, 65}));
    EXPECT_TRUE(KZHotkeyManager::addHotkey(HotkeyInfo{&b, "onCalled", 2, 65}));
    EXPECT_EQ(gt::registeredHotkeys().size(), 2) << "the same record added twice is one";
    // Each matching record is called once, and the return value is their count: a and b.
    EXPECT_EQ(gt::pressHotkey(2, 65), 2);
    EXPECT_EQ(a.calls, 1);
    KZHotkeyManager::removeHotkey(HotkeyInfo{&a, "onCalled", 2, 65});
    EXPECT_EQ(gt::pressHotkey(2, 65), 1) << "b's record stays";
    EXPECT_EQ(b.calls, 2);
    // Removing a record that is no longer present is still logged: three adds and two removes make
    // five calls, and index 3 is the first remove.
    KZHotkeyManager::removeHotkey(HotkeyInfo{&a, "onCalled", 2, 65});
    EXPECT_EQ(gt::hotkeyCalls().size(), 5) << "every call is recorded, also a harmless one";
    EXPECT_EQ(gt::hotkeyCalls()[3].kind, "remove");
    gt::setHotkeysAccepted(false);
    // While hotkeys are refused, addHotkey returns false, so nothing answers the press.
    EXPECT_FALSE(KZHotkeyManager::addHotkey(HotkeyInfo{&a, "onCalled", 3, 66}));
    EXPECT_EQ(gt::pressHotkey(3, 66), 0);
}

TEST(GexfwSettings, NoticesReachLivingReceiversOfTheirTag) {
    Receiver a;
    auto* b = new Receiver;
    KZSettings::registerTagChangeNotify("config/audio", &a, "onCalled");
    KZSettings::registerTagChangeNotify("config/audio", b, "onCalled");
    KZSettings::registerTagChangeNotify("config/video", &a, "onCalled");
    // Only receivers registered for that tag are counted; the video registration is not.
    EXPECT_EQ(gt::fireTagChanged("config/audio"), 2);
    delete b;
    // A deleted receiver is skipped when notices fire.
    EXPECT_EQ(gt::fireTagChanged("config/audio"), 1);
    KZSettings::unregisterTagChangeNotify("config/audio", &a, "onCalled");
    EXPECT_EQ(gt::fireTagChanged("config/audio"), 0);
    // The audio entry of b and the video entry of a remain.
    EXPECT_EQ(gt::tagRegistrations().size(), 2) << "the deleted receiver's stays until withdrawn";
    KZSettings("config/video").setTagValue("fps", "30", false);
    EXPECT_EQ(a.calls, 2);
    // Both values of the last argument notify the tag's receivers.
    KZSettings("config/video").setTagValue("fps", "25", true);
    EXPECT_EQ(a.calls, 3);
    EXPECT_EQ(KZSettings("config/video").tagValue("fps", "0"), "25");
    // Values are kept per tag, so the other tag gives the default.
    EXPECT_EQ(KZSettings("config/audio").tagValue("fps", "0"), "0");
}

}  // namespace

#include "hotkey_tests.moc"
