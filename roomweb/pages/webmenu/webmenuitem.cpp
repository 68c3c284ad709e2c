/*
 * Implements the menu's entries. WebMenuItemWidget gives each entry a zero-margin horizontal box
 * holding a widget from a layout file; Quarn2WebMenuItem fills it with icon, text and arrow, while
 * the separator places one line by hand. The menu sizes its entries from widthHint and heightHint
 * and then passes a width to setItemWidth. A text item drives its sub-menu: hovering opens it
 * beside the item through popupBeside, leave() hides it, and destroying the item closes it.
 * Presses reach trigger(), which emits menuItemTriggered with the entry's name only for an enabled
 * item without a sub-menu.
 */
#include "roomweb/pages/webmenu/webmenuitem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "gexfw/theme.h"
#include "gexfw/xmlui.h"
#include "roomweb/pages/webmenu/webmenu.h"
#include "roomweb/pages/webmenu/webmenustyle.h"

namespace MenuForWeb {

namespace {

// Room around the text: spacers, icon and arrow of the item's layout.
constexpr int kTextItemPadding = 61;
constexpr int kTextItemHeight = 30;
constexpr int kSeparatorHeight = 5;
// The line leaves this much of the item's width free, and starts here.
constexpr int kSeparatorLineInset = 6;
constexpr int kSeparatorLineLeft = 3;
constexpr int kSeparatorLineTop = 2;

}  // namespace

WebMenuItemWidget::WebMenuItemWidget(QWidget* parent) : GexWidget(parent) {
    // With this attribute, closing an entry (as removeItem does) also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
}

QWidget* WebMenuItemWidget::loadLayout(const char* path, Qt::Alignment alignment) {
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // The content is parented to the entry and lives with it. When loading fails, the box stays
    // empty and null is returned.
    QWidget* content = GexXmlUI::createFromFile(QLatin1String(path), this);
    if (content)
        box->addWidget(content, 0, alignment);
    return content;
}

Quarn2WebMenuItem::Quarn2WebMenuItem(QWidget* parent) : WebMenuItemWidget(parent) {
    setAcceptHoverEvents(true);
    setBackgroundColor(kItemNormalColor);
    // If the layout fails, all three child pointers stay null; every later use checks them, so the
    // item still works as a blank entry.
    if (QWidget* content = loadLayout(kMenuItemLayout)) {
        m_iconWidget = content->findChild<GexImageWidget*>(QStringLiteral("menuitemicon"));
        m_label = content->findChild<GexLabelWidget*>(QStringLiteral("menuitemtext"));
        m_arrow = content->findChild<GexImageWidget*>(QStringLiteral("subMenuArrow"));
    }
}

// m_subMenu is a QPointer, so a sub-menu that is already deleted is skipped rather than closed
// twice.
Quarn2WebMenuItem::~Quarn2WebMenuItem() {
    if (m_subMenu)
        m_subMenu->close();
}

bool Quarn2WebMenuItem::setItemData(const QString& name, const QString& text,
                                    const QString& iconPath, Quarn2WebMenu* subMenu) {
    m_name = name;
    m_text = text;
    // An empty icon path or text leaves the stored icon, the label and the measured width as they
    // were; the name and text fields are overwritten.
    if (!iconPath.isEmpty()) {
        m_icon = GexTheme::getImage(iconPath);
        if (m_iconWidget)
            m_iconWidget->setImage(m_icon);
    }
    if (!text.isEmpty()) {
        if (m_label)
            m_label->setText(text);
        // Measured with a throwaway QLabel's size hint, not with the label's own styling.
        // widthHint adds kTextItemPadding: text measuring 80 px gives a hint of 141.
        m_textWidth = QLabel(text).sizeHint().width();
    }
    if (subMenu) {
        m_subMenu = subMenu;
        // An item with a sub-menu starts with the normal arrow; hover switches it to the hovered
        // image.
        _showArrow(false);
    }
    // Icon and arrow accept no mouse buttons, leaving presses to the item itself.
    if (m_iconWidget)
        m_iconWidget->setAcceptedMouseButtons(Qt::NoButton);
    if (m_arrow)
        m_arrow->setAcceptedMouseButtons(Qt::NoButton);
    return true;
}

int Quarn2WebMenuItem::widthHint() const {
    return m_textWidth + kTextItemPadding;
}

int Quarn2WebMenuItem::heightHint() const {
    return kTextItemHeight;
}

void Quarn2WebMenuItem::setItemWidth(int width) {
    setFixedWidth(width);
    // The label gets what the padding leaves; below 61 px it keeps its width. Example:
    // setItemWidth(200) gives a 139 px label.
    if (m_label && width >= kTextItemPadding)
        m_label->setFixedWidth(width - kTextItemPadding);
}

void Quarn2WebMenuItem::leave() {
    setBackgroundColor(kItemNormalColor);
    // Visibility is checked so hideMenu is only called on an open cascade; the arrow returns to
    // normal either way.
    if (m_subMenu && m_subMenu->isVisible())
        m_subMenu->hideMenu();
    if (m_subMenu)
        _showArrow(false);
}

void Quarn2WebMenuItem::setChecked(bool checked) {
    m_checked = checked;
    // Unchecking shows the icon from setItemData again, or an empty pixmap when none was given.
    if (m_iconWidget)
        m_iconWidget->setImage(checked ? GexTheme::getImage(QLatin1String(kCheckedImage)) : m_icon);
}

void Quarn2WebMenuItem::setItemEnabled(bool enabled) {
    m_enabled = enabled;
    if (m_label)
        m_label->setTextColor(enabled ? kItemTextEnabledColor : kItemTextDisabledColor);
}

void Quarn2WebMenuItem::setHovered(bool hovered) {
    if (hovered) {
        setBackgroundColor(kItemHoveredColor);
        // Taking focus moves key presses to the selected item.
        setFocus();
    } else {
        setBackgroundColor(kItemNormalColor);
    }
}

void Quarn2WebMenuItem::openSubMenu() {
    auto* menu = qobject_cast<Quarn2WebMenu*>(window());
    // An item not inside a menu window opens nothing. mapTo gives the item's top-left in the
    // menu's coordinates, which popupBeside uses with the item's width to place the cascade.
    if (!m_subMenu || m_subMenu->isVisible() || !menu)
        return;
    m_subMenu->popupBeside(menu, mapTo(menu, QPoint(0, 0)), width());
}

void Quarn2WebMenuItem::trigger() {
    // An item with a sub-menu never emits; picking it only opens the cascade.
    if (m_enabled && !m_subMenu)
        emit menuItemTriggered(m_name);
}

void Quarn2WebMenuItem::hoverEnterEvent(QEvent*) {
    if (m_subMenu)
        _showArrow(true);
    // A disabled item shows the hovered arrow but never opens its sub-menu. menuItemHoverEnter is
    // emitted either way.
    if (m_enabled && m_subMenu && !m_subMenu->isVisible())
        openSubMenu();
    setBackgroundColor(kItemHoveredColor);
    emit menuItemHoverEnter(this);
}

void Quarn2WebMenuItem::hoverLeaveEvent(QEvent*) {
    // The item stays highlighted while its sub-menu is open, marking the path to the cascade. A
    // disabled item also returns here.
    if ((m_subMenu && m_subMenu->isVisible()) || !m_enabled)
        return;
    setBackgroundColor(kItemNormalColor);
    if (m_subMenu)
        _showArrow(false);
}

void Quarn2WebMenuItem::mousePressEvent(QMouseEvent*) {
    trigger();
}

void Quarn2WebMenuItem::_showArrow(bool hovered) {
    if (m_arrow)
        m_arrow->setImage(
            GexTheme::getImage(QLatin1String(hovered ? kArrowHoveredImage : kArrowNormalImage)));
}

Quarn2WebMenuSepeartorItem::Quarn2WebMenuSepeartorItem(QWidget* parent)
    : WebMenuItemWidget(parent) {
    setFixedHeight(kSeparatorHeight);
    // The line sits 3 pixels from the left and 2 from the top. It is placed by hand: a
    // box with margins 3,2,2,3 in the 5 pixels of the item would leave it no height.
    m_line = new GexSeparateLine(Qt::Horizontal, this);
    m_line->setLineWidth(1);
    m_line->setLineColor(
        QColor(kSeparatorLineColor[0], kSeparatorLineColor[1], kSeparatorLineColor[2]));
    // Width 0 for now; setItemWidth gives the line its width once the menu knows it.
    m_line->setGeometry(kSeparatorLineLeft, kSeparatorLineTop, 0, m_line->lineWidth());
}

bool Quarn2WebMenuSepeartorItem::setItemData(const QString& name, const QString& text,
                                             const QString&, Quarn2WebMenu*) {
    m_name = name;
    m_text = text;
    return true;
}

int Quarn2WebMenuSepeartorItem::heightHint() const {
    return kSeparatorHeight;
}

void Quarn2WebMenuSepeartorItem::setItemWidth(int width) {
    setFixedWidth(width);
    // Never negative. Example: a 150 px item gets a 144 px line at x 3, leaving 3 px free on each
    // side.
    m_line->setFixedWidth(qMax(0, width - kSeparatorLineInset));
    m_line->move(kSeparatorLineLeft, kSeparatorLineTop);
}

}  // namespace MenuForWeb
