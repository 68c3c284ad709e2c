// The demonstration's walk through the channel's chat.
#pragma once

class QObject;
namespace client::testing {
class DebusHelper;
}

// Puts the chat's services on the client and the user's chat bubbles in the client's
// cache; before the channel is joined, after the cache folder is set.
void installChat();

// As the client and a page would: public and private messages raised, with the maps a
// page gets; a send that carries the current bubble; pastes of the chat's own format and
// of a picture; a history request and its result.
void walkChat(QObject* lumoRoot, client::testing::DebusHelper& debus);
