// The page object "ChannelTreeNewView": the channel tree as pages show it.
// So far only its place in the channel; GUI thread only.
#pragma once

#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelTreeNewView : public LumoChannelObject {
    Q_OBJECT
public:
    explicit LumoChannelTreeNewView(QObject* channel);

    // Scrolls the tree to the member. The tree has no rows yet: the call is only logged.
    Q_INVOKABLE void locateUser(qreal uid);
};
