// The page object "ChannelMessage": the channel's public and private chat. The channel
// declares its property "ChannelMessage".
// Its initialisation waits for the channel to be joined. So far only its place in the
// channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelMessage : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelMessage(QObject* channel, IKZComRoot* comRoot);
};
