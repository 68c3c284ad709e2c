/*
 * Builds the page object "ChannelAvatarLogo" on the channel with Reach::DynamicProperty.
 */
#include "roomweb/jsapi/lumochannelavatarlogo.h"

LumoChannelAvatarLogo::LumoChannelAvatarLogo(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelAvatarLogo", Reach::DynamicProperty) {}
