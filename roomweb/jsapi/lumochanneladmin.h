// The page object "ChannelAdmin": the channel's managers.
// Its initialisation waits for the channel to be joined. So far only its place in the
// channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelAdmin : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelAdmin(QObject* channel, IKZComRoot* comRoot);
};
