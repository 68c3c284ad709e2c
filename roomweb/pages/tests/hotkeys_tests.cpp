// Hot keys of pages: registration, replacement, refusal, removal, presses and the
// withdrawal of every registration with the Utility object.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "gexfw/testing.h"
#include "roomweb/pages/tests/utilityfixture.h"

namespace gt = gexfw::testing;

namespace {

// "add(r1,2,65)": the receivers numbered in the order they first appear.
QStringList callTexts(const QList<gt::HotkeyCall>& calls) {
    // Receivers are numbered by first appearance, so the texts do not depend on pointer values;
    // for example add(A), add(B), remove(A) renders as r1, r2, r1.
    QList<const QObject*> seen;
    QStringList out;
    for (const gt::HotkeyCall& call : calls) {
        if (!seen.contains(call.receiver))
            seen << call.receiver;
        out << QStringLiteral("%1(r%2,%3,%4)")
                   .arg(call.kind)
                   .arg(seen.indexOf(call.receiver) + 1)
                   .arg(call.modifier)
                   .arg(call.virtualKey);
        // Every call, whether add or remove, must name this slot; a mismatch fails the test, but
        // the call is still listed.
        EXPECT_EQ(call.slot, "on_hotkeyActivated");
    }
    return out;
}

TEST_F(UtilityTest, RegisteringAgainReplacesTheFirstReceiverAfterAddingTheSecond) {
    LumoUtilityApi* utility = make();
    EXPECT_TRUE(utility->registerHotkey(2, 65));
    // The second registration of modifier 2 and key 65 adds the new receiver before removing the
    // old one, so the combination is never left unheld in between.
    EXPECT_TRUE(utility->registerHotkey(2, 65));
    EXPECT_EQ(callTexts(gt::hotkeyCalls()),
              (QStringList{"add(r1,2,65)", "add(r2,2,65)", "remove(r1,2,65)"}));
    const QList<gt::RegisteredHotkey> held = gt::registeredHotkeys();
    ASSERT_EQ(held.size(), 1) << "the combination stays registered";
    // The surviving registration belongs to the receiver added by the second call,
    // hotkeyCalls()[1].
    EXPECT_EQ(held[0].receiver, gt::hotkeyCalls()[1].receiver);
    EXPECT_EQ(utility->findChildren<FHotkey*>().size(), 1);
    QStringList lines;
    // log.find keeps the lines that contain this modifier and key, and each is rendered as
    // function and text so the order of destructor and registration logs can be compared.
    for (const auto& line : log.find("m: 2, vk: 65"))
        lines << QString::fromStdString(line.function + ": " + line.textUtf8());
    EXPECT_EQ(lines, (QStringList{"LumoUtilityApi::registerHotkey: m: 2, vk: 65, res: true",
                                  "FHotkey::~FHotkey: m: 2, vk: 65",
                                  "LumoUtilityApi::registerHotkey: m: 2, vk: 65, res: true"}))
        << "the replaced receiver goes before the second registration is logged";
}

TEST_F(UtilityTest, APressReachesThePageWithTheRegisteredNumbers) {
    LumoUtilityApi* utility = make();
    QSignalSpy pressed(utility, &LumoUtilityApi::hotkeyActivated);
    // 0x80000006 and 6 differ only in the high bit of the modifier and share the all-ones key, so
    // the full 32-bit values must reach the signal unchanged and keep the two registrations apart.
    ASSERT_TRUE(utility->registerHotkey(0x80000006u, 0xFFFFFFFFu));
    ASSERT_TRUE(utility->registerHotkey(6, 0xFFFFFFFFu));
    EXPECT_EQ(gt::pressHotkey(0x80000006u, 0xFFFFFFFFu), 1);
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].toUInt(), 0x80000006u);
    EXPECT_EQ(pressed[0][1].toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(gt::pressHotkey(6, 0xFFFFFFFFu), 1);
    ASSERT_EQ(pressed.size(), 2) << "keys differing only in the modifier stay apart";
    EXPECT_EQ(pressed[1][0].toUInt(), 6u);
    // Pressing a combination that is not registered reaches no receiver and emits nothing.
    EXPECT_EQ(gt::pressHotkey(6, 65), 0);
    EXPECT_EQ(pressed.size(), 2);
}

TEST_F(UtilityTest, ARefusedKeyIsNotKeptAndIsWithdrawnOnce) {
    LumoUtilityApi* utility = make();
    gt::setHotkeysAccepted(false);
    EXPECT_FALSE(utility->registerHotkey(2, 65));
    // A refused key is still added once and then removed from the same receiver, and no FHotkey
    // child is left under the utility.
    EXPECT_EQ(callTexts(gt::hotkeyCalls()), (QStringList{"add(r1,2,65)", "remove(r1,2,65)"}));
    EXPECT_TRUE(gt::registeredHotkeys().isEmpty());
    EXPECT_TRUE(utility->findChildren<FHotkey*>().isEmpty());
    EXPECT_TRUE(log.contains("m: 2, vk: 65, res: false"));
    gt::setHotkeysAccepted(true);
    // With acceptance restored, removing the refused key must issue no further call.
    utility->removeHotkey(2, 65);
    EXPECT_EQ(gt::hotkeyCalls().size(), 2) << "nothing was kept to remove";
}

TEST_F(UtilityTest, RemovingWithdrawsTheKeyAndAnUnknownKeyCallsNothing) {
    LumoUtilityApi* utility = make();
    // Removing a key that was never registered makes no hotkey call, but the removal is still
    // logged.
    utility->removeHotkey(3, 66);
    EXPECT_TRUE(gt::hotkeyCalls().isEmpty());
    EXPECT_TRUE(log.contains("m: 3, vk: 66"));
    ASSERT_TRUE(utility->registerHotkey(3, 66));
    utility->removeHotkey(3, 66);
    // The removal withdraws the key once, and destroying its receiver withdraws it a second time.
    EXPECT_EQ(callTexts(gt::hotkeyCalls()),
              (QStringList{"add(r1,3,66)", "remove(r1,3,66)", "remove(r1,3,66)"}))
        << "once by the removal, once as its receiver goes";
    EXPECT_TRUE(gt::registeredHotkeys().isEmpty());
    EXPECT_EQ(gt::pressHotkey(3, 66), 0);
}

TEST_F(UtilityTest, DestroyingTheUtilityWithdrawsEveryKey) {
    LumoUtilityApi* utility = make();
    ASSERT_TRUE(utility->registerHotkey(1, 10));
    ASSERT_TRUE(utility->registerHotkey(2, 20));
    ASSERT_TRUE(utility->registerHotkey(3, 30));
    EXPECT_EQ(gt::registeredHotkeys().size(), 3);
    // Deleting the utility must leave no registration behind, so a later press reaches nobody.
    delete utility;
    EXPECT_TRUE(gt::registeredHotkeys().isEmpty());
    EXPECT_EQ(gt::pressHotkey(2, 20), 0);
}

}  // namespace
