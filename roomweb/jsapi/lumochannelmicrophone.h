// The page object "ChannelMicrophone": the microphone panel and queue.
// So far only its place in the channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelMicrophone : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelMicrophone(QObject* channel, IKZComRoot* comRoot);
};
