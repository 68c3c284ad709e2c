// The web pop-up menus behind the legacy menu's seam (roomweb/messaging/legacywebmenus.h):
// the builders and the menu window of this folder, for menus given as their window.
// Registered with the widget classes when the library loads. GUI thread only.
#pragma once

#include "roomweb/messaging/legacywebmenus.h"

namespace MenuForWeb {

class LegacyMenuAdapter final : public lumo::LegacyWebMenus {
public:
    QWidget* createMenu(quint64 ownerUid, const QString& objectName,
                        const QVariantList& items) override;
    void insertItem(QWidget* menu, quint64 ownerUid, const QString& name, const QString& text,
                    const QString& icon, QWidget* subMenu, int index) override;
    void insertSeparator(QWidget* menu, int index) override;
    bool removeItem(QWidget* menu, int index) override;
    int itemCount(QWidget* menu) const override;
    bool itemAt(QWidget* menu, int index, Item& out) const override;
    void connectItemTriggered(QWidget* menu, const QObject* receiver, const char* slot) override;
    void adjustMenuSize(QWidget* menu) override;
    void popupAtCursor(QWidget* menu) override;
};

}  // namespace MenuForWeb
