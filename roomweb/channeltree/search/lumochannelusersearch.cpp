#include "roomweb/channeltree/search/lumochannelusersearch.h"

LumoChannelUserSearch::LumoChannelUserSearch(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelUserSearch", Reach::DynamicProperty) {}
