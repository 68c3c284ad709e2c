// The page object "ChannelAvatarLogo": the own avatar and animated logos.
// So far only its place in the channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelAvatarLogo : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelAvatarLogo(QObject* channel, IKZComRoot* comRoot);
};
