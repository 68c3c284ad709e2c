#include "roomweb/messaging/lumochannellegacymenu.h"

#include <QAction>

#include "gexfw/menu.h"

// The native menu is never shown here; it must not delete itself behind the wrapper.
LumoChannelLegacyMenu::LumoChannelLegacyMenu(const QString& name, const QVariantMap& info,
                                             GexMenu* nativeMenu)
    : m_nativeMenu(nativeMenu), m_name(name), m_info(info) {
    if (m_nativeMenu)
        m_nativeMenu->setAttribute(Qt::WA_DeleteOnClose, false);
}

LumoChannelLegacyMenu::~LumoChannelLegacyMenu() = default;

// A name the menu does not have is ignored.
void LumoChannelLegacyMenu::triggerAction(QString action) {
    if (!m_nativeMenu)
        return;
    if (QAction* native = m_nativeMenu->actionByName(action))
        native->trigger();
}
