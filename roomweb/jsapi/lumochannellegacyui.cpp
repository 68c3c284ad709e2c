/*
 * Builds the "LegacyUI" page object and hands pages native context menus from the channel window
 * service. _createMenu looks the window service up again on every call, asks it for the named
 * menu, wraps the result, keeps the wrapper as the current menu and announces it through
 * sigCreateMenu. getSubChannelContextMenu builds the folder menu this way, then relays the
 * wrapper's expand/collapse request through this object's own signal of the same name.
 */
#include "roomweb/jsapi/lumochannellegacyui.h"

#include <QMetaType>

#include "client/channelwindow.h"
#include "gexfw/menu.h"
#include "roomweb/friend/common/base/comservice.h"
#include "roomweb/logrecord.h"

LumoChannelLegacyUI::LumoChannelLegacyUI(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "LegacyUI", Reach::DeclaredProperty) {
    // The named registration lets signals such as sigCreateMenu carry the shared pointer through
    // queued connections and QVariant.
    qRegisterMetaType<QSharedPointer<LumoChannelLegacyMenu>>(
        "QSharedPointer<LumoChannelLegacyMenu>");
    startWhenJoined();
}

LumoChannelLegacyUI::~LumoChannelLegacyUI() = default;

// The wrapper owns the native menu; the newest wrapper stays here until the next.
QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::_createMenu(const QString& name,
                                                                       const QVariantMap& info) {
    comptr<ILumoChannelWindow> window =
        getServiceInterface<ILumoChannelWindow>(comRoot(), lumo::service::kChannelService);
    if (!window)
        return {};
    GexMenu* nativeMenu = window->createContextMenu(name, info);
    if (!nativeMenu)
        return {};
    // Assigning drops this object's hold on the previous wrapper, which then lives only as long as
    // other holders keep it.
    m_currentMenu =
        QSharedPointer<LumoChannelLegacyMenu>(new LumoChannelLegacyMenu(name, info, nativeMenu));
    emit sigCreateMenu(m_currentMenu);
    return m_currentMenu;
}

QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::getSubChannelContextMenu(uint sid) {
    QSharedPointer<LumoChannelLegacyMenu> menu =
        _createMenu(QStringLiteral("TreeFolderContextMenu"), {{QStringLiteral("sid"), sid}});
    // Only a menu that was actually built is connected; a null result is returned without a
    // connection.
    if (menu)
        connect(menu.data(), &LumoChannelLegacyMenu::expandCollapseAllFolders, this,
                &LumoChannelLegacyUI::on_expandCollapseAllFolders);
    LUMO_LOG("Menu", 1) << "getSubChannelContextMenu";
    return menu;
}

void LumoChannelLegacyUI::on_expandCollapseAllFolders(bool bExpand) {
    emit expandCollapseAllFolders(bExpand);
}
