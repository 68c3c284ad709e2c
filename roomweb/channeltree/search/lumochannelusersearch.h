// The page object "ChannelUserSearch": local and server search of the channel's members.
// So far only its place in the channel; GUI thread only.
#pragma once

#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelUserSearch : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelUserSearch(QObject* channel, IKZComRoot* comRoot);
};
