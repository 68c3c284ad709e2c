// The page object "ChannelInformation": template loading, network status and channel commands.
// Its initialisation waits for the channel to be joined. So far only its place in the
// channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelInformation : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelInformation(QObject* channel, IKZComRoot* comRoot);
};
