#include "roomweb/messaging/lumochannellegacyui.h"

#include <QMetaType>

#include "client/channelwindow.h"
#include "gexfw/menu.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/comservice.h"
#include "roomweb/messaging/diversionrequests.h"

LumoChannelLegacyUI::LumoChannelLegacyUI(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "LegacyUI", Reach::DeclaredProperty),
      m_diversion(std::make_unique<DiversionRequests>()) {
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
    m_currentMenu =
        QSharedPointer<LumoChannelLegacyMenu>(new LumoChannelLegacyMenu(name, info, nativeMenu));
    emit sigCreateMenu(m_currentMenu);
    return m_currentMenu;
}

QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::getSubChannelContextMenu(uint sid) {
    QSharedPointer<LumoChannelLegacyMenu> menu =
        _createMenu(QStringLiteral("TreeFolderContextMenu"), {{QStringLiteral("sid"), sid}});
    if (menu)
        connect(menu.data(), &LumoChannelLegacyMenu::expandCollapseAllFolders, this,
                &LumoChannelLegacyUI::on_expandCollapseAllFolders);
    LUMO_LOG("Menu", 1) << "getSubChannelContextMenu";
    return menu;
}

QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::getHeaderContextMenu() {
    return _createMenu(QStringLiteral("HeaderContextMenu"), QVariantMap());
}

void LumoChannelLegacyUI::on_expandCollapseAllFolders(bool bExpand) {
    emit expandCollapseAllFolders(bExpand);
}

void LumoChannelLegacyUI::_initialize() {
    m_diversion->setUpLink();
}

void LumoChannelLegacyUI::requestSetDiversionWay(bool bAuto, bool bFixIntervalJump,
                                                 quint32 topSid) {
    lumo::guarded("LumoChannelLegacyUI::requestSetDiversionWay",
                  [&] { m_diversion->requestSetDiversionWay(bAuto, bFixIntervalJump, topSid); });
}

void LumoChannelLegacyUI::requestModifyAutoDiversionTime(quint32 topSid, quint32 second) {
    lumo::guarded("LumoChannelLegacyUI::requestModifyAutoDiversionTime",
                  [&] { m_diversion->requestModifyAutoDiversionTime(topSid, second); });
}

void LumoChannelLegacyUI::requestAddFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                         QString strStart, QString strEnd,
                                                         quint32 memValue) {
    lumo::guarded("LumoChannelLegacyUI::requestAddFixTimeJumpedChannel", [&] {
        m_diversion->requestAddFixTimeJumpedChannel(topSid, nSubSid, strStart, strEnd, memValue);
    });
}

void LumoChannelLegacyUI::requestDeleteFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                            QString strStart, QString strEnd) {
    lumo::guarded("LumoChannelLegacyUI::requestDeleteFixTimeJumpedChannel", [&] {
        m_diversion->requestDeleteFixTimeJumpedChannel(topSid, nSubSid, strStart, strEnd);
    });
}
