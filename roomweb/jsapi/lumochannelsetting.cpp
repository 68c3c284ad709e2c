/*
 * Builds the page object "channelSetting" with a null com root and Reach::DynamicProperty.
 */
#include "roomweb/jsapi/lumochannelsetting.h"

LumoChannelSetting::LumoChannelSetting(QObject* channel)
    : LumoChannelObject(channel, nullptr, "channelSetting", Reach::DynamicProperty) {}
