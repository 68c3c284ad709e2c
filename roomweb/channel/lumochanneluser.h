// The page object "ChannelUser": the own user's ids, nick, role and photo; facts about a
// member looked up by uid in the client's channel user list (nick, gender, role, VIP
// data, speaker volume, the tree row); opening a member's card or private chat; muting a
// member locally or setting its speaker volume; and a query of users' information from
// the client's IM service, answered later.
//
// Unlike most channel objects it does not wait for the join: pages call initialize()
// once the channel shows, which takes the user list until the channel is left. Until
// then, and afterwards, the per-member questions answer their defaults. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <string>

#include "client/channelservice.h"
#include "roomweb/channel/base/lumochannelobject.h"

// The client's type of a user's public number.
using LumoID_T = quint64;

class LumoChannelUser : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelUser(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelUser() override;

signals:
    void selfInfoCompleted();
    void myInfoChanged();
    void allUsersLoaded();
    void usersInfosResponse(QString value);

public slots:
    // "channelBeenLeft": the user list is let go.
    void on_channelLeft(int sytle, quint32 channelId, quint32 subChannelId);

public:
    // Takes the user list and connects the client's signals; true always.
    Q_INVOKABLE bool initialize();
    Q_INVOKABLE qreal getMyUid();
    Q_INVOKABLE qreal getMyImid();
    Q_INVOKABLE uint getMyRole();
    Q_INVOKABLE uint getSid();
    Q_INVOKABLE uint getSubSid(qreal uid);
    Q_INVOKABLE uint getCurSubSid();
    Q_INVOKABLE uint getASid();
    Q_INVOKABLE QString getMyNick();
    Q_INVOKABLE QString getUserNick(qreal uid);
    Q_INVOKABLE int getUserGender(qreal uid);
    Q_INVOKABLE bool getUserIsBindPhone(qreal uid);
    Q_INVOKABLE LumoID_T getUserLumoId(qreal uid);
    Q_INVOKABLE quint32 getUserSpeakVolume(qreal uid);
    Q_INVOKABLE bool getUserIgnoreVoice(qreal uid);
    // The member's tree row (uid 0: the own user); empty without its record.
    Q_INVOKABLE QVariantMap getUserInfo(qreal uid);
    // "dwUid" (uid 0: the own uid), then "bIsVip" and the VIP facts the record holds.
    Q_INVOKABLE QVariantMap getUserVipInfo(qreal uid);
    Q_INVOKABLE QString getMyPhoto();
    Q_INVOKABLE quint32 getUserRole(qreal uid);
    Q_INVOKABLE quint32 getVipLevel(qreal uid);
    // Opens the member's card (the anonymous card for an anonymous user) or, for a
    // buddy, the private chat; false when nothing opens.
    Q_INVOKABLE bool showUserInfo(quint32 sid, qreal uid);
    Q_INVOKABLE void muteSpeaker(qreal uid);
    Q_INVOKABLE void speakerValue(qreal uid, quint32 volume);
    // The answer comes as usersInfosResponse. isGetAll is not passed on: the client is
    // always asked for the properties named.
    Q_INVOKABLE void asynQueryUsersInfos(QVariantList uids, bool isGetAll, QStringList props);
    Q_INVOKABLE int getLoginType();

private:
    // The member's record from the user list taken by initialize(); null without it.
    comptr<IPropBagWrapper> _userBag(uint64_t uid) const;
    void _showAnonymousUserInfo(uint64_t uid, uint a, const QString& text);
    void _on_allUsersLoaded();
    void _on_selfInfoCompleted();
    void _on_usersInfoChanged(IUserInfoChange* change);
    void _on_usersInfoReplied(uint32_t result, const std::string& text, const std::string& context);

    comptr<ILumoChannelUserList> m_userList;
    // Identifies this object's requests among all askers of the IM service.
    const quint32 m_requestKey;
};
