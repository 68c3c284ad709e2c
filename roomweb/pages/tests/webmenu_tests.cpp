/*
 * Tests the web menu from end to end: how item maps are filtered, how entries are built from the
 * kept maps, and how the entries look and are sized. They also cover screen placement, sub-menu
 * opening, selection by keyboard and mouse, triggering, closing on focus loss, removal, and the
 * nesting limit. Each test builds a menu through the fixture's build() and textAt(), then drives
 * it with QTest key and mouse events and the win32 testing helpers for monitors, cursor and focus.
 * drain() lets deferred deletions run, so a QPointer can show whether a closed menu was deleted.
 * FixedItem gives placement and separator tests an entry whose size does not depend on fonts.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "gexfw/theme.h"
#include "gexfw/widgets.h"
#include "lumocefcore/testing.h"
#include "roomweb/pages/tests/webmenufixture.h"
#include "roomweb/pages/webmenu/webmenustyle.h"

namespace mw = MenuForWeb;
using namespace webmenutest;

namespace {

using WebMenu = WebMenuFixture<>;

// An entry of a fixed size that records what the menu asks of it.
class FixedItem : public mw::WebMenuItemWidget {
public:
    // The width and height come back unchanged from widthHint and heightHint, so menu sizes can be
    // worked out exactly: a 111 x 30 entry plus a 0 x 5 separator gives a 115 x 41 menu.
    FixedItem(int width, int height, bool separator = false)
        : m_width(width), m_height(height), m_separator(separator) {}
    // Accepts any data and reports success; nothing about this entry depends on the map it would
    // be given.
    bool setItemData(const QString&, const QString&, const QString&, mw::Quarn2WebMenu*) override {
        return true;
    }
    int widthHint() const override { return m_width; }
    int heightHint() const override { return m_height; }
    // Actually resizes the widget, so a test can read back the width the menu assigned.
    void setItemWidth(int width) override { setFixedWidth(width); }
    // leave and setHovered both drive the public hovered flag, which records the menu's last
    // request.
    void leave() override { hovered = false; }
    void setChecked(bool) override {}
    void setItemEnabled(bool) override {}
    void setHovered(bool on) override { hovered = on; }
    bool isItemEnabled() const override { return true; }
    bool isChecked() const override { return false; }
    bool isSeparator() const override { return m_separator; }
    void openSubMenu() override {}
    // Emits the fixed name, so a receiver of menuItemTriggered sees "fixed" for this entry.
    void trigger() override { emit menuItemTriggered(QStringLiteral("fixed")); }
    mw::Quarn2WebMenu* subMenu() const override { return nullptr; }
    void setOwner(quint64) override {}
    QString name() const override { return QStringLiteral("fixed"); }
    QString text() const override { return QString(); }

    // True from the menu's setHovered(true) until leave() or setHovered(false).
    bool hovered = false;

private:
    int m_width;
    int m_height;
    bool m_separator;
};

// The kept maps as "name" per entry, "-" for a separator, "[w]" for a widget.
QString kept(const QVariantList& items) {
    QStringList out;
    for (const QVariant& v : mw::filterMenuItems(items)) {
        const QVariantMap m = v.toMap();
        if (m.value("separator").toBool())
            out << "-";
        else if (m.value("isWidget").toBool())
            out << "[w]";
        else
            out << m.value("name").toString();
    }
    // An empty kept list joins to an empty string, which the "nothing" row expects.
    return out.join(',');
}

// Each row gives the maps passed to the filter and the kept result. The rows show that a map must
// carry a boolean visible, and that a non-widget map needs non-empty string text. Separators
// survive only between kept entries, and enabled is not required.
TEST(WebMenuFilter, KeepsVisibleEntriesAndSeparatorsOnlyBetweenThem) {
    const QVariantMap a = textItem("a", "A");
    const QVariantMap b = textItem("b", "B");
    // textItem's map carries visible; without that key the entry is dropped, as in the "hidden"
    // row.
    QVariantMap hidden = textItem("h", "H");
    hidden.remove("visible");
    // Dropping enabled does not drop the entry; it is still kept, as the "d" row shows.
    QVariantMap disabled = textItem("d", "D");
    disabled.remove("enabled");
    QVariantMap invisibleB = b;
    invisibleB["visible"] = false;
    // This separator has no visible key, so it is filtered out like an entry and a and b end up
    // adjacent.
    QVariantMap bareSeparator{{"separator", true}};
    QVariantMap emptyText = textItem("e", "");
    QVariantMap stringVisible = textItem("s", "S");
    // The string "true" is not taken as a boolean, so this map counts as having no visible.
    stringVisible["visible"] = "true";
    QVariantMap numberText = textItem("n", "N");
    // A number in place of the text string counts as missing text, so the entry is dropped.
    numberText["text"] = 5;
    const QVariantMap sep = separatorItem();
    // clang-format off
    const struct {
        const char* name;
        QVariantList items;
        QString expected;
    } rows[] = {
        {"the leading, doubled and trailing separators go",
                                          {sep, a, sep, sep, invisibleB, sep},  "a"},
        {"a separator between entries stays", {a, sep, b},                      "a,-,b"},
        {"a separator needs visible too",     {a, bareSeparator, b},            "a,b"},
        {"an entry without visible is hidden", {hidden, a},                     "a"},
        {"an entry without enabled is shown", {disabled},                       "d"},
        {"an empty text shows nothing",       {emptyText, a},                   "a"},
        {"a widget needs no text",            {speakerItem()},                  "[w]"},
        {"wrongly typed keys are missing",    {stringVisible, numberText, b},   "b"},
        {"a separator after a hidden entry",  {a, hidden, sep, sep, b},         "a,-,b"},
        {"nothing",                           {},                               ""},
    };
    // clang-format on
    for (const auto& row : rows) {
        // Labels any failure with the row's name, since every row runs in the same test.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kept(row.items), row.expected);
    }
}

// Of the seven maps, the leading separator goes and the doubled pair collapses to one, leaving a,
// -, b, the speaker widget and the nameless X: five entries.
TEST_F(WebMenu, BuildsOneEntryPerKeptMapInOrder) {
    mw::Quarn2WebMenu* menu = build({separatorItem(),
                                     textItem("a", "A"),
                                     separatorItem(),
                                     separatorItem(),
                                     textItem("b", "B"),
                                     speakerItem(),
                                     {QVariantMap{{"visible", true}, {"text", "X"}}}});
    // Stops here if build returns nothing, since every later check dereferences the menu.
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->itemCount(), 5);
    EXPECT_EQ(menu->itemAt(0)->name(), "a");
    EXPECT_TRUE(menu->itemAt(1)->isSeparator());
    EXPECT_EQ(menu->itemAt(2)->text(), "B");
    // The speaker map becomes a widget entry whose object name is "speakermenu", not the map's
    // name.
    EXPECT_EQ(dynamic_cast<QWidget*>(menu->itemAt(3))->objectName(), "speakermenu");
    // The last map has text but no name, so its entry's name is empty.
    EXPECT_EQ(menu->itemAt(4)->name(), "");
    // itemAt returns nullptr outside 0..itemCount()-1 on both sides instead of failing.
    EXPECT_EQ(menu->itemAt(5), nullptr);
    EXPECT_EQ(menu->itemAt(-1), nullptr);
    // A text entry's widget takes the map's name as its object name.
    EXPECT_EQ(dynamic_cast<QWidget*>(menu->itemAt(0))->objectName(), "a");

    EXPECT_EQ(menu->objectName(), "webmenu");
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("菜单"));
    EXPECT_EQ(menu->ownerUid(), 50002u);
    ASSERT_NE(menu->container(), nullptr);
    EXPECT_EQ(menu->container()->dragPolicy(), 2);
    // -1 means nothing is selected; no key or hover has chosen an entry yet.
    EXPECT_EQ(menu->selectedIndex(), -1);
}

// Checks the label colours, the check mark and props icons, the sub-menu arrow, and the hover
// background of text entries.
TEST_F(WebMenu, EntriesShowTheirStateAndIcon) {
    QVariantMap checked = textItem("c", "C");
    checked["checked"] = true;
    mw::Quarn2WebMenu* menu = build({textItem("a", "A"), textItem("g", "G", false), checked,
                                     textItem("buy", QStringLiteral("购买道具")),
                                     subMenuItem("more", "More", {textItem("x", "X")})});
    ASSERT_EQ(menu->itemCount(), 5);
    // Both helpers find the entry's child widgets by object name, so renaming those children
    // breaks these lookups.
    auto labelOf = [&](int i) {
        return dynamic_cast<QWidget*>(menu->itemAt(i))
            ->findChild<GexLabelWidget*>(QStringLiteral("menuitemtext"));
    };
    auto iconOf = [&](int i) {
        return dynamic_cast<QWidget*>(menu->itemAt(i))
            ->findChild<GexImageWidget*>(QStringLiteral("menuitemicon"));
    };
    EXPECT_EQ(labelOf(0)->text(), "A");
    EXPECT_EQ(labelOf(0)->textColor(), QColor(30, 30, 30));
    // textItem's third argument false leaves the entry without enabled, which shows as grey text
    // and isItemEnabled() false.
    EXPECT_EQ(labelOf(1)->textColor(), QColor(168, 168, 168)) << "without enabled: grey";
    EXPECT_FALSE(menu->itemAt(1)->isItemEnabled());
    // A plain, unchecked entry has an empty icon.
    EXPECT_TRUE(iconOf(0)->image().isNull());

    // The expected images are loaded from the same theme paths and compared as QImages, so the
    // comparison is by pixels.
    const QImage checkMark =
        GexTheme::getImage(QStringLiteral(":/theme/quarn2/img/menu_checked.png")).toImage();
    const QImage props =
        GexTheme::getImage(QStringLiteral(":/theme/quarn2/img/add_props.png")).toImage();
    ASSERT_FALSE(checkMark.isNull());
    ASSERT_FALSE(props.isNull());
    EXPECT_TRUE(menu->itemAt(2)->isChecked());
    // A checked entry shows the check mark in its icon slot.
    EXPECT_EQ(iconOf(2)->image().toImage(), checkMark);
    // The "buy" entry shows the props image without being checked.
    EXPECT_EQ(iconOf(3)->image().toImage(), props);
    // Checking and then unchecking must restore the entry's own icon, not leave the slot empty.
    menu->itemAt(3)->setChecked(true);
    menu->itemAt(3)->setChecked(false);
    EXPECT_EQ(iconOf(3)->image().toImage(), props) << "unchecked shows its own icon again";

    auto* arrow = dynamic_cast<QWidget*>(menu->itemAt(4))
                      ->findChild<GexImageWidget*>(QStringLiteral("subMenuArrow"));
    EXPECT_FALSE(arrow->image().isNull()) << "an entry with a sub-menu shows its arrow";
    // The arrow lets mouse events pass through to the entry widget beneath it, so hovering or
    // clicking the arrow acts on the entry.
    EXPECT_TRUE(arrow->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Entries without a sub-menu still have the arrow child, but its image is empty.
    EXPECT_TRUE(dynamic_cast<QWidget*>(menu->itemAt(0))
                    ->findChild<GexImageWidget*>(QStringLiteral("subMenuArrow"))
                    ->image()
                    .isNull());

    // Hover switches the background between white and (234, 234, 234) and back.
    auto* item = dynamic_cast<mw::Quarn2WebMenuItem*>(menu->itemAt(0));
    EXPECT_EQ(item->backgroundColor(), QColor(255, 255, 255));
    item->setHovered(true);
    EXPECT_EQ(item->backgroundColor(), QColor(234, 234, 234));
    item->setHovered(false);
    EXPECT_EQ(item->backgroundColor(), QColor(255, 255, 255));
}

// Checks the size hints of each kind of entry, and how adjustMenuSize derives the menu, border and
// entry sizes from them.
TEST_F(WebMenu, SizesFollowTheWidestEntryAndTheHeights) {
    mw::Quarn2WebMenu* menu = build({textItem("a", "Alpha"), speakerItem()});
    ASSERT_EQ(menu->itemCount(), 2);
    // The speaker widget has a fixed 135 x 30 hint that does not depend on any text.
    EXPECT_EQ(menu->itemAt(1)->widthHint(), 135);
    EXPECT_EQ(menu->itemAt(1)->heightHint(), 30);
    EXPECT_EQ(menu->itemAt(0)->heightHint(), 30);
    // The text width is derived from the hint instead of hard-coded, because label widths depend
    // on the font.
    const int textWidth = menu->itemAt(0)->widthHint() - 61;
    EXPECT_EQ(textWidth, QLabel("Alpha").sizeHint().width()) << "hint = the text's width + 61";
    EXPECT_GT(textWidth, 0);
    // Removing the speaker leaves one entry, so the separator inserted at 7 is clamped to index 1.
    menu->removeItem(1);
    mw::Quarn2WebMenuSepeartorItem* separator =
        mw::Quarn2WebMenuItemBuilder::instance()->createSeparator();
    EXPECT_EQ(separator->widthHint(), 0);
    EXPECT_EQ(separator->heightHint(), 5);
    menu->insertItem(separator, 7);
    ASSERT_EQ(menu->itemCount(), 2);
    ASSERT_TRUE(menu->itemAt(1)->isSeparator()) << "the index is clamped to the end";

    // The menu width w is the widest hint, the text entry's, because the separator hints 0. The
    // container is 30 + 5 = 35 high. The inner border adds 2 to the width and 4 to the height, and
    // the outer border and the menu add 2 more to each. For example, a 40-wide text gives w = 101
    // and a 105 x 41 menu.
    menu->adjustMenuSize();
    const int w = textWidth + 61;
    EXPECT_EQ(menu->size(), QSize(w + 4, 41));
    EXPECT_EQ(menu->container()->size(), QSize(w, 35));
    EXPECT_EQ(menu->findChild<QWidget*>("menuBorderInner")->size(), QSize(w + 2, 39));
    EXPECT_EQ(menu->findChild<QWidget*>("menuBorder")->size(), QSize(w + 4, 41));
    // Every entry, the separator included, is set to the container's width w.
    EXPECT_EQ(dynamic_cast<QWidget*>(menu->itemAt(0))->width(), w);
    EXPECT_EQ(dynamic_cast<QWidget*>(menu->itemAt(1))->width(), w);
    // The label gets w - 61, the inverse of the hint formula.
    EXPECT_EQ(menu->findChild<GexLabelWidget*>("menuitemtext")->width(), w - 61);
    // The separator's line is inset 3 on each side and sits at y = 2, 1 pixel high inside its
    // 5-pixel height.
    EXPECT_EQ(separator->findChild<GexSeparateLine*>()->geometry(), QRect(3, 2, w - 6, 1));
    EXPECT_EQ(separator->findChild<GexSeparateLine*>()->lineColor(), QColor(215, 215, 215));
}

// A menu of a 111 x 30 entry and a separator: 115 x 41.
class Placement : public WebMenu {
protected:
    // Builds from an empty list and then inserts fixed entries, so the 115 x 41 size (111 + 4
    // wide, 30 + 5 + 6 high) does not depend on fonts.
    mw::Quarn2WebMenu* fixedMenu() {
        mw::Quarn2WebMenu* menu = build({});
        menu->insertItem(new FixedItem(111, 30), 0);
        menu->insertItem(new FixedItem(0, 5, true), 1);
        return menu;
    }
};

// The menu opens 5 pixels right of and below the cursor. If it would cross the work area's right
// edge, its right edge goes to the cursor: 1900 - 115 = 1785. If it would cross the bottom, it
// sits on the work area's bottom: 1040 - 41 = 999 on the first screen, 1080 - 41 = 1039 on the
// second.
TEST_F(Placement, AtTheCursorWithinTheScreenUnderIt) {
    // Each monitor is given as its full rectangle followed by its work area; the first screen's
    // work area ends at 1040.
    const win32::testing::Monitor primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    const win32::testing::Monitor right{{1920, 0, 3840, 1080}, {1920, 40, 3840, 1080}};
    // clang-format off
    const struct {
        const char* name;
        QPoint cursor;
        QPoint expected;
    } rows[] = {
        {"below and right of the cursor",  {100, 500},   {105, 505}},
        {"near the right edge: left of it", {1900, 500}, {1785, 505}},
        {"near the bottom: on the bottom",  {100, 1020}, {105, 999}},
        {"both",                            {1900, 1020}, {1785, 999}},
        {"second screen, its own edges",    {3800, 1070}, {3685, 1039}},
        {"second screen, its top area",     {2000, 10},   {2005, 15}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The monitors are set again before each row, before the menu is built and placed.
        win32::testing::setMonitors({primary, right});
        win32::testing::setCursorPos(row.cursor.x(), row.cursor.y());
        mw::Quarn2WebMenu* menu = fixedMenu();
        menu->popupAtCursor();
        EXPECT_EQ(menu->size(), QSize(115, 41));
        EXPECT_EQ(menu->pos(), row.expected);
        EXPECT_TRUE(menu->isVisible());
        // The shown menu's native window carries the tool-window extended style.
        EXPECT_TRUE(GetWindowLongW(menu->nativeHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        // Closes each row's menu so the next row starts with a fresh one.
        menu->close();
    }
}

// Opens a sub-menu by keyboard and checks where it is placed. Normally its x is the menu's x + 2 +
// the entry width + 6. With no room on the right it goes to the menu's x - its width - 4. With no
// room below, its bottom is moved up to 1080.
TEST_F(WebMenu, SubMenusOpenBesideTheirEntryAndTurnLeftAtTheEdge) {
    const QVariantList inner{textItem("w", "W"), textItem("x", "X"), textItem("y", "Y"),
                             textItem("z", "Z")};
    const QVariantList items{textItem("a", "A"), subMenuItem("more", "More", inner)};
    // clang-format off
    const struct {
        const char* name;
        QPoint cursor;
        bool left;
        bool lifted;
    } rows[] = {
        {"room on the right",  {100, 100},  false, false},
        {"no room on the right", {1800, 100}, true, false},
        {"no room below",      {100, 1000}, false, true},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        win32::testing::setCursorPos(row.cursor.x(), row.cursor.y());
        mw::Quarn2WebMenu* menu = build(items);
        menu->popupAtCursor();
        auto* entry = textAt(menu, 1);
        mw::Quarn2WebMenu* sub = entry->subMenu();
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->parentMenu(), menu);
        EXPECT_FALSE(sub->isVisible());
        // The inserted separator at index 0 makes the sub-menu's first selectable entry index 1.
        sub->insertItem(new FixedItem(0, 5, true), 0);
        // Up with nothing selected picks the last entry, "more"; Right then opens its sub-menu.
        QTest::keyClick(menu, Qt::Key_Up);
        QTest::keyClick(menu, Qt::Key_Right);
        ASSERT_TRUE(sub->isVisible());
        const QPoint at = entry->mapTo(menu, QPoint(0, 0));
        // The entry sits 2 in from the left and at y = 33 inside the menu, below the 30-high first
        // entry.
        EXPECT_EQ(at, QPoint(2, 33)) << "inside the two borders, below the first entry";
        const int expectedX =
            row.left ? menu->x() - sub->width() - 4 : menu->x() + at.x() + entry->width() + 6;
        const int expectedY = row.lifted ? 1080 - sub->height() : menu->y() + at.y();
        EXPECT_EQ(sub->pos(), QPoint(expectedX, expectedY));
        // A sub-menu opened by key selects its first entry that is not a separator.
        EXPECT_EQ(sub->selectedIndex(), 1) << "the first entry that is not a separator";
        menu->close();
    }
}

// Keys pressed on a menu of A, separator, B, separator, C, and the entry selected after.
TEST_F(WebMenu, KeysMoveTheSelectionCyclicallyPastSeparators) {
    // clang-format off
    const struct {
        // The Down and Up steps skip indices 1 and 3, and moving past either end wraps around.
        const char* name;
        std::vector<int> keys;
        int selected;
    } rows[] = {
        {"down starts at the first",      {Qt::Key_Down},                                  0},
        {"down skips separators",         {Qt::Key_Down, Qt::Key_Down},                    2},
        {"down past the last wraps",      {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, 0},
        {"up starts at the last",         {Qt::Key_Up},                                    4},
        {"up past the first wraps",       {Qt::Key_Down, Qt::Key_Up},                      4},
        {"tab moves like down",           {Qt::Key_Tab, Qt::Key_Tab},                      2},
        {"return without one selects",    {Qt::Key_Return},                                0},
        {"enter without one selects",     {Qt::Key_Enter},                                 0},
        {"other keys change nothing",     {Qt::Key_Down, Qt::Key_A, Qt::Key_Left},         0},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        mw::Quarn2WebMenu* menu = build({textItem("a", "A"), separatorItem(), textItem("b", "B"),
                                         separatorItem(), textItem("c", "C")});
        for (int key : row.keys)
            QTest::keyClick(menu, static_cast<Qt::Key>(key));
        EXPECT_EQ(menu->selectedIndex(), row.selected);
        // Only the text entries at 0, 2 and 4 are checked: the selected one must be grey and the
        // others white.
        for (int i = 0; i < menu->itemCount(); i += 2) {
            EXPECT_EQ(textAt(menu, i)->backgroundColor(),
                      i == row.selected ? QColor(234, 234, 234) : QColor(255, 255, 255))
                << "entry " << i;
        }
        menu->close();
    }
}

// Runs once with no entries and once with separators only; in both cases no key selects anything.
TEST_F(WebMenu, AMenuWithoutSelectableEntriesIgnoresTheKeys) {
    for (bool separatorsOnly : {false, true}) {
        SCOPED_TRACE(separatorsOnly ? "separators only" : "empty");
        mw::Quarn2WebMenu* menu = build({});
        if (separatorsOnly) {
            // Fixed separators are inserted after build because separator maps alone would all be
            // filtered out.
            menu->insertItem(new FixedItem(0, 5, true), 0);
            menu->insertItem(new FixedItem(0, 5, true), 1);
        }
        menu->popupAtCursor();
        // Return and Right have no selected entry to trigger or open, so the menu stays as it is.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Right})
            QTest::keyClick(menu, key);
        EXPECT_EQ(menu->selectedIndex(), -1);
        EXPECT_TRUE(menu->isVisible());
        // The QPointer turns null when the menu is deleted, so the test can check deletion without
        // touching a freed pointer.
        QPointer<mw::Quarn2WebMenu> guard(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        // Closing schedules deletion, and drain() lets that deletion run.
        drain();
        EXPECT_TRUE(guard.isNull()) << "Escape closes it, and closing deletes it";
    }
}

// Checks that Return ignores disabled entries and entries with sub-menus, and that picking in a
// sub-menu closes every menu.
TEST_F(WebMenu, ReturnTriggersTheSelectionAndClosesEveryMenu) {
    mw::Quarn2WebMenu* menu =
        build({textItem("a", "A"), textItem("g", "G", false),
               subMenuItem("more", "More", {textItem("x", "X"), textItem("y", "Y")})});
    QSignalSpy picked(menu, &mw::Quarn2WebMenu::menuItemTriggered);
    menu->popupAtCursor();

    // Two Downs select A and then the disabled G; the selection can land on G, but Return emits
    // nothing.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(picked.isEmpty()) << "a disabled entry cannot be picked";
    // Down moves to "more", whose Return is ignored because it has a sub-menu.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(picked.isEmpty()) << "nor one with a sub-menu";

    mw::Quarn2WebMenu* sub = textAt(menu, 2)->subMenu();
    QSignalSpy subPicked(sub, &mw::Quarn2WebMenu::menuItemTriggered);
    QTest::keyClick(menu, Qt::Key_Right);
    ASSERT_TRUE(sub->isVisible());
    // The sub-menu opened with x selected, so one Down selects y.
    QTest::keyClick(sub, Qt::Key_Down);
    QTest::keyClick(sub, Qt::Key_Return);
    // The pick is emitted on the sub-menu's own signal, with the entry's name as its argument.
    ASSERT_EQ(subPicked.size(), 1);
    EXPECT_EQ(subPicked[0][0].toString(), "y");
    EXPECT_FALSE(menu->isVisible()) << "the root closes";
    EXPECT_FALSE(sub->isVisible());
    // No app was started in this test, so no focusBrowser call reached the core.
    EXPECT_TRUE(lumocefcore::testing::coreCalls().filter("focusBrowser").isEmpty())
        << "without the app nothing is focused";
    QPointer<mw::Quarn2WebMenu> guard(menu);
    drain();
    EXPECT_TRUE(guard.isNull());
}

// connectItemTriggered wires the receiver to the root and to every sub-menu below it, including a
// sub-menu built from an empty list.
TEST_F(WebMenu, ConnectedReceiversHearEveryMenuOfTheChain) {
    mw::Quarn2WebMenu* menu =
        build({textItem("a", "A"), subMenuItem("more", "More", {subMenuItem("deep", "Deep", {})})});
    mw::Quarn2WebMenu* sub = textAt(menu, 1)->subMenu();
    mw::Quarn2WebMenu* deep = textAt(sub, 0)->subMenu();
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->parentMenu(), sub);
    QWidget receiver;
    menu->connectItemTriggered(&receiver, SLOT(setWindowTitle(QString)));
    // The signal is emitted directly, so the test does not depend on how deep entries are picked.
    emit deep->menuItemTriggered("z");
    EXPECT_EQ(receiver.windowTitle(), "z") << "the deepest menu reached the receiver";
    emit menu->menuItemTriggered("a");
    EXPECT_EQ(receiver.windowTitle(), "a");
}

// Escape and then Left are each checked for hiding only the sub-menu; after that, Left is a no-op
// on the root and Escape hides it.
TEST_F(WebMenu, EscapeAndLeftHideASubMenuEscapeClosesTheRoot) {
    mw::Quarn2WebMenu* menu = build({subMenuItem("more", "More", {textItem("x", "X")})});
    mw::Quarn2WebMenu* sub = textAt(menu, 0)->subMenu();
    menu->popupAtCursor();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Left}) {
        // Down selects "more" and Right reopens its sub-menu on each pass of the loop.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Right);
        ASSERT_TRUE(sub->isVisible());
        QTest::keyClick(sub, key);
        EXPECT_FALSE(sub->isVisible());
        EXPECT_TRUE(menu->isVisible());
    }
    QTest::keyClick(menu, Qt::Key_Left);
    EXPECT_TRUE(menu->isVisible()) << "Left does nothing on the root";
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
}

// Sends Enter and Leave events directly to the entries, so no real cursor movement is needed.
TEST_F(WebMenu, HoveringSelectsTheEntryAndLeavesTheOneBefore) {
    mw::Quarn2WebMenu* menu =
        build({subMenuItem("more", "More", {textItem("x", "X")}), textItem("b", "B")});
    menu->popupAtCursor();
    auto* more = textAt(menu, 0);
    auto* b = textAt(menu, 1);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(more, &enter);
    EXPECT_EQ(menu->selectedIndex(), 0);
    // Entering an entry with a sub-menu opens it, and the sub-menu selects its first entry.
    EXPECT_TRUE(more->subMenu()->isVisible()) << "the mouse opens the sub-menu";
    EXPECT_EQ(more->subMenu()->selectedIndex(), 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(more, &leave);
    // Leave does not clear the highlight while that entry's sub-menu is open.
    EXPECT_EQ(more->backgroundColor(), QColor(234, 234, 234)) << "kept while its menu is open";

    // Moving to B selects it, hides the other entry's sub-menu, and clears that entry's highlight.
    QCoreApplication::sendEvent(b, &enter);
    EXPECT_EQ(menu->selectedIndex(), 1);
    EXPECT_FALSE(more->subMenu()->isVisible());
    EXPECT_EQ(more->backgroundColor(), QColor(255, 255, 255));
    EXPECT_EQ(b->backgroundColor(), QColor(234, 234, 234));
    QCoreApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->backgroundColor(), QColor(255, 255, 255));
}

TEST_F(WebMenu, AClickPicksAnEnabledEntry) {
    mw::Quarn2WebMenu* menu = build({textItem("a", "A"), textItem("g", "G", false)});
    QSignalSpy picked(menu, &mw::Quarn2WebMenu::menuItemTriggered);
    menu->popupAtCursor();
    // A click on the disabled entry emits nothing; only the enabled one emits its name.
    QTest::mouseClick(textAt(menu, 1), Qt::LeftButton);
    EXPECT_TRUE(picked.isEmpty());
    QTest::mouseClick(textAt(menu, 0), Qt::LeftButton);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), "a");
}

TEST_F(WebMenu, FocusGivenElsewhereClosesTheMenusButNotWithinTheChain) {
    // A plain native window outside the menu chain, used as the place to send focus.
    HWND elsewhere = CreateWindowExW(0, L"STATIC", L"", WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr);
    mw::Quarn2WebMenu* menu = build({subMenuItem("one", "One", {textItem("x", "X")}),
                                     subMenuItem("two", "Two", {textItem("y", "Y")})});
    mw::Quarn2WebMenu* one = textAt(menu, 0)->subMenu();
    mw::Quarn2WebMenu* two = textAt(menu, 1)->subMenu();
    menu->popupAtCursor();
    // Showing the menu gives its native window the keyboard focus; opening a sub-menu hands the
    // focus to it.
    EXPECT_EQ(GetFocus(), menu->nativeHandle()) << "a shown menu has the keyboard focus";

    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Right);
    ASSERT_TRUE(one->isVisible());
    EXPECT_EQ(GetFocus(), one->nativeHandle());
    // Moving focus to the parent, or to another sub-menu of the same parent, keeps the chain open.
    SetFocus(menu->nativeHandle());
    EXPECT_TRUE(one->isVisible()) << "the parent menu is within the chain";
    SetFocus(one->nativeHandle());
    SetFocus(two->nativeHandle());
    EXPECT_TRUE(one->isVisible()) << "a sub-menu of the parent is within the chain";
    SetFocus(one->nativeHandle());
    // Focus going to a window outside the chain closes the sub-menu and the root.
    SetFocus(elsewhere);
    EXPECT_FALSE(one->isVisible());
    EXPECT_FALSE(menu->isVisible()) << "elsewhere closes every menu";
    DestroyWindow(elsewhere);

    // A menu hidden before the focus loss must survive it; drain() would let a deletion run if the
    // focus loss had closed it.
    QPointer<mw::Quarn2WebMenu> hidden = build({textItem("a", "A")});
    hidden->popupAtCursor();
    hidden->hide();
    SetFocus(nullptr);
    drain();
    EXPECT_FALSE(hidden.isNull()) << "a hidden menu is not closed by a focus loss";
}

// Checks that removing an entry keeps the selection on the same entry, detaches and deletes its
// sub-menu, and resets the selection when the selected entry itself is removed.
TEST_F(WebMenu, RemovingAnEntryForgetsItsSubMenuAndSelection) {
    mw::Quarn2WebMenu* menu =
        build({textItem("a", "A"), subMenuItem("more", "More", {textItem("x", "X")}),
               textItem("c", "C")});
    QPointer<mw::Quarn2WebMenu> sub = textAt(menu, 1)->subMenu();
    // Up with nothing selected selects the last entry, C at index 2.
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(menu->selectedIndex(), 2);
    // Indices outside 0..itemCount()-1 are refused and return false.
    EXPECT_FALSE(menu->removeItem(3));
    EXPECT_FALSE(menu->removeItem(-1));
    EXPECT_TRUE(menu->removeItem(1));
    EXPECT_EQ(menu->itemCount(), 2);
    // C moved from index 2 to 1, and the selection followed it.
    EXPECT_EQ(menu->selectedIndex(), 1) << "still entry C";
    EXPECT_EQ(sub->parentMenu(), nullptr);
    drain();
    // Deleting the sub-menu is deferred, so it disappears only after drain().
    EXPECT_TRUE(sub.isNull()) << "the entry closed and took its sub-menu with it";
    EXPECT_TRUE(menu->removeItem(1));
    // Removing the selected entry C leaves no selection.
    EXPECT_EQ(menu->selectedIndex(), -1);
    QTest::keyClick(menu, Qt::Key_Down);
    // With the selection reset, Down starts again at the first entry, a.
    EXPECT_EQ(menu->itemAt(menu->selectedIndex())->name(), "a");
}

TEST_F(WebMenu, SubMenusNestAtMostEightLevels) {
    QVariantList items{textItem("leaf", "Leaf")};
    // Wraps the leaf from the inside out, so level1 is outermost and level9 holds the leaf: nine
    // nested sub-menu maps.
    for (int level = 9; level >= 1; --level)
        items = {subMenuItem(QString("level%1").arg(level), "L", items)};
    mw::Quarn2WebMenu* menu = build(items);
    int depth = 0;
    mw::Quarn2WebMenu* current = menu;
    // Counts sub-menus by following entry 0 of each menu until an entry has none.
    while (mw::Quarn2WebMenu* next = textAt(current, 0)->subMenu()) {
        current = next;
        ++depth;
    }
    // Only eight levels get sub-menus; the level9 map is built as a plain entry, and its leaf is
    // never reached.
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(current->itemAt(0)->name(), "level9") << "the ninth level stays a plain entry";
}

// Checks maps with unexpected values, and the size of a menu with no entries.
TEST_F(WebMenu, OddMapsMakePlainEntriesAndAnEmptyListAnEmptyMenu) {
    QVariantMap unknownWidget = speakerItem();
    // A widget name the builder does not recognise falls back to a text entry that uses the map's
    // text.
    unknownWidget["widgetobjectname"] = "volume";
    unknownWidget["text"] = "V";
    QVariantMap menuNotAList = textItem("m", "M");
    // A menu value that is not a list gives no sub-menu.
    menuNotAList["menu"] = "x";
    QVariantMap checkedText = textItem("k", "K");
    // A string in place of a boolean for checked does not check the entry.
    checkedText["checked"] = "true";
    // QVariant(5) is not a map and is dropped, so three entries remain.
    mw::Quarn2WebMenu* menu = build({unknownWidget, menuNotAList, checkedText, QVariant(5)});
    ASSERT_EQ(menu->itemCount(), 3);
    ASSERT_NE(textAt(menu, 0), nullptr) << "an unknown widget is a plain entry";
    EXPECT_EQ(menu->itemAt(0)->text(), "V");
    EXPECT_EQ(menu->itemAt(1)->subMenu(), nullptr);
    EXPECT_FALSE(menu->itemAt(2)->isChecked());

    mw::Quarn2WebMenu* empty = build({});
    ASSERT_NE(empty, nullptr);
    empty->popupAtCursor();
    // With no entries the container is 0 x 0; the borders alone give 4 x 6, the same +4 and +6 as
    // the 41-high menus above.
    EXPECT_EQ(empty->size(), QSize(4, 6));
    QPointer<mw::Quarn2WebMenu> guard(empty);
    // closeAllMenus on a lone root closes it, and after drain() it is deleted.
    empty->closeAllMenus();
    drain();
    EXPECT_TRUE(guard.isNull());
}

}  // namespace
