// The page object "ChannelBulletin": the bulletin panel of a channel page. It gives pages
// the bulletin of the own user's sub-channel (text, change, right to edit), opens the
// client's native bulletin frames, remembers the sub-channels whose web bulletin the user
// closed (the client setting "channel/bulletin/closedwebchannels"), joins channels, and
// carries the on-air card of the user at the head of the microphone queue
// (lumochannelbulletin_card.cpp) and the panel's web feeds: advertisements, the card's
// background and live recommendations refreshed on a timer (lumochannelbulletin_feeds.cpp).
//
// The channel makes it with the component root and sets it as its dynamic property
// "ChannelBulletin"; pages call initialize(), which wires it to the client once (a
// second call connects nothing twice). GUI thread only.
#pragma once

#include <windows.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <string>

#include "client/uid.h"
#include "roomweb/channel/base/lumochannelobject.h"
#include "roomweb/host/comservice.h"
#include "roomweb/messaging/bulletinreplies.h"

class IPropBagList;
class IUnk;
class IUserInfoChange;
class ILumoChannelInfomation;
class ILumoChannelMaiXuList;
class ILumoChannelRulerChecker;
class KZHttpResponse;
class QTimer;
class QWidget;

class LumoChannelBulletin : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelBulletin(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelBulletin() override;

    // Wires the object to the client and, when everything needed is there, loads the
    // panel; false (and nothing loaded) without the channel information, the microphone
    // queue, its voice information, the follow feature or the VIP service.
    Q_INVOKABLE bool initialize();
    Q_INVOKABLE void requestLiveShowInfo();
    // The client's tab of recommended shows.
    Q_INVOKABLE void moreLiveShow();
    // Joins the channel `sid`, in its sub-channel `ssid` (the channel itself for 0).
    Q_INVOKABLE void asyncJoin(quint32 sid, quint32 ssid);
    Q_INVOKABLE void showBulletinEditFrame();
    Q_INVOKABLE void showAirCardAlbumFrame();
    // Follows the card user, or stops following; never the own user.
    Q_INVOKABLE void requestFollow();
    Q_INVOKABLE bool isLiveRecommendHidden();
    Q_INVOKABLE void showInviteFrame();
    Q_INVOKABLE void showBulletinMgr();
    Q_INVOKABLE QVariantList getBulletinIds();
    Q_INVOKABLE bool isClosedChannel(quint32 ssid);
    Q_INVOKABLE void saveClosedChannelConfig(quint32 ssid, bool visible);
    Q_INVOKABLE void showIconBindingFrame();
    Q_INVOKABLE QString getBulletinContent();
    Q_INVOKABLE bool bulletinEditable();
    // Refused, with a log line only, over 1000 UTF-16 units; the new text comes back
    // through the client's bulletin notice.
    Q_INVOKABLE void setBulletinContent(QString data);

signals:
    void downloadError(INT32 errorCode);
    void setBulletinAdvInfo(QVariantList data);
    void setBulletinLiveShowInfo(QVariantList data);
    void canEditBulletin(bool flag);
    void bulletinContentChanged(QString content);
    void airCardInfoChanged(QString nick, QString sign, qreal currentUid, bool isMeself, int gender,
                            quint32 vipChannelTop, quint32 vipLevel, QVariantMap levelInfo,
                            QVariantMap strPluginExtent);
    void albumUrlChanged(QStringList urls);
    void avatarChanged(int index, QString url);
    void volumeChanged(int level);
    void followStatusChanged(int num, bool isFollow);
    void channelInfoChanged();
    void curSubSidChanged();
    // For pages; never emitted.
    void onBulletinAppChanged();
    void airCardBkgChanged(QString imageUrl, QString clickUrl, QString tip);
    void offlinePointsChanged(int score);
    void currentUserIsOwVip(bool flag);
    void currentUserBindingGroups(bool flag);

public slots:
    // The feeds (lumochannelbulletin_feeds.cpp).
    void onRefreshTimeout();
    void on_httpGetAdvertisementInfoDone(bool bSuccessful);
    void on_httpGetLiveShowInfoDone(bool bSuccessful);
    void on_httpGetAirCardBkgInfoDone(bool bSuccessful);
    // The on-air card (lumochannelbulletin_card.cpp). Each follow slot acts only for the
    // card user, except for the ban message.
    void on_photoUpdated(UID_T uid, QStringList urls);
    void on_logoChanged(QString info);
    void on_followInfoInited(UID_T uid, quint32 number, bool isFollowed);
    void on_numberUpdated(UID_T uid, quint32 number);
    void on_followDataArrived(int resCode, UID_T tuid, quint32 limit);
    void on_unfollowDataArrived(int resCode, UID_T tuid);
    void on_followStateChanged(UID_T tuid, bool isFollow);
    void on_isBindingGroupsArrived(bool empty);

private:
    // ---- The bulletin (lumochannelbulletin.cpp) ----
    bool _wire();
    void _load();
    void _checkEditRight();
    void _emitEditRight();
    // The edit right of the checker's current sub-channel; false without the checker or
    // its channel information.
    bool _editRight();
    void _loadBulletinText();
    void _storeClosedChannels();
    // T of the client's channel or common service, looked up afresh; null without it.
    template <typename T>
    comptr<T> _channelService() {
        return getServiceInterface<T>(comRoot(), lumo::service::kChannelService);
    }
    template <typename T>
    comptr<T> _commonService() {
        return getServiceInterface<T>(comRoot(), lumo::service::kCommonService);
    }
    comptr<ILumoChannelInfomation> _channelInfo();
    comptr<ILumoChannelRulerChecker> _checker();
    QWidget* _frameWindow();
    // The client's notices.
    void onChannelInfoChanged(int kind, IPropBagList* list, IUnk* other);
    void onRightsReady(uintptr_t requester);
    void onUsersInfoChanged(IUserInfoChange* change);
    void onSubSidChanged(uint32_t subSid);
    void onBulletinChanged();

    // ---- The on-air card (lumochannelbulletin_card.cpp) ----
    // The card's part of the wiring; false without the queue, its voice information or
    // the follow feature.
    bool _wireCard(ILumoChannelMaiXuList* maiXu);
    void _refreshCard();
    void _showAirCard(UID_T uid);
    void _sendCardInfo(UID_T uid);
    void _followBanMessage();
    // Sets the follow state and tells the page; the count never goes below 0.
    void _setFollow(qint64 count, bool following);
    comptr<ILumoChannelMaiXuList> _maiXu();
    void onQueueChanged(QList<UID_T> uids);
    void onSpeakerChanged(UID_T uid);
    void onQueueRemoved(QList<UID_T> uids);
    void onQueueCleared();
    void onQueueUserChanged(UID_T uid, quint32 value);
    void onUserInfoReplied(uint32_t result, const std::string& json, const std::string& tag);
    void onSelfVoiceLevel(int kind, int level);
    void onUserVoiceLevel(uint64_t uid, int level);
    void onVipInfoResult(uint64_t uid, bool flag);
    void onOfflinePoints(int score);

    // ---- The feeds (lumochannelbulletin_feeds.cpp) ----
    void _requestAdvertisements();
    void _requestAirCardBackground();

    QTimer* m_refreshTimer;  // a child of this object
    QPointer<KZHttpResponse> m_liveRequest;
    QVector<lumo::bulletin::AdItem> m_advertisements;
    QVector<lumo::bulletin::LiveItem> m_liveShows;
    QString m_bulletinText;
    UID_T m_cardUid = 0;
    QMap<UID_T, QStringList> m_photos;
    int m_followerCount = 0;
    bool m_following = false;
    lumo::bulletin::ClosedChannels m_closedChannels;
    // Names this object to the client: the cookie of its rights checks and the tag of its
    // user-information queries.
    const uint32_t m_identity;
    bool m_logoSignalConnected = false;
};
