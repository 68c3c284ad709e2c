/*
 * Builds the page object "MaixuList" and has the base start it once the channel is joined.
 */
#include "roomweb/jsapi/lumochannelmaixlist.h"

LumoChannelMaixList::LumoChannelMaixList(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "MaixuList", Reach::DynamicProperty) {
    startWhenJoined();
}
