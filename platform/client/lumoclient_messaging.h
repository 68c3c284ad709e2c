// The demonstration's walk through the channel's diversion settings and chat bubbles.
#pragma once

class QObject;

// Makes every new instance of the client's service connection component a stand-in
// connection that this walk can show; before the channel is joined.
void installMessagingLinks();

// As a page would: the four diversion requests through "LegacyUI", with the bytes its
// connection received; then the back end pushes a change of chat bubble, and the bubble
// object under "ChannelMessage" tells its listeners, stores the setting and logs it.
void walkMessaging(QObject* lumoRoot);
