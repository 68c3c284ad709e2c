/*
 * Tests for building widget trees from XML layout files, the widget factory's registrations, theme
 * image lookup and the voice slider. The LayoutFile fixture writes each layout into its own
 * temporary directory and passes the widget from GexXmlUI::createFromFile to a unique_ptr, so each
 * test's tree is destroyed when the test ends. A layout that cannot be read in any way must give
 * null, never a partial tree. The factory test shows that registrations under one name stack, with
 * the newest creator answering, until each one is taken back.
 */
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "gexfw/theme.h"
#include "gexfw/voiceslider.h"
#include "gexfw/widgets.h"
#include "gexfw/xmlui.h"

namespace gt = gexfw::testing;

namespace {

// Each test gets a fresh QTemporaryDir, removed along with the fixture, so the one file name
// layout.xml can be reused from test to test.
class LayoutFile : public ::testing::Test {
protected:
    // Writes `body` inside <xmlui> to a file and makes its widget.
    std::unique_ptr<QWidget> make(const QByteArray& body) {
        const QString path = dir.filePath(QStringLiteral("layout.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The body is wrapped in an <xmlui> root, so even a body with two top-level widgets is
        // well-formed XML; the "two widgets" row then tests the reader's own rule, not the
        // parser's.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmlui>" + body + "</xmlui>");
        file.close();
        // The returned widget belongs to the caller through the unique_ptr; a failed read stays
        // null.
        return std::unique_ptr<QWidget>(GexXmlUI::createFromFile(path));
    }
    QTemporaryDir dir;
};

// Two creators that make different classes, so the factory test can tell which registration
// answered.
QWidget* makeLabel(QWidget* parent) {
    return new GexLabelWidget(parent);
}
QWidget* makeImage(QWidget* parent) {
    return new GexImageWidget(parent);
}

// The row's HBox holds three items: an 8x8 spacer, a plain <VBox> element that becomes a widget of
// fixed size 16x30 around a 16x16 icon, and a label with fixed width 40. Item 1 is therefore
// checked as a widget and item 0 only by its size hint.
TEST_F(LayoutFile, BuildsTheTreeWithBoxesSizesColoursAndProperties) {
    auto root = make(
        "<GexFrameWindow objectName=\"win\" frameStyle=\"FrameLess\" layout=\"VBox\" "
        "titlebarHeight=\"0\">"
        "  <GexWidget objectName=\"row\" layout=\"HBox\" margins=\"1,2,3,4\" spacing=\"5\" "
        "   background=\"215,215,215\">"
        "    <GexSpacerItem fixSize=\"8,8\"/>"
        "    <VBox fixSize=\"16,30\" margins=\"0,7,0,7\">"
        "      <GexImageWidget objectName=\"icon\" fixSize=\"16,16\"/>"
        "    </VBox>"
        "    <GexLabelWidget objectName=\"text\" textColor=\"51,51,51\" fixWidth=\"40\" "
        "     text=\"hello\"/>"
        "  </GexWidget>"
        "</GexFrameWindow>");
    auto* window = qobject_cast<GexFrameWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("win"));
    // frameStyle="FrameLess" must map to the frameless window hint.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->isWindow());

    auto* row = window->findChild<GexWidget*>(QStringLiteral("row"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isWindow());
    EXPECT_EQ(row->window(), window);
    EXPECT_EQ(row->backgroundColor(), QColor(215, 215, 215));
    auto* box = qobject_cast<QBoxLayout*>(row->layout());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->direction(), QBoxLayout::LeftToRight);
    EXPECT_EQ(box->contentsMargins(), QMargins(1, 2, 3, 4));
    EXPECT_EQ(box->spacing(), 5);
    ASSERT_EQ(box->count(), 3) << "the spacer, the plain box and the label, in order";
    EXPECT_EQ(box->itemAt(0)->sizeHint(), QSize(8, 8));
    EXPECT_EQ(box->itemAt(1)->widget()->size(), QSize(16, 30));
    EXPECT_EQ(window->layout()->contentsMargins(), QMargins()) << "no margins unless given";

    auto* label = window->findChild<GexLabelWidget*>(QStringLiteral("text"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("hello"));
    EXPECT_EQ(label->textColor(), QColor(51, 51, 51));
    EXPECT_EQ(label->maximumWidth(), 40);
    EXPECT_EQ(window->findChild<GexImageWidget*>(QStringLiteral("icon"))->maximumSize(),
              QSize(16, 16));
}

// Two anchors on the same edge set both sides of a child. "Left:15|Left:24" spans x from 15 to 24,
// a width of 9, and likewise for y, inside the 26x26 parent. The fill button, with all four edges
// at 0, covers the whole 26x26. The resize gives the anchors a parent size to place from.
TEST_F(LayoutFile, AnchorsPlaceChildrenFromEitherEdge) {
    auto root = make(
        "<GexAnchorWidget fixSize=\"26,26\">"
        "  <GexPushButton objectName=\"fill\" anchor=\"Left:0|Right:0|Top:0|Bottom:0\"/>"
        "  <GexImageWidget objectName=\"mark\" anchor=\"Left:15|Left:24|Top:15|Top:24\"/>"
        "</GexAnchorWidget>");
    ASSERT_NE(root, nullptr);
    root->resize(26, 26);
    EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("fill"))->geometry(), QRect(0, 0, 26, 26));
    EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("mark"))->geometry(), QRect(15, 15, 9, 9));
}

