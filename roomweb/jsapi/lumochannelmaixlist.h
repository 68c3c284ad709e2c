// The page object "MaixuList": the microphone order and the multi-microphone list.
// Its initialisation waits for the channel to be joined. So far only its place in the
// channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelMaixList : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelMaixList(QObject* channel, IKZComRoot* comRoot);
};
