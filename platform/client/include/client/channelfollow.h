// The channel service's follow feature ("com.lumo.channelservice"): whether the own user
// follows another user and how many users follow that one. Requests only pass on what
// was asked; answers come later as Qt signals of the object behind the interface, reached
// through connectSignal by signature text, in which uids are written UID_T:
//
//     followInfoInited(UID_T uid, quint32 number, bool isFollowed)
//     numberUpdated(UID_T uid, quint32 number)
//     followDataArrived(int resCode, UID_T tuid, quint32 limit)
//     unfollowDataArrived(int resCode, UID_T tuid)
//     followStateChanged(UID_T tuid, bool isFollow)
//
// A result code of 0 is success; -6 means the own user is banned from following.
#pragma once

#include <QObject>

#include "client/uid.h"
#include "kzbase/unk.h"

// (The slots of these operations are not fixed by what plug-ins rely on.)
class ILumoChannelFollow : public QObject, public IUnk {
public:
    // QObject::connect of the object's `signal` to `receiver`'s `method` (both as SIGNAL()
    // and SLOT() give them); false when either is unknown.
    virtual bool connectSignal(const char* signal, QObject* receiver, const char* method,
                               Qt::ConnectionType type) = 0;
    // Asks for the follower count of the user and whether the own user follows it; the
    // answer is followInfoInited.
    virtual void queryFollowInfo(UID_T uid) = 0;
    // Follows (or stops following) the user; the answer is followDataArrived or
    // unfollowDataArrived.
    virtual void setFollowing(UID_T uid, bool follow) = 0;

protected:
    ~ILumoChannelFollow() override = default;
};
KZ_INTERFACE_ID(ILumoChannelFollow)
