// Builds web pop-up menus from the item maps a page gives. GUI thread only.
#pragma once

#include <QString>
#include <QVariantList>

namespace MenuForWeb {

class Quarn2WebMenu;
class Quarn2WebMenuItem;
class Quarn2WebMenuSepeartorItem;

class Quarn2WebMenuBuilder {
public:
    static Quarn2WebMenuBuilder* instance();

    // A new menu of the maps' entries, or null when the window cannot be made. Entries
    // a page should not see are filtered out first: maps without "visible": true, empty
    // text entries, separators at the start, the end or after another separator. A map
    // with "menu" cascades into a sub-menu of that list, down to kMaxSubMenuDepth levels.
    Quarn2WebMenu* createMenu(quint64 ownerUid, const QString& objectName,
                              const QVariantList& items);

    static constexpr int kMaxSubMenuDepth = 8;

private:
    Quarn2WebMenu* _createMenu(quint64 ownerUid, const QString& objectName,
                               const QVariantList& items, int depth);
};

class Quarn2WebMenuItemBuilder {
public:
    static Quarn2WebMenuItemBuilder* instance();

    Quarn2WebMenuItem* createItem(quint64 ownerUid, const QString& name, const QString& text,
                                  const QString& iconPath, Quarn2WebMenu* subMenu);
    Quarn2WebMenuSepeartorItem* createSeparator();
};

// The item maps a menu shows, in order (exposed for tests).
QVariantList filterMenuItems(const QVariantList& items);

}  // namespace MenuForWeb
