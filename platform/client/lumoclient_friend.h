// The friend module's back-end services in the demonstration.
#pragma once

class QObject;

// Plays the game role and heartbeat services and, when the root object `lumo`'s "Friend"
// publishes "RoleHeartBeat", calls its init as a page would and shows what follows.
void playFriendServices(QObject* lumo);
