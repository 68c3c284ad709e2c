// The page object "ChannelFlower": the flower button of the channel window's add-on box.
// Made without a QObject parent; the channel's shared pointer owns it. So far only its
// place in the channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelFlower : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelFlower(QObject* channel, IKZComRoot* comRoot);
};
