// The page object "ChannelMessage": the channel's public and private chat. The channel
// declares its property "ChannelMessage".
// Its initialisation waits for the channel to be joined and runs again at every join. So
// far it holds the chat bubbles of this client's user, its child for its life. GUI thread
// only.
#pragma once

#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelBubble;

class LumoChannelMessage : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelMessage(QObject* channel, IKZComRoot* comRoot);

    LumoChannelBubble* bubble() const { return m_bubble; }

private:
    void _initialize() override;

    LumoChannelBubble* m_bubble;  // a child
};
