/*
 * A pop-up menu window for web pages: entries are widgets laid out in the "menuItemContainer" box,
 * and an entry's sub-menu becomes a child window linked back through m_parentMenu, forming a tree
 * whose root is found by walking up. The root opens at the cursor and a sub-menu beside its entry;
 * keys and hovering move one selected index over m_items, skipping separators. A triggered entry
 * passes its name on and closes the root, which hides its visible sub-menus and gives the browser
 * the focus. Focus leaving the tree of windows, or leaving the channel, also closes the menus, and
 * a closed menu deletes itself.
 */
#include "roomweb/pages/webmenu/webmenu.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>

#include "gexfw/widgets.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/screenareas.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/pages/webmenu/webmenuitem.h"

namespace MenuForWeb {

namespace {

// Keyboard navigation leaves drags of the window to this box alone.
constexpr int kContainerDragPolicy = 2;
// The cursor's corner of the menu is this far from the cursor.
constexpr int kCursorOffset = 5;
// Gap between an entry and the sub-menu opened beside it.
constexpr int kSubMenuGap = 6;

}  // namespace

// Sees the menu window lose the keyboard focus; the new focus window comes with it.
class Quarn2WebMenu::FocusFilter : public KZAbstractWinEvenFilter {
public:
    explicit FocusFilter(Quarn2WebMenu* menu) : KZAbstractWinEvenFilter(menu), m_menu(menu) {}
    // wParam holds the window that gets the focus, which may be null; returning false lets the
    // message go on as usual.
    bool winEvent(MSG* msg, long*) override {
        if (msg->message == WM_KILLFOCUS) {
            lumo::guarded("Quarn2WebMenu::winEvent",
                          [&] { m_menu->_onFocusLost(reinterpret_cast<HWND>(msg->wParam)); });
        }
        return false;
    }

private:
    Quarn2WebMenu* m_menu;
};

Quarn2WebMenu::Quarn2WebMenu(QWidget* parent) : GexFrameWindow(parent) {
    setWindowFlags(windowFlags() | Qt::Window);
    // A close asks for a deferred deletion, which is why the tests drain posted DeferredDelete
    // events.
    setAttribute(Qt::WA_DeleteOnClose);
    // Looked up at once so the container's drag policy is set before any entry arrives.
    container();
    m_focusFilter = new FocusFilter(this);
    installWinEvenFilter(m_focusFilter);
    // Without a current AppContext the menu does not react to leaving the channel.
    if (lumo::AppContext* app = lumo::AppContext::current())
        connect(app, &lumo::AppContext::channelLeftSignal, this,
                &Quarn2WebMenu::onChannelLeftSignal);
}

Quarn2WebMenu::~Quarn2WebMenu() {
    // The filter is taken off before it is deleted, so no message reaches a deleted filter.
    removeWinEvenFilter(m_focusFilter);
    delete m_focusFilter;
}

GexWidget* Quarn2WebMenu::container() {
    // Only a found container is kept; until one is found, each call searches again.
    if (!m_container) {
        m_container = findChild<GexWidget*>(QStringLiteral("menuItemContainer"));
        if (m_container)
            m_container->setDragPolicy(kContainerDragPolicy);
    }
    return m_container;
}

void Quarn2WebMenu::insertItem(WebMenuItemWidget* item, int index) {
    GexWidget* box = container();
    if (!item || !box || !qobject_cast<QBoxLayout*>(box->layout()))
        return;
    // Clamped into 0 to the count: with 3 entries, -1 becomes 0 and 99 becomes 3, an append.
    index = qBound(0, index, m_items.size());
    connect(item, &WebMenuItemWidget::menuItemTriggered, this, &Quarn2WebMenu::onMenuItemTriggered);
    connect(item, &WebMenuItemWidget::menuItemHoverEnter, this,
            &Quarn2WebMenu::onMenuItemHoverEnter);
    static_cast<QBoxLayout*>(box->layout())->insertWidget(index, item);
    m_items.insert(index, item);
    // Keeps the selection on the same entry, which has moved down one place; no selection (-1)
    // stays -1.
    if (m_selectedIndex >= index)
        ++m_selectedIndex;
    if (Quarn2WebMenu* sub = item->subMenu()) {
        sub->m_parentMenu = this;
        // Passing its own window flags keeps the sub-menu a separate window while making it a
        // child of this menu; listing it lets closeEvent, connectItemTriggered and focus checks
        // reach it.
        sub->setParent(this, sub->windowFlags());
        m_subMenus.append(sub);
    }
}

bool Quarn2WebMenu::removeItem(int index) {
    if (index < 0 || index >= m_items.size())
        return false;
    WebMenuItemWidget* item = m_items[index];
    // Cuts every connection from the entry to this menu, so a removed entry can no longer trigger
    // or hover here.
    disconnect(item, nullptr, this, nullptr);
    if (Quarn2WebMenu* sub = item->subMenu()) {
        sub->m_parentMenu = nullptr;
        m_subMenus.removeAll(sub);
    }
    if (m_container && m_container->layout())
        m_container->layout()->removeWidget(item);
    m_items.remove(index);
    if (m_lastHoveredItem == item)
        m_lastHoveredItem = nullptr;
    // Removing the selected entry clears the selection; removing one before it shifts the index
    // down by one.
    if (m_selectedIndex == index)
        m_selectedIndex = -1;
    else if (m_selectedIndex > index)
        --m_selectedIndex;
    item->close();
    return true;
}

IWebMenuItem* Quarn2WebMenu::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

void Quarn2WebMenu::connectItemTriggered(const QObject* receiver, const char* slot) {
    // A string-based connection: slot is SLOT(...) text, matched only at run time. Sub-menus added
    // after this call are not connected.
    connect(this, SIGNAL(menuItemTriggered(QString)), receiver, slot);
    for (const QPointer<Quarn2WebMenu>& sub : m_subMenus) {
        if (sub)
            sub->connectItemTriggered(receiver, slot);
    }
}

void Quarn2WebMenu::popupAtCursor() {
    adjustMenuSize();
    const QPoint cursor = lumo::cursorPosition();
    const QRect available = lumo::screenAreasAt(cursor).available;
    QPoint pos = cursor + QPoint(kCursorOffset, kCursorOffset);
    // The tests compare the cursor, not the offset position, with the work area. On 1920 x 1040, a
    // 200 x 300 menu at cursor (1800, 900) starts at (1805, 905); 1920 < 2000 moves x to 1600, and
    // 1040 < 1200 moves y to 740.
    if (available.left() + available.width() < cursor.x() + width())
        pos.setX(cursor.x() - width());
    if (available.top() + available.height() < cursor.y() + height())
        pos.setY(available.top() + available.height() - height());
    _showAt(pos);
}

void Quarn2WebMenu::popupBeside(Quarn2WebMenu* parentMenu, const QPoint& itemPos, int itemWidth) {
    if (!parentMenu)
        return;
    adjustMenuSize();
    const QPoint parentPos = parentMenu->pos();
    // itemPos is relative to the parent menu, so the sub-menu's left edge is 6 past the entry's
    // right edge, level with its top.
    QPoint pos(parentPos.x() + itemPos.x() + itemWidth + kSubMenuGap, parentPos.y() + itemPos.y());
    const QRect screen = lumo::screenAreasAt(parentPos + itemPos).screen;
    // Uses the whole screen, not the work area. With the parent 200 wide at x 1700 and the entry
    // at x 0 and 196 wide, x is 1902; a 150-wide sub-menu ends at 2052, past 1920, so x flips to
    // 1700 + 196 - 6 - 200 - 150 + 4 = 1544.
    if (screen.left() + screen.width() < pos.x() + width())
        pos.setX(parentPos.x() + itemPos.x() + itemWidth - kSubMenuGap - parentMenu->width() -
                 width() + 4);
    if (screen.top() + screen.height() < pos.y() + height())
        pos.setY(screen.top() + screen.height() - height());
    _showAt(pos);
    // The first entry that isn't a separator is selected, so Return and the arrows work on a
    // sub-menu at once.
    _selectFirstItem();
}

void Quarn2WebMenu::_showAt(const QPoint& pos) {
    const HWND native = nativeHandle();
    // WS_EX_TOOLWINDOW keeps the menu window off the taskbar; it is added again on every show.
    SetWindowLongW(native, GWL_EXSTYLE, GetWindowLongW(native, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    adjustMenuSize();
    move(pos);
    show();
}

// The width is the widest entry's hint and the height the sum of all hints. Entries 30, 30 and 8
// high, the widest 180, give a container of 180 x 68, an inner box of 182 x 72 and a window of 184
// x 74; every entry is then given width 180.
void Quarn2WebMenu::adjustMenuSize() {
    int height = 0;
    int width = 0;
    for (WebMenuItemWidget* item : m_items) {
        height += item->heightHint();
        width = qMax(width, item->widthHint());
    }
    auto* inner = findChild<QWidget*>(QStringLiteral("menuBorderInner"));
    auto* border = findChild<QWidget*>(QStringLiteral("menuBorder"));
    if (m_container)
        m_container->setFixedSize(width, height);
    if (inner)
        inner->setFixedSize(width + 2, height + 4);
    if (border)
        border->setFixedSize(width + 4, height + 6);
    setFixedSize(width + 4, height + 6);
    for (WebMenuItemWidget* item : m_items)
        item->setItemWidth(width);
}

void Quarn2WebMenu::hideMenu() {
    for (WebMenuItemWidget* item : m_items)
        item->leave();
    hide();
}

void Quarn2WebMenu::closeAllMenus() {
    Quarn2WebMenu* root = this;
    // The root is closed even when a sub-menu asks; its closeEvent hides the visible sub-menus,
    // and the browser gets the focus afterwards.
    while (root->m_parentMenu)
        root = root->m_parentMenu;
    root->close();
    if (lumo::AppContext* app = lumo::AppContext::current())
        app->focusBrowser();
}

void Quarn2WebMenu::onMenuItemTriggered(const QString& name) {
    // The name goes out before anything closes, and deletion waits for posted events, so receivers
    // run while the menus still exist.
    emit menuItemTriggered(name);
    closeAllMenus();
}

void Quarn2WebMenu::onMenuItemHoverEnter(IWebMenuItem* item) {
    // Hover from an entry that isn't in this menu is ignored.
    const int index = m_items.indexOf(static_cast<WebMenuItemWidget*>(item));
    if (index < 0)
        return;
    if (index != m_selectedIndex) {
        // The entry hovered before is told to leave, and this menu is shown again.
        if (m_lastHoveredItem && m_lastHoveredItem != item) {
            m_lastHoveredItem->leave();
            show();
        }
        if (_isValidSelection())
            m_items[m_selectedIndex]->setHovered(false);
        m_selectedIndex = index;
        item->setHovered(true);
    }
    // Recorded even when the hovered entry was already selected.
    m_lastHoveredItem = item;
}

void Quarn2WebMenu::onChannelLeftSignal() {
    // Every menu in the tree gets the signal: a sub-menu only hides, while the root closes,
    // deletes itself and hides its sub-menus.
    if (m_parentMenu)
        hideMenu();
    else
        close();
}

// Escape hides a sub-menu but closes the whole tree from the root; Return with nothing selected
// selects the first entry; Left does nothing in the root; Right opens the selected entry's
// sub-menu. Every key is then passed to GexFrameWindow.
void Quarn2WebMenu::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (m_parentMenu)
                hideMenu();
            else
                closeAllMenus();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (_isValidSelection())
                m_items[m_selectedIndex]->trigger();
            else
                _moveSelection(1);
            break;
        case Qt::Key_Down:
        case Qt::Key_Tab:
            _moveSelection(1);
            break;
        case Qt::Key_Up:
            _moveSelection(-1);
            break;
        case Qt::Key_Left:
            if (m_parentMenu)
                hideMenu();
            break;
        case Qt::Key_Right:
            if (_isValidSelection())
                m_items[m_selectedIndex]->openSubMenu();
            break;
        default:
            break;
    }
    GexFrameWindow::keyPressEvent(event);
}

void Quarn2WebMenu::closeEvent(QCloseEvent* event) {
    // Sub-menus are windows of their own: they would stay on the screen until deleted.
    for (const QPointer<Quarn2WebMenu>& sub : m_subMenus) {
        if (sub && sub->isVisible())
            sub->hideMenu();
    }
    GexFrameWindow::closeEvent(event);
}

// Returning false stops Tab from moving focus between child widgets, so it reaches keyPressEvent
// and moves down.
bool Quarn2WebMenu::focusNextPrevChild(bool) {
    return false;
}

bool Quarn2WebMenu::_isValidSelection() const {
    return m_selectedIndex >= 0 && m_selectedIndex < m_items.size();
}

// index must be valid; it is not checked here.
void Quarn2WebMenu::_select(int index) {
    if (index == m_selectedIndex)
        return;
    if (_isValidSelection())
        m_items[m_selectedIndex]->setHovered(false);
    m_selectedIndex = index;
    m_items[index]->setHovered(true);
}

void Quarn2WebMenu::_selectFirstItem() {
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->isSeparator()) {
            _select(i);
            return;
        }
    }
}

