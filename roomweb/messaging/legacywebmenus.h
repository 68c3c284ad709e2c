// The web pop-up menus as the legacy menu builds and drives them. The menus themselves
// belong to the page services (their window and item classes, above this subsystem),
// which register their implementation when the library loads; without one the legacy
// menu has no web menu. A menu is handed around as its window; every operation does
// nothing (or answers 0, empty or false) for a window that is no such menu. GUI thread
// only.
#pragma once

#include <QString>
#include <QVariantList>

class QObject;
class QWidget;

namespace lumo {

class LegacyWebMenus {
public:
    // What an entry of a menu answers.
    struct Item {
        QString name;
        QString text;
        QWidget* subMenu = nullptr;  // null: the entry opens none
    };

    virtual ~LegacyWebMenus() = default;

    // A new top-level menu of the action maps' entries, owned by the caller; null when
    // it cannot be made.
    virtual QWidget* createMenu(quint64 ownerUid, const QString& objectName,
                                const QVariantList& items) = 0;
    // Makes a text entry (with its sub-menu, which then cascades from `menu`) and puts it
    // at `index`, clamped to the entries there are.
    virtual void insertItem(QWidget* menu, quint64 ownerUid, const QString& name,
                            const QString& text, const QString& icon, QWidget* subMenu,
                            int index) = 0;
    virtual void insertSeparator(QWidget* menu, int index) = 0;
    // False when there is no entry at `index`.
    virtual bool removeItem(QWidget* menu, int index) = 0;
    virtual int itemCount(QWidget* menu) const = 0;
    // False when there is no entry at `index`.
    virtual bool itemAt(QWidget* menu, int index, Item& out) const = 0;
    // Connects the picks of the menu, and of every menu cascading from it now, to the
    // receiver's slot (as SLOT() writes it; one QString argument).
    virtual void connectItemTriggered(QWidget* menu, const QObject* receiver, const char* slot) = 0;
    virtual void adjustMenuSize(QWidget* menu) = 0;
    virtual void popupAtCursor(QWidget* menu) = 0;
};

// The implementation registered now, or null. Registering null withdraws it.
LegacyWebMenus* legacyWebMenus();
void registerLegacyWebMenus(LegacyWebMenus* menus);

}  // namespace lumo
