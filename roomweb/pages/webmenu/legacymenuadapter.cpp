/*
 * Serves the legacy menu interface with Quarn2WebMenu: menus come from the menu builder and are
 * handed out as plain widgets, and each call casts the widget back with qobject_cast. A widget
 * that is not such a menu, including null, makes the call do nothing, count zero items or answer
 * false. Entries and separators come from the item builder, are parented to the menu and then
 * inserted at the index, which the menu clamps into range. A sub-menu given as a widget is cast
 * the same way, so one that is not a menu becomes no sub-menu at all.
 */
#include "roomweb/pages/webmenu/legacymenuadapter.h"

#include "roomweb/pages/webmenu/webmenu.h"
#include "roomweb/pages/webmenu/webmenubuilder.h"
#include "roomweb/pages/webmenu/webmenuitem.h"

namespace MenuForWeb {

namespace {

Quarn2WebMenu* asMenu(QWidget* menu) {
    return qobject_cast<Quarn2WebMenu*>(menu);
}

// A new entry goes to the menu's window as its parent, then into its list.
void insertInto(Quarn2WebMenu* menu, WebMenuItemWidget* item, int index) {
    // Parenting comes first, so the entry belongs to the menu and goes with it even when
    // insertItem finds no box layout and returns early.
    item->setParent(menu);
    menu->insertItem(item, index);
}

}  // namespace

QWidget* LegacyMenuAdapter::createMenu(quint64 ownerUid, const QString& objectName,
                                       const QVariantList& items) {
    return Quarn2WebMenuBuilder::instance()->createMenu(ownerUid, objectName, items);
}

void LegacyMenuAdapter::insertItem(QWidget* menu, quint64 ownerUid, const QString& name,
                                   const QString& text, const QString& icon, QWidget* subMenu,
                                   int index) {
    Quarn2WebMenu* target = asMenu(menu);
    if (!target)
        return;
    insertInto(target,
               Quarn2WebMenuItemBuilder::instance()->createItem(ownerUid, name, text, icon,
                                                                asMenu(subMenu)),
               index);
}

void LegacyMenuAdapter::insertSeparator(QWidget* menu, int index) {
    if (Quarn2WebMenu* target = asMenu(menu))
        insertInto(target, Quarn2WebMenuItemBuilder::instance()->createSeparator(), index);
}

bool LegacyMenuAdapter::removeItem(QWidget* menu, int index) {
    Quarn2WebMenu* target = asMenu(menu);
    // False as well for an index out of range, which the menu checks.
    return target && target->removeItem(index);
}

int LegacyMenuAdapter::itemCount(QWidget* menu) const {
    Quarn2WebMenu* target = asMenu(menu);
    return target ? target->itemCount() : 0;
}

// out is written only when an entry exists at the index; otherwise it is left as it was.
bool LegacyMenuAdapter::itemAt(QWidget* menu, int index, Item& out) const {
    Quarn2WebMenu* target = asMenu(menu);
    IWebMenuItem* item = target ? target->itemAt(index) : nullptr;
    if (!item)
        return false;
    out = Item{item->name(), item->text(), item->subMenu()};
    return true;
}

void LegacyMenuAdapter::connectItemTriggered(QWidget* menu, const QObject* receiver,
                                             const char* slot) {
    // The menu also connects every sub-menu it holds at this moment, down the whole tree.
    if (Quarn2WebMenu* target = asMenu(menu))
        target->connectItemTriggered(receiver, slot);
}

void LegacyMenuAdapter::adjustMenuSize(QWidget* menu) {
    if (Quarn2WebMenu* target = asMenu(menu))
        target->adjustMenuSize();
}

void LegacyMenuAdapter::popupAtCursor(QWidget* menu) {
    if (Quarn2WebMenu* target = asMenu(menu))
        target->popupAtCursor();
}

}  // namespace MenuForWeb