// Each row is one way to fail: a two-number attribute given one number, a colour on a label, a
// spacer in a widget with no box layout, a single anchor, a second root widget, or XML that is not
// well formed. SCOPED_TRACE names the row that fails.
TEST_F(LayoutFile, AnythingItCannotReadMakesNothing) {
    // clang-format off
    const struct {
        const char* name;
        QByteArray body;
    } rows[] = {
        {"unknown class",          "<NoSuchWidget/>"},
        {"unknown class inside",   "<GexWidget layout=\"VBox\"><NoSuchWidget/></GexWidget>"},
        {"bad number",             "<GexWidget fixSize=\"16\"/>"},
        {"colour on a label",      "<GexLabelWidget background=\"1,2,3\"/>"},
        {"spacer without a box",   "<GexWidget><GexSpacerItem fixSize=\"8,8\"/></GexWidget>"},
        {"bad anchor",             "<GexAnchorWidget><GexWidget anchor=\"Top:1\"/></GexAnchorWidget>"},
        {"two widgets",            "<GexWidget/><GexWidget/>"},
        {"not well formed",        "<GexWidget>"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(make(row.body), nullptr);
    }
    // A file that does not exist also gives null.
    EXPECT_EQ(GexXmlUI::createFromFile(dir.filePath(QStringLiteral("missing.xml"))), nullptr);
}

// The name is registered twice. Taking back the newer creator falls back to the older one, and the
// name leaves the registry only after both are taken back; create then answers null.
// LumoVoiceSlider is expected to be registered without any step by this test.
TEST(WidgetFactory, AClassStaysUntilEachRegistrationIsTakenBack) {
    const QString name = QStringLiteral("TestOnlyWidget");
    EXPECT_FALSE(gt::registeredWidgetClasses().contains(name));
    GexWidgetFactory::registerClass(name, &makeLabel);
    GexWidgetFactory::registerClass(name, &makeImage);
    std::unique_ptr<QWidget> made(GexWidgetFactory::create(name));
    EXPECT_NE(qobject_cast<GexImageWidget*>(made.get()), nullptr) << "the newest creator";
    GexWidgetFactory::unregisterClass(name, &makeImage);
    made.reset(GexWidgetFactory::create(name));
    EXPECT_NE(qobject_cast<GexLabelWidget*>(made.get()), nullptr);
    EXPECT_TRUE(gt::registeredWidgetClasses().contains(name));
    GexWidgetFactory::unregisterClass(name, &makeLabel);
    EXPECT_FALSE(gt::registeredWidgetClasses().contains(name));
    EXPECT_EQ(GexWidgetFactory::create(name), nullptr);
    EXPECT_TRUE(gt::registeredWidgetClasses().contains(QStringLiteral("LumoVoiceSlider")));
}

// Resource paths resolve with either ":/" or ":" in front; a resource that is not there gives a
// null image.
TEST(Theme, ImagesByResourcePathWithOrWithoutTheSlash) {
    EXPECT_FALSE(GexTheme::getImage(QStringLiteral(":/theme/common/voiceThumb.png")).isNull());
    EXPECT_FALSE(GexTheme::getImage(QStringLiteral(":theme/common/voiceThumb.png")).isNull());
    EXPECT_TRUE(GexTheme::getImage(QStringLiteral(":/theme/common/none.png")).isNull());
}

// Values are kept within 0 to 1. Setting 0.5 is change 1 and setting 0.5 again sends no signal.
// 1.7 becomes 1.0 (change 2) and -1 becomes 0.0 (change 3), which gives three signals. value and
// maxValue are also writable through setProperty.
TEST(VoiceSlider, KeepsItsValueWithinTheBarAndTellsChanges) {
    LumoVoiceSlider slider;
    QSignalSpy changes(&slider, &LumoVoiceSlider::valueChanged);
    ASSERT_TRUE(slider.setProperty("value", 0.5));
    slider.setProperty("value", 0.5);
    slider.setValue(1.7);
    slider.setValue(-1);
    ASSERT_EQ(changes.size(), 3) << "an equal value is no change";
    EXPECT_EQ(changes[1][0].toReal(), 1.0);
    EXPECT_EQ(changes[2][0].toReal(), 0.0);
    ASSERT_TRUE(slider.setProperty("maxValue", 200));
    EXPECT_EQ(slider.maxValue(), 200);
}

}  // namespace
