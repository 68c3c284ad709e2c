// The friend module's back-end services in the demonstration.
#pragma once

class QObject;

namespace client::testing {
struct Client;
}

// Plays the game role and heartbeat services and, when the root object `lumo`'s "Friend"
// publishes "RoleHeartBeat", calls its init as a page would and shows what follows. Then
// walks the other children "Friend" publishes: an upload, a leave taken over, and the
// broadcaster bridge with a broadcaster of its own.
void playFriendServices(QObject* lumo, const client::testing::Client& client);
