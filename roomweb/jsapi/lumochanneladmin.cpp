/*
 * Makes the "ChannelAdmin" channel object, reached through a dynamic property, and calls
 * startWhenJoined.
 */
#include "roomweb/jsapi/lumochanneladmin.h"

LumoChannelAdmin::LumoChannelAdmin(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelAdmin", Reach::DynamicProperty) {
    startWhenJoined();
}
