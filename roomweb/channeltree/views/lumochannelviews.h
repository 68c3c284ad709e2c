// The holder of the channel's views, which the channel declares as its property "Views":
// pages ask it for a new older-style tree view. It has no name of its own. It keeps a
// reference on the component root, which the views it makes reach the client through,
// and a shared pointer on the view it made last; a view lives while a page or this object
// holds it. GUI thread only.
#pragma once

#include <QSharedPointer>

#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelTreeView;

class LumoChannelViews : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelViews(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelViews() override;

    // A new view made by this object, kept in place of the one kept before.
    Q_INVOKABLE QSharedPointer<LumoChannelTreeView> createChannelTreeView();

private:
    QSharedPointer<LumoChannelTreeView> m_treeView;
};
