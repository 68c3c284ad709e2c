// The menu beside the app: closing gives the page its focus back, leaving the channel
// closes the menus.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "roomweb/pages/tests/webmenufixture.h"
#include "tests/support/browserfixture.h"

namespace mw = MenuForWeb;
using namespace webmenutest;

namespace {

using WebMenuWithApp = WebMenuFixture<BrowserTest>;

// Picks the sub-menu's only entry by keyboard: Down selects "More" in the root, Right opens its
// sub-menu, and Return there triggers "x". The signal carries the entry's name, both windows
// close, and the browser entered with -pdid gets the focus.
TEST_F(WebMenuWithApp, APickIsToldThenEveryMenuClosesAndThePageHasTheFocus) {
    setCommandLine(L"lumo.exe -pdid 88001");
    enter();
    ASSERT_NE(browser(), nullptr);
    mw::Quarn2WebMenu* menu = build({subMenuItem("more", "More", {textItem("x", "X")})});
    mw::Quarn2WebMenu* sub = textAt(menu, 0)->subMenu();
    QSignalSpy picked(sub, &mw::Quarn2WebMenu::menuItemTriggered);
    menu->popupAtCursor();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Right);
    // Only core calls made from the pick on are compared, so those from entering the channel and
    // opening the menus don't count.
    const int callsBefore = lumocefcore::testing::coreCalls().size();
    QTest::keyClick(sub, Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), "x");
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(sub->isVisible());
    EXPECT_EQ(lumocefcore::testing::coreCalls().mid(callsBefore),
              QStringList{QStringLiteral("focusBrowser(%1)").arg(browser()->cefId())});
}

// Leaving the channel hides the sub-menu, which has a parent menu, and closes the root, which then
// deletes itself once deferred deletions run.
TEST_F(WebMenuWithApp, LeavingTheChannelClosesTheRootAndHidesItsSubMenus) {
    app();
    mw::Quarn2WebMenu* menu = build({subMenuItem("more", "More", {textItem("x", "X")})});
    mw::Quarn2WebMenu* sub = textAt(menu, 0)->subMenu();
    menu->popupAtCursor();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Right);
    ASSERT_TRUE(sub->isVisible());
    // Becomes null when the root is deleted, which only happens after drain() runs the posted
    // deletion.
    QPointer<mw::Quarn2WebMenu> guard(menu);
    emit app()->channelLeftSignal();
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(menu->isVisible());
    drain();
    EXPECT_TRUE(guard.isNull());
}

}  // namespace
