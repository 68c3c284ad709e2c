#include "roomweb/messaging/lumochannelbulletin.h"

LumoChannelBulletin::LumoChannelBulletin(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelBulletin", Reach::DynamicProperty) {}
