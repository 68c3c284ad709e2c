#include "roomweb/channeltree/lumochanneltreenewview.h"

LumoChannelTreeNewView::LumoChannelTreeNewView(QObject* channel)
    : LumoChannelObject(channel, nullptr, "ChannelTreeNewView", Reach::DynamicProperty) {}
