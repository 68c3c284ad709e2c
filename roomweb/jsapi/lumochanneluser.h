// The page object "ChannelUser": the own user and per-user queries.
// So far only its place in the channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelUser : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelUser(QObject* channel, IKZComRoot* comRoot);
};
