// The theme's scheme and decoration, and the re-colouring event.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "gexfw/testing.h"
#include "gexfw/theme.h"

namespace gt = gexfw::testing;

namespace {

// The first checks expect the defaults (style 0, colour 0, null image), so this test relies on no
// earlier test leaving theme state set. The gt::reset call at the end restores those defaults for
// the tests that follow.
TEST(GexfwTheme, AnswersWhatTestsSetUntilReset) {
    EXPECT_EQ(GexTheme::themeStyle(), 0);
    EXPECT_EQ(GexTheme::getColor(5), 0u);
    EXPECT_TRUE(GexTheme::decorationImage().isNull());
    QPixmap picture(3, 2);
    picture.fill(Qt::red);
    gt::setThemeStyle(2);
    gt::setThemeColor(5, 0x80FF0010);
    gt::setDecoration(picture, QColor(1, 2, 3));
    EXPECT_EQ(GexTheme::themeStyle(), 2);
    EXPECT_EQ(GexTheme::getColor(5), 0x80FF0010u);
    EXPECT_EQ(GexTheme::getColor(4), 0u);
    EXPECT_EQ(GexTheme::decorationImage().size(), QSize(3, 2));
    EXPECT_EQ(GexTheme::decorationBackgroundColor(), QColor(1, 2, 3));
    // The re-colouring event needs a type of its own, distinct from QEvent::None, and a
    // default-constructed event must carry it.
    EXPECT_NE(int(GexColorizeEvent::EventType), int(QEvent::None));
    EXPECT_EQ(GexColorizeEvent().type(), GexColorizeEvent::EventType);

    gt::reset();
    EXPECT_EQ(GexTheme::themeStyle(), 0);
    EXPECT_EQ(GexTheme::getColor(5), 0u);
    EXPECT_TRUE(GexTheme::decorationImage().isNull());
    EXPECT_FALSE(GexTheme::decorationBackgroundColor().isValid());
}

}  // namespace
