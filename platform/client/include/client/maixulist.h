// The channel's microphone queue ("maixu") of the channel service
// ("com.lumo.channelservice"): the uids waiting to speak, first place first, and the
// multi-microphone set that the client keeps beside it, with the requests that change
// either. Requests only pass on what was asked; the effects come back as events, both as
// native signals and as Qt signals of the object behind the interface. The Qt signals are
// reached through `connect` by signature text, in which uids are written UID_T:
//
//     maiXu->connect("2maixuAdd(const QList<UID_T>&)", receiver,
//                    "1on_maixuAdd(QList<UID_T>)", Qt::UniqueConnection);
//
// The voice information (ILumoChannelVoiceInfo) is queried from the interface.
#pragma once

#include <QList>
#include <QObject>
#include <QtGlobal>

#include "client/uid.h"
#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

// The slots of these operations are not fixed by what plug-ins rely on.
class ILumoChannelMaiXuList : public IUnk {
public:
    // Who holds the microphone now; 0 for nobody.
    virtual UID_T getCurrentSpeaker() = 0;
    virtual QList<UID_T> getMaiXuList() = 0;
    // The queue mode: 0 free, 1 chairman, 2 queue.
    virtual quint32 getMaiXuStyle() = 0;
    // May the own user put the uid into the queue; put it there.
    virtual bool canPushToMaixu(UID_T uid) = 0;
    virtual void pushToMaixu(UID_T uid) = 0;
    virtual bool canMove2TopMaixu(UID_T uid) = 0;
    virtual void move2TopMaixu(UID_T uid) = 0;
    // May the own user join; join (the own user).
    virtual bool canJoinMaixu() = 0;
    virtual void joinMaixu() = 0;
    virtual quint32 getMaixuTime() = 0;
    virtual QList<UID_T> getMultiMaiList() = 0;
    // Controls the queue ("控麦"), releases it ("放麦").
    virtual void kongMai() = 0;
    virtual void fangMai() = 0;
    // Sets the queue mode.
    virtual void channgeMaixuStype(quint32 stype) = 0;
    virtual void push2MutiMai(UID_T uid) = 0;
    virtual void kickFromMutiMai(UID_T uid) = 0;
    // The own user leaves the queue.
    virtual void leaveMaixu() = 0;
    // Forbids joining ("禁麦"), allows it again ("开麦").
    virtual void forbidMaixu() = 0;
    virtual void allowMaixu() = 0;
    virtual quint32 getFirstUserTime() = 0;
    // Is the queue controlled.
    virtual bool isKongMai() = 0;
    virtual void invite2MultiMai(UID_T uid) = 0;
    virtual void kickFromInvitedMultiMaixu(UID_T uid) = 0;
    // The answer to an invitation into the multi-microphone set from `invitor`.
    virtual void replyMultiMaiInvite(UID_T invitor, bool accept) = 0;
    virtual void doubleTimeMaixu() = 0;
    virtual void clearMaixu() = 0;
    virtual void maixuMoveUp(UID_T uid) = 0;
    virtual void maixuMoveDown(UID_T uid) = 0;
    // May users join the queue.
    virtual bool isAllowMaixu() = 0;
    virtual bool canNotifySecondMaixu() = 0;
    virtual void notifySecondMaixu() = 0;
    virtual bool isInMutiMai(UID_T uid) = 0;
    // The first user's own invitations into the multi-microphone set.
    virtual bool canInviteToMutiMaiByTopMai(UID_T uid) = 0;
    virtual bool canKickFromMutiMaiByTopMai(UID_T uid) = 0;
    virtual void mutiMaiInvite(UID_T uid, bool add) = 0;
    virtual void replyMutiMaiInvite(UID_T uid, bool accept) = 0;
    virtual void refresh() = 0;
    virtual void removeFromMaixu(UID_T uid) = 0;
    virtual void doubleTimeMaixu2(UID_T uid) = 0;
    virtual void setTopMaixuTime(quint32 time) = 0;

    // Connects a Qt signal of the queue object, given as SIGNAL() text, to `member` of
    // `receiver` (SLOT() or SIGNAL() text); false when Qt makes no connection.
    virtual bool connect(const char* signal, const QObject* receiver, const char* member,
                         Qt::ConnectionType type) = 0;

    // Native signals. Uids joined the queue, in the event's order (repeats kept).
    virtual sigslot::signal1<QList<UID_T>>& queueAdded() = 0;
    virtual sigslot::signal1<QList<UID_T>>& queueRemoved() = 0;
    // The uid now stands right after `afterUid`.
    virtual sigslot::signal2<UID_T, UID_T>& queueMoved() = 0;
    virtual sigslot::signal0& queueCleared() = 0;
    // The queue is exactly these uids now.
    virtual sigslot::signal1<QList<UID_T>>& queueReset() = 0;
    // The uid was pushed into the multi-microphone set; its record changed (with a number
    // that only the client reads).
    virtual sigslot::signal2<UID_T, quint32>& pushedToMultiMai() = 0;
    virtual sigslot::signal2<UID_T, quint32>& queueUserChanged() = 0;
    // A manager (the uid) controlled, released, allowed or forbade the queue.
    virtual sigslot::signal1<UID_T>& queueControlled() = 0;
    virtual sigslot::signal1<UID_T>& queueReleased() = 0;
    virtual sigslot::signal1<UID_T>& queueAllowed() = 0;
    virtual sigslot::signal1<UID_T>& queueForbidden() = 0;
    // The queue's time, in the client's unit.
    virtual sigslot::signal1<quint32>& queueTime() = 0;
    // The uid now holds the microphone.
    virtual sigslot::signal1<UID_T>& speakerChanged() = 0;

protected:
    ~ILumoChannelMaiXuList() = default;
};
KZ_INTERFACE_ID(ILumoChannelMaiXuList)
