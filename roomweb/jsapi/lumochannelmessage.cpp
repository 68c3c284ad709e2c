/*
 * Builds the page object "ChannelMessage" as a declared channel property, started once the channel
 * is joined.
 */
#include "roomweb/jsapi/lumochannelmessage.h"

LumoChannelMessage::LumoChannelMessage(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelMessage", Reach::DeclaredProperty) {
    startWhenJoined();
}
