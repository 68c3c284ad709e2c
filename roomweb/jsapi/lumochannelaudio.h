// The page object "ChannelAudio": microphone, speaker and speak states.
// So far only its place in the channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoChannelAudio : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelAudio(QObject* channel, IKZComRoot* comRoot);
};
