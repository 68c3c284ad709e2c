/*
 * Builds the page object "ChannelTheme" with no QObject parent and Reach::DynamicProperty.
 */
#include "roomweb/jsapi/lumochanneltheme.h"

LumoChannelTheme::LumoChannelTheme(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelTheme", Reach::DynamicProperty, Parent::None) {}
