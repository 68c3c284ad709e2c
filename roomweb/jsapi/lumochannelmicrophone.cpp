/*
 * Builds the page object "ChannelMicrophone" on the channel with Reach::DynamicProperty.
 */
#include "roomweb/jsapi/lumochannelmicrophone.h"

LumoChannelMicrophone::LumoChannelMicrophone(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelMicrophone", Reach::DynamicProperty) {}
