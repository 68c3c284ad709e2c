// The page object "LegacyUI": the pages' bridge to the client's own native channel UI.
// So far it builds the native context menu of a sub-channel folder, through which the
// channel moves the user into a sub-channel; the other menus, frames, cards and dialogs
// come with the legacy UI's own work.
//
// The channel declares its property "LegacyUI"; other channel code finds it as the
// channel's child of that name. It keeps the menu wrapper it made last. GUI thread only.
#pragma once

#include <QSharedPointer>

#include "roomweb/jsapi/lumochannellegacymenu.h"
#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelLegacyUI : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelLegacyUI(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelLegacyUI() override;

    // The native menu of the sub-channel folder `sid` ("TreeFolderContextMenu"); null
    // without the channel window or a menu from it.
    Q_INVOKABLE QSharedPointer<LumoChannelLegacyMenu> getSubChannelContextMenu(uint sid);

signals:
    void sigCreateMenu(QSharedPointer<LumoChannelLegacyMenu> menu);
    void expandCollapseAllFolders(bool bExpand);

public slots:
    void on_expandCollapseAllFolders(bool bExpand);

private:
    QSharedPointer<LumoChannelLegacyMenu> _createMenu(const QString& name, const QVariantMap& info);

    QSharedPointer<LumoChannelLegacyMenu> m_currentMenu;
};
