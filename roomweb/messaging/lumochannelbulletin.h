// The page object "ChannelBulletin": the channel's bulletin and the on-air card.
// So far only its place in the channel; GUI thread only.
#pragma once

#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelBulletin : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelBulletin(QObject* channel, IKZComRoot* comRoot);
};
