#include "roomweb/messaging/lumochannelmessage.h"

#include "roomweb/messaging/lumochannelbubble.h"

LumoChannelMessage::LumoChannelMessage(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelMessage", Reach::DeclaredProperty),
      m_bubble(new LumoChannelBubble(this, comRoot)) {
    startWhenJoined();
}

void LumoChannelMessage::_initialize() {
    m_bubble->init();
}
