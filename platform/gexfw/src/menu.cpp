/*
 * Looks up a menu action by object name, searching depth-first through submenus so an action
 * nested at any depth is found from the top menu.
 */
#include "gexfw/menu.h"

#include <QAction>

GexMenu::GexMenu(QWidget* parent) : QMenu(parent) {}

GexMenu::~GexMenu() = default;

namespace {

QAction* findAction(const QMenu* menu, const QString& name) {
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        if (const QMenu* sub = action->menu()) {
            if (QAction* found = findAction(sub, name))
                return found;
        }
    }
    return nullptr;
}

}  // namespace

QAction* GexMenu::actionByName(const QString& name) const {
    // An empty name returns null at once rather than matching the first unnamed action.
    return name.isEmpty() ? nullptr : findAction(this, name);
}
