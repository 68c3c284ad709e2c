/*
 * Builds the page object "ChannelInformation" and has the base start it once the channel is
 * joined.
 */
#include "roomweb/jsapi/lumochannelinformation.h"

LumoChannelInformation::LumoChannelInformation(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelInformation", Reach::DynamicProperty) {
    startWhenJoined();
}
