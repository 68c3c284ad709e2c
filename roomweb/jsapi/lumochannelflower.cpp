/*
 * Builds the page object "ChannelFlower" with no QObject parent, and logs its construction under
 * the tag "ChannelFlower" at level 1.
 */
#include "roomweb/jsapi/lumochannelflower.h"

#include "roomweb/logrecord.h"

LumoChannelFlower::LumoChannelFlower(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelFlower", Reach::DynamicProperty, Parent::None) {
    LUMO_LOG("ChannelFlower", 1) << "construct";
}
