/*
 * Turns a page's list of item maps into a menu window. filterMenuItems first drops the maps a page
 * should not see. _createMenu then loads the menu layout, stamps it with the owner and name, and
 * appends one entry per kept map through the item builder. Each map becomes a separator, the
 * speaker widget, or a text item whose "menu" list is built recursively into a sub-menu one level
 * deeper. Both builders are function-local statics, so instance() returns the same object on every
 * call.
 */
#include "roomweb/pages/webmenu/webmenubuilder.h"

#include <QVariantMap>

#include "gexfw/widgets.h"
#include "gexfw/xmlui.h"
#include "roomweb/pages/webmenu/webmenu.h"
#include "roomweb/pages/webmenu/webmenuitem.h"
#include "roomweb/pages/webmenu/webmenustyle.h"
#include "roomweb/pages/webmenu/webspeakermenuitem.h"

namespace MenuForWeb {

namespace {

// A key of the wrong type counts as missing.
bool boolOf(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    return value.type() == QVariant::Bool && value.toBool();
}

QString textOf(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    return value.type() == QVariant::String ? value.toString() : QString();
}

}  // namespace

// One pass that remembers whether the last kept map was a separator. Example with all maps
// visible, [sep, A, sep, sep, B, sep] keeps [A, sep, B]: the first separator is skipped because
// nothing is kept yet, the fourth is skipped as a repeat, and the last is removed after the loop.
QVariantList filterMenuItems(const QVariantList& items) {
    QVariantList kept;
    bool lastKeptIsSeparator = false;
    for (const QVariant& entry : items) {
        const QVariantMap map = entry.toMap();
        const bool separator = boolOf(map, "separator");
        // The separator test comes before the visibility test, and hidden maps never reset
        // lastKeptIsSeparator. So in [A, sep, hidden X, sep, B] the two separators collapse into
        // one.
        if (separator && (kept.isEmpty() || lastKeptIsSeparator))
            continue;
        if (!boolOf(map, "visible"))
            continue;
        // A visible map with empty text and no isWidget is dropped without touching the separator
        // flag.
        if (!textOf(map, "text").isEmpty() || boolOf(map, "isWidget") || separator) {
            kept.append(map);
            lastKeptIsSeparator = separator;
        }
    }
    // Repeats are never kept, so at most one trailing separator can remain; removing it once is
    // enough.
    if (!kept.isEmpty() && lastKeptIsSeparator)
        kept.removeLast();
    return kept;
}

Quarn2WebMenuBuilder* Quarn2WebMenuBuilder::instance() {
    static Quarn2WebMenuBuilder builder;
    return &builder;
}

Quarn2WebMenu* Quarn2WebMenuBuilder::createMenu(quint64 ownerUid, const QString& objectName,
                                                const QVariantList& items) {
    return _createMenu(ownerUid, objectName, items, 0);
}

Quarn2WebMenu* Quarn2WebMenuBuilder::_createMenu(quint64 ownerUid, const QString& objectName,
                                                 const QVariantList& items, int depth) {
    QWidget* window = GexXmlUI::createFromFile(QLatin1String(kMenuLayout));
    auto* menu = qobject_cast<Quarn2WebMenu*>(window);
    // If the layout does not yield a Quarn2WebMenu with an entry box, the window is deleted and
    // null returned. For a sub-menu, this leaves its item as a plain entry with no cascade.
    if (!menu || !menu->container()) {
        delete window;
        return nullptr;
    }
    menu->setOwnerUid(ownerUid);
    menu->setObjectName(objectName);
    menu->setWindowTitle(QStringLiteral("菜单"));

    Quarn2WebMenuItemBuilder* itemBuilder = Quarn2WebMenuItemBuilder::instance();
    for (const QVariant& entry : filterMenuItems(items)) {
        const QVariantMap map = entry.toMap();
        WebMenuItemWidget* item = nullptr;
        if (boolOf(map, "separator")) {
            item = itemBuilder->createSeparator();
        } else if (boolOf(map, "isWidget") &&
                   textOf(map, "widgetobjectname") == QLatin1String("speakermenu")) {
            // Only an isWidget map named "speakermenu" becomes a speaker row; any other isWidget
            // map falls through to the text branch.
            auto* speaker = new Quarn2WebSpeakerMenuItem;
            speaker->setOwner(ownerUid);
            speaker->setObjectName(QStringLiteral("speakermenu"));
            speaker->setItemData(QString(), QString(), QString(), nullptr);
            item = speaker;
        } else {
            const QString name = textOf(map, "name");
            Quarn2WebMenu* subMenu = nullptr;
            const QVariant list = map.value(QStringLiteral("menu"));
            // At depth kMaxSubMenuDepth a "menu" list is ignored. The entry's name becomes the
            // sub-menu's object name, and the nested list is filtered by the recursive call.
            if (list.type() == QVariant::List && depth < kMaxSubMenuDepth)
                subMenu = _createMenu(ownerUid, name, list.toList(), depth + 1);
            const QString text = textOf(map, "text");
            // Only an entry whose text equals this fixed string gets the add-props icon; all
            // others get none.
            const QString icon =
                text == QStringLiteral("购买道具") ? QLatin1String(kAddPropsImage) : QString();
            Quarn2WebMenuItem* textItem =
                itemBuilder->createItem(ownerUid, name, text, icon, subMenu);
            textItem->setChecked(boolOf(map, "checked"));
            // boolOf turns a missing "enabled" into false, so a map needs "enabled": true or its
            // entry is greyed and trigger() emits nothing.
            textItem->setItemEnabled(boolOf(map, "enabled"));
            item = textItem;
        }
        // Parented to the menu, the item goes with it; the item's destructor in turn closes its
        // sub-menu. Inserting at itemCount() appends, keeping the maps' order.
        item->setParent(menu);
        menu->insertItem(item, menu->itemCount());
    }
    return menu;
}

Quarn2WebMenuItemBuilder* Quarn2WebMenuItemBuilder::instance() {
    static Quarn2WebMenuItemBuilder builder;
    return &builder;
}

Quarn2WebMenuItem* Quarn2WebMenuItemBuilder::createItem(quint64 ownerUid, const QString& name,
                                                        const QString& text,
                                                        const QString& iconPath,
                                                        Quarn2WebMenu* subMenu) {
    auto* item = new Quarn2WebMenuItem;
    item->setOwner(ownerUid);
    item->setItemData(name, text, iconPath, subMenu);
    item->setObjectName(name);
    return item;
}

Quarn2WebMenuSepeartorItem* Quarn2WebMenuItemBuilder::createSeparator() {
    auto* item = new Quarn2WebMenuSepeartorItem;
    item->setItemData(QString(), QString(), QString(), nullptr);
    return item;
}

}  // namespace MenuForWeb
