#include "roomweb/channeltree/views/lumochannelviews.h"

LumoChannelViews::LumoChannelViews(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, nullptr, Reach::Unnamed) {}
