// The page object "channelSetting": channel and sub-channel settings.
// So far only its place in the channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelSetting : public LumoChannelObject {
    Q_OBJECT
public:
    explicit LumoChannelSetting(QObject* channel);
};
