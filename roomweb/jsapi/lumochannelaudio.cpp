/*
 * Builds the page object "ChannelAudio" on the channel with Reach::DynamicProperty.
 */
#include "roomweb/jsapi/lumochannelaudio.h"

LumoChannelAudio::LumoChannelAudio(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelAudio", Reach::DynamicProperty) {}
