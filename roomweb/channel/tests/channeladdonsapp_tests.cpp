// The theme and the flower button with the app's main browser docked in the channel frame:
// the browser's background colour follows the theme, and a press of the flower button
// gives the page the focus back.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "gexfw/testing.h"
#include "roomweb/channel/lumochannelflower.h"
#include "roomweb/channel/lumochanneltheme.h"
#include "tests/support/browserfixture.h"

namespace {

class AddonsWithBrowser : public BrowserTest {
protected:
    AddonsWithBrowser() {
        setCommandLine(L"lumo.exe -pdid 5001");
        enter();
    }
    client::testing::AddonServices addons = client::testing::installAddonServices();
    std::unique_ptr<QObject> channel = std::make_unique<QObject>();
};

// Red, green and blue each at 8 %, whatever the alpha.
TEST_F(AddonsWithBrowser, TheBrowserTakesADarkShadeOfTheThemeColour) {
    ASSERT_TRUE(browser());
    QPixmap picture(2, 2);
    picture.fill(Qt::gray);
    gexfw::testing::setDecoration(picture, QColor(100, 200, 50, 77));
    LumoChannelTheme theme(channel.get(), getComRoot());
    QSignalSpy changed(&theme, &LumoChannelTheme::themeChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, 3000));
    EXPECT_EQ(browser()->window()->backgroundColor(), COLORREF(RGB(8, 16, 4)));
}

TEST_F(AddonsWithBrowser, APressOfTheFlowerButtonFocusesThePage) {
    ASSERT_TRUE(browser());
    GexFrameWindow box;
    box.show();
    addons.box->window = &box;
    LumoChannelFlower flower(channel.get(), getComRoot());
    flower.initGiftFlwBoxItem();
    ASSERT_EQ(addons.boxEx->items.size(), 1u);
    SetFocus(nullptr);
    addons.boxEx->items.front()->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(GetFocus(), browserHwnd());
    addons.box->window = nullptr;
}

}  // namespace
