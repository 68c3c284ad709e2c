// The web pop-up menu window: a frameless window of the UI framework holding the menu's
// entries, opened at the cursor or beside an entry of its parent menu.
//
// A menu lives until it is closed (an entry picked, Escape, focus given elsewhere, the
// channel left); closing deletes it. The caller owns the root menu; a sub-menu is a
// child of the menu it cascades from and goes with it. GUI thread only.
#pragma once

#include <windows.h>

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVector>

#include "gexfw/framewindow.h"

class GexWidget;

namespace MenuForWeb {

class IWebMenuItem;
class WebMenuItemWidget;

class Quarn2WebMenu : public GexFrameWindow {
    Q_OBJECT
public:
    explicit Quarn2WebMenu(QWidget* parent = nullptr);
    ~Quarn2WebMenu() override;

    // Puts the entry at `index` (clamped to the entries there are). An entry with a
    // sub-menu makes that menu cascade from this one.
    void insertItem(WebMenuItemWidget* item, int index);
    // False when there is no entry at `index`; the entry is closed otherwise.
    bool removeItem(int index);
    IWebMenuItem* itemAt(int index) const;
    int itemCount() const { return m_items.size(); }
    // Connects menuItemTriggered(QString) of this menu and of every menu cascading from it.
    void connectItemTriggered(const QObject* receiver, const char* slot);
    void popupAtCursor();
    // Opens this menu beside the entry at `itemPos` (in `parentMenu`), `itemWidth` wide,
    // and selects its first entry that is not a separator.
    void popupBeside(Quarn2WebMenu* parentMenu, const QPoint& itemPos, int itemWidth);
    // Sizes the window and its entries to the widest entry and the entries' heights.
    void adjustMenuSize();
    // The entries leave their hover state, then the menu hides.
    void hideMenu();
    // Closes the root of this menu's chain and gives the keyboard focus back to the page.
    void closeAllMenus();

    void setOwnerUid(quint64 uid) { m_ownerUid = uid; }
    quint64 ownerUid() const { return m_ownerUid; }
    Quarn2WebMenu* parentMenu() const { return m_parentMenu; }
    // The box the entries go into; null when the window's layout has none.
    GexWidget* container();
    int selectedIndex() const { return m_selectedIndex; }

signals:
    void menuItemTriggered(const QString& name);

public slots:
    void onMenuItemTriggered(const QString& name);
    void onMenuItemHoverEnter(MenuForWeb::IWebMenuItem* item);
    void onChannelLeftSignal();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab moves the selection instead of the focus.
    bool focusNextPrevChild(bool next) override;

private:
    class FocusFilter;

    void _showAt(const QPoint& pos);
    void _selectFirstItem();
    void _moveSelection(int direction);
    void _select(int index);
    bool _isValidSelection() const;
    void _onFocusLost(HWND newFocus);
    bool _isRelatedMenuWindow(HWND window) const;
    bool _hasVisibleSubMenu() const;

    QPointer<Quarn2WebMenu> m_parentMenu;
    QVector<WebMenuItemWidget*> m_items;
    QVector<QPointer<Quarn2WebMenu>> m_subMenus;
    QPointer<GexWidget> m_container;
    quint64 m_ownerUid = 0;
    int m_selectedIndex = -1;
    IWebMenuItem* m_lastHoveredItem = nullptr;
    FocusFilter* m_focusFilter = nullptr;
};

}  // namespace MenuForWeb
