// The holder of the channel's views. It has no name of its own: the channel declares its
// property "Views".
// So far only its place in the channel; GUI thread only.
#pragma once

#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelViews : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelViews(QObject* channel, IKZComRoot* comRoot);
};
