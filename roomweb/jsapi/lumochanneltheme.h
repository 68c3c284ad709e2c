// The page object "ChannelTheme": the channel's skin and colours.
// Made without a QObject parent; the channel's shared pointer owns it. So far only its
// place in the channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelTheme : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelTheme(QObject* channel, IKZComRoot* comRoot);
};
