// The page object "LegacyUI": the pages' bridge to the client's own native channel UI.
// So far it builds the native context menu of a sub-channel folder, through which the
// channel moves the user into a sub-channel, and sends the channel's diversion settings
// (DiversionRequests, over a link set up once when the channel is joined); the other
// menus, frames, cards and dialogs come with the legacy UI's own work.
//
// The channel declares its property "LegacyUI"; other channel code finds it as the
// channel's child of that name. It keeps the menu wrapper it made last. GUI thread only.
#pragma once

#include <QSharedPointer>
#include <memory>

#include "roomweb/channel/base/lumochannelobject.h"
#include "roomweb/messaging/lumochannellegacymenu.h"

class DiversionRequests;

class LumoChannelLegacyUI : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelLegacyUI(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelLegacyUI() override;

    // The native menu of the sub-channel folder `sid` ("TreeFolderContextMenu"); null
    // without the channel window or a menu from it.
    Q_INVOKABLE QSharedPointer<LumoChannelLegacyMenu> getSubChannelContextMenu(uint sid);
    // The native menu of the channel header ("HeaderContextMenu", empty context); null as
    // above.
    Q_INVOKABLE QSharedPointer<LumoChannelLegacyMenu> getHeaderContextMenu();

    // The diversion settings of the channel `topSid` (DiversionRequests).
    Q_INVOKABLE void requestSetDiversionWay(bool bAuto, bool bFixIntervalJump, quint32 topSid);
    Q_INVOKABLE void requestModifyAutoDiversionTime(quint32 topSid, quint32 second);
    Q_INVOKABLE void requestAddFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                    QString strStart, QString strEnd,
                                                    quint32 memValue);
    Q_INVOKABLE void requestDeleteFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                       QString strStart, QString strEnd);

signals:
    void sigCreateMenu(QSharedPointer<LumoChannelLegacyMenu> menu);
    void expandCollapseAllFolders(bool bExpand);

public slots:
    void on_expandCollapseAllFolders(bool bExpand);

private:
    // The channel connections, once the channel is joined.
    void _initialize() override;
    QSharedPointer<LumoChannelLegacyMenu> _createMenu(const QString& name, const QVariantMap& info);

    QSharedPointer<LumoChannelLegacyMenu> m_currentMenu;
    std::unique_ptr<DiversionRequests> m_diversion;
};
