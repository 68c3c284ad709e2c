/*
 * Builds the page object "ChannelUser" on the channel with Reach::DynamicProperty.
 */
#include "roomweb/jsapi/lumochanneluser.h"

LumoChannelUser::LumoChannelUser(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelUser", Reach::DynamicProperty) {}