void Quarn2WebMenu::_moveSelection(int direction) {
    const int count = m_items.size();
    if (count == 0)
        return;
    // With no selection the search starts at the first entry (down) or the last (up); if every
    // entry is a separator nothing is selected.
    if (!_isValidSelection()) {
        int i = direction > 0 ? 0 : count - 1;
        while (i >= 0 && i < count && m_items[i]->isSeparator())
            i += direction;
        if (i >= 0 && i < count)
            _select(i);
        return;
    }
    // Wraps around: with 4 entries and 3 selected, Down tries (3 + 1 + 4) % 4 = 0. The loop stops
    // before it returns to the selection, so a lone non-separator stays selected.
    for (int i = (m_selectedIndex + direction + count) % count; i != m_selectedIndex;
         i = (i + direction + count) % count) {
        if (!m_items[i]->isSeparator()) {
            _select(i);
            return;
        }
    }
}

bool Quarn2WebMenu::_hasVisibleSubMenu() const {
    for (const QPointer<Quarn2WebMenu>& sub : m_subMenus) {
        if (sub && sub->isVisible())
            return true;
    }
    return false;
}

// True for any ancestor menu and any sub-menu of an ancestor, this menu among them; this menu's
// own sub-menus are covered by _hasVisibleSubMenu in _onFocusLost.
bool Quarn2WebMenu::_isRelatedMenuWindow(HWND window) const {
    for (Quarn2WebMenu* parent = m_parentMenu; parent; parent = parent->m_parentMenu) {
        if (parent->nativeHandle() == window)
            return true;
        for (const QPointer<Quarn2WebMenu>& sibling : parent->m_subMenus) {
            if (sibling && sibling->nativeHandle() == window)
                return true;
        }
    }
    return false;
}

void Quarn2WebMenu::_onFocusLost(HWND newFocus) {
    // Menus stay open while one of this menu's sub-menus shows, while focus moves inside the tree,
    // or when this menu is already hidden. Focus going to no window at all (null) closes the whole
    // tree.
    if (_hasVisibleSubMenu() || (newFocus && _isRelatedMenuWindow(newFocus)) || !isVisible())
        return;
    closeAllMenus();
}

}  // namespace MenuForWeb
