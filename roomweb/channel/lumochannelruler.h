// The page object "ChannelRuler": the channel's permission questions about dragging and
// dropping users and sub-channels in the tree, the multi-microphone and seeing and adding
// friends. It keeps no state: each question is put to the client's permission checker,
// looked up at the call, and is answered false without it, except a user's move of
// themselves, which is allowed without asking. GUI thread only.
#pragma once

#include <QVariantList>

#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelRuler : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelRuler(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelRuler() override;

    Q_INVOKABLE bool canDragUser(quint32 sid, qreal uid);
    Q_INVOKABLE bool canDropUser(quint32 toSid, qreal opUid, quint32 fromSid);
    Q_INVOKABLE bool canDragUsers(quint32 sid, QVariantList uids);
    Q_INVOKABLE bool canDropUsers(quint32 toSid, QVariantList opUids, quint32 fromSid);
    Q_INVOKABLE bool canDragChannel(quint32 sid);
    Q_INVOKABLE bool canDropChannel(quint32 toSid);
    Q_INVOKABLE bool canPush2MutiMai();
    Q_INVOKABLE bool canKickFromMutiMai();
    Q_INVOKABLE bool isLimitSeeNAddFriend(quint32 userCurSid, quint32 topSid, qreal uid);
};
