// "ChannelBulletin": the on-air card of the user at the head of the microphone queue.
// The card follows the queue, the user's record and the client's user-information,
// voice, follow and VIP services, and tells the page everything as signals.
#include <QMetaMethod>
#include <QSize>
#include <algorithm>
#include <climits>
#include <string>

#include "client/addonservices.h"
#include "client/channelaudio.h"
#include "client/channelfollow.h"
#include "client/channelmessage.h"
#include "client/channelservice.h"
#include "client/maixulist.h"
#include "client/utilityservices.h"
#include "gexfw/bus.h"
#include "gexfw/messagebox.h"
#include "gexfw/textedit.h"
#include "gexfw/widgets.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/messaging/echomessage.h"
#include "roomweb/messaging/lumochannelbulletin.h"

namespace {

// The kind of VIP information asked about the card user; its answer may mark the card.
constexpr int kVipInfoKind = 3;
// The follow answers' code for a user banned from following.
constexpr int kFollowBanned = -6;
// The gender the empty card shows.
constexpr int kNoGender = 2;

}  // namespace

// Looked up afresh on each call, like every channel service here; null without the microphone
// queue.
comptr<ILumoChannelMaiXuList> LumoChannelBulletin::_maiXu() {
    return _channelService<ILumoChannelMaiXuList>();
}

// ---- Wiring ----

bool LumoChannelBulletin::_wireCard(ILumoChannelMaiXuList* maiXu) {
    // Without the queue nothing of the card is connected and the wiring fails.
    if (!maiXu)
        return false;
    sigslotConnect(maiXu->queueAdded(), this, &LumoChannelBulletin::onQueueChanged);
    // A queue that is added to or reset is handled alike: onQueueChanged reads the head again
    // rather than using the list it is given.
    sigslotConnect(maiXu->queueReset(), this, &LumoChannelBulletin::onQueueChanged);
    sigslotConnect(maiXu->speakerChanged(), this, &LumoChannelBulletin::onSpeakerChanged);
    sigslotConnect(maiXu->queueRemoved(), this, &LumoChannelBulletin::onQueueRemoved);
    sigslotConnect(maiXu->queueCleared(), this, &LumoChannelBulletin::onQueueCleared);
    sigslotConnect(maiXu->queueUserChanged(), this, &LumoChannelBulletin::onQueueUserChanged);

    comptr<ILumoOnAirCard> card = _channelService<ILumoOnAirCard>();
    // The photo notice is connected by signature with UniqueConnection, so a repeated wiring adds
    // no second connection. A card without data just gets no photos.
    if (ILumoOnAirCardData* photos = card ? card->cardData() : nullptr)
        photos->connectSignal(SIGNAL(multiPhotoUpdated(UID_T, const QStringList&)), this,
                              SLOT(on_photoUpdated(UID_T, QStringList)), Qt::UniqueConnection);

    comptr<ILumoImQueryUserInfo> query = _commonService<ILumoImQueryUserInfo>();
    if (query)
        sigslotConnect(query->userInfoReplied(), this, &LumoChannelBulletin::onUserInfoReplied);

    // The client raises the own level on one of two notices, as its audio mode says.
    comptr<ILumoChannelVoiceInfo> voice;
    // A queue without voice information fails the wiring, after the queue and reply connections
    // above were already made.
    if (!queryInterface(maiXu, voice))
        return false;
    comptr<ILumoChannelAudio> audio = _channelService<ILumoChannelAudio>();
    // second is true only when the audio service exists and its mode flag is false. Then
    // selfVoiceLevelEx is connected and selfVoiceLevel dropped; otherwise the reverse, which
    // includes the case with no audio service. Disconnecting the other notice first leaves exactly
    // one of them connected even if the mode changed between calls.
    const bool second = audio && !audio->audioModeFlag();
    sigslotDisconnect(second ? voice->selfVoiceLevel() : voice->selfVoiceLevelEx(), this);
    sigslotConnect(second ? voice->selfVoiceLevelEx() : voice->selfVoiceLevel(), this,
                   &LumoChannelBulletin::onSelfVoiceLevel);
    sigslotConnect(voice->userVoiceLevel(), this, &LumoChannelBulletin::onUserVoiceLevel);

    comptr<ILumoChannelFollow> follow = _channelService<ILumoChannelFollow>();
    if (!follow)
        return false;
    // Every follow slot is connected uniquely for the same reason as the photos: initialize may
    // run again.
    const Qt::ConnectionType unique = Qt::UniqueConnection;
    follow->connectSignal(SIGNAL(followInfoInited(UID_T, quint32, bool)), this,
                          SLOT(on_followInfoInited(UID_T, quint32, bool)), unique);
    follow->connectSignal(SIGNAL(numberUpdated(UID_T, quint32)), this,
                          SLOT(on_numberUpdated(UID_T, quint32)), unique);
    follow->connectSignal(SIGNAL(followDataArrived(int, UID_T, quint32)), this,
                          SLOT(on_followDataArrived(int, UID_T, quint32)), unique);
    follow->connectSignal(SIGNAL(unfollowDataArrived(int, UID_T)), this,
                          SLOT(on_unfollowDataArrived(int, UID_T)), unique);
    follow->connectSignal(SIGNAL(followStateChanged(UID_T, bool)), this,
                          SLOT(on_followStateChanged(UID_T, bool)), unique);
    // The bus keeps every connection it is given.
    if (!m_logoSignalConnected)
        m_logoSignalConnected =
            gexBus()->connectSignal(QStringLiteral("ImService"),
                                    QStringLiteral("imInformationChanged"), this, "on_logoChanged");

    // The VIP service is needed last; without it the wiring fails, although the follow and bus
    // connections above remain.
    comptr<ILumoVipMisc> vip = _commonService<ILumoVipMisc>();
    if (!vip)
        return false;
    sigslotConnect(vip->offlinePointsChanged(), this, &LumoChannelBulletin::onOfflinePoints);
    return true;
}

// ---- The card ----

void LumoChannelBulletin::_refreshCard() {
    // The head speaker is shown first, because the photo query and the follow query in _load both
    // use the m_cardUid that _showAirCard sets.
    comptr<ILumoChannelMaiXuList> maiXu = _maiXu();
    _showAirCard(maiXu ? maiXu->getCurrentSpeaker() : 0);
    comptr<ILumoOnAirCard> card = _channelService<ILumoOnAirCard>();
    if (ILumoOnAirCardData* photos = card ? card->cardData() : nullptr)
        photos->queryPhotos(m_cardUid, 0);
    _requestAirCardBackground();
}

void LumoChannelBulletin::_showAirCard(UID_T uid) {
    // m_cardUid is set before any query below, so the answers those queries bring back already
    // match the new card. The volume is reset on every change of card.
    m_cardUid = uid;
    emit volumeChanged(0);
    // An empty card sends blank text with gender 2, no photos and both flags false, and queries
    // nothing.
    if (uid == 0) {
        emit airCardInfoChanged(QString(), QString(), 0.0, false, kNoGender, 0, 0, QVariantMap(),
                                QVariantMap());
        emit albumUrlChanged(QStringList());
        emit currentUserIsOwVip(false);
        emit currentUserBindingGroups(false);
        return;
    }
    comptr<ILumoChannelFollow> follow = _channelService<ILumoChannelFollow>();
    if (follow)
        follow->queryFollowInfo(uid);
    _sendCardInfo(uid);
    comptr<ILumoImQueryUserInfo> query = _commonService<ILumoImQueryUserInfo>();
    if (query)
        query->queryUsersInfo({uid}, false, {"logo_index", "hd_logo_100", "id"},
                              std::to_string(m_identity));
    // Connected anew for each card: only the answer about this user counts.
    comptr<ILumoVipMisc> vip = _commonService<ILumoVipMisc>();
    if (vip) {
        // Disconnecting before connecting leaves exactly one connection however many cards are
        // shown.
        sigslotDisconnect(vip->vipInfoResult(), this);
        sigslotConnect(vip->vipInfoResult(), this, &LumoChannelBulletin::onVipInfoResult);
    }
    QWidget* frame = _frameWindow();
    auto* widget =
        frame ? frame->findChild<GexWidget*>(QStringLiteral("onAirCardWidget")) : nullptr;
    if (!widget)
        return;
    // The answer to the binding call below comes back through isBindingGroupsEmpty;
    // UniqueConnection keeps repeated cards from doubling it.
    connect(widget, SIGNAL(isBindingGroupsEmpty(bool)), this, SLOT(on_isBindingGroupsArrived(bool)),
            Qt::UniqueConnection);
    const QMetaObject* meta = widget->metaObject();
    // Scans the widget's methods for the slot by exact signature and invokes only the first match;
    // a widget without it gets no call.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Slot &&
            method.methodSignature() == "GetCurrentSpeakerBinding()") {
            method.invoke(widget);
            break;
        }
    }
}

// The text part needs the user's record and the VIP service.
void LumoChannelBulletin::_sendCardInfo(UID_T uid) {
    comptr<ILumoChannelUserList> users = channelUserList();
    comptr<IPropBagWrapper> bag = users ? users->getUserInfo(uid) : nullptr;
    comptr<ILumoVipMisc> vip = _commonService<ILumoVipMisc>();
    // Without the user's record or the VIP service, neither the text nor the album is sent for
    // this card.
    if (!bag || !vip)
        return;
    const PropBagReader user(bag.get());
    const int gender = user.getByte(nameid::btSex);
    const quint32 vipChannelTop = user.getUInt32(nameid::dwVipChannelTop);
    const quint32 vipLevel = user.getByte(nameid::btVipLevel);
    const uint32_t points = user.getUInt32(nameid::dwUinfoJifen);
    const bool isVip = user.getBool(nameid::bIsVip);
    // The VIP answer arrives later at onVipInfoResult; kind 3 is the only kind asked.
    vip->queryVipInfo(uid, kVipInfoKind);
    const QVariantMap level = lumo::bulletin::levelInfo(points, user.userLevel(), isVip);
    const QString nick = displayNickname(user.nickname(), QObject::tr("Lumo_User"));
    const QString sign = QString::fromWCharArray(user.signature());
    // The uid is passed as a qreal for the page, and the own-user flag compares it with
    // currentMyUid.
    emit airCardInfoChanged(nick, sign, qreal(uid), uid == currentMyUid(), gender, vipChannelTop,
                            vipLevel, level, userPluginExtentMap(bag.get()));
    // Photos come from the cache; a user without cached photos gets an empty list until
    // on_photoUpdated fills it.
    emit albumUrlChanged(m_photos.value(uid));
}

// ---- The queue ----

void LumoChannelBulletin::onQueueChanged(QList<UID_T>) {
    lumo::guarded("LumoChannelBulletin::onQueueChanged", [&] {
        comptr<ILumoChannelMaiXuList> maiXu = _maiXu();
        // The list passed in is ignored: only a new head reshows the card, so unrelated queue
        // changes send no new queries.
        const UID_T head = maiXu ? maiXu->getCurrentSpeaker() : 0;
        if (head != m_cardUid)
            _showAirCard(head);
    });
}

void LumoChannelBulletin::onSpeakerChanged(UID_T uid) {
    lumo::guarded("LumoChannelBulletin::onSpeakerChanged", [&] {
        if (uid != m_cardUid)
            _showAirCard(uid);
    });
}

void LumoChannelBulletin::onQueueRemoved(QList<UID_T> uids) {
    lumo::guarded("LumoChannelBulletin::onQueueRemoved", [&] {
        // Each leaving user's photos are dropped; if the card user is among them the card becomes
        // empty.
        for (UID_T uid : uids) {
            m_photos.remove(uid);
            if (uid == m_cardUid)
                _showAirCard(0);
        }
    });
}

void LumoChannelBulletin::onQueueCleared() {
    lumo::guarded("LumoChannelBulletin::onQueueCleared", [&] {
        m_photos.clear();
        _showAirCard(0);
    });
}

void LumoChannelBulletin::onQueueUserChanged(UID_T uid, quint32) {
    lumo::guarded("LumoChannelBulletin::onQueueUserChanged", [&] {
        // A change to the card user's queue entry rebuilds the whole card, with new follow,
        // user-information and VIP queries.
        if (uid == m_cardUid)
            _showAirCard(uid);
    });
}

// ---- Photos, avatar, voice and VIP ----

// Photos are kept for the card user and the users in the queue only, whose leaving
// drops them.
void LumoChannelBulletin::on_photoUpdated(UID_T uid, QStringList urls) {
    lumo::guarded("LumoChannelBulletin::on_photoUpdated", [&] {
        // An empty list is ignored, so photos already cached are kept.
        if (urls.isEmpty())
            return;
        // Photos of a user who is neither on the card nor in the queue are not cached, since
        // nothing would remove them later.
        if (uid != m_cardUid) {
            comptr<ILumoChannelMaiXuList> maiXu = _maiXu();
            if (!maiXu || !maiXu->getMaiXuList().contains(uid))
                return;
        }
        m_photos.insert(uid, urls);
        if (uid == m_cardUid)
            emit albumUrlChanged(m_photos.value(m_cardUid));
    });
}

void LumoChannelBulletin::onUserInfoReplied(uint32_t result, const std::string& json,
                                            const std::string& tag) {
    lumo::guarded("LumoChannelBulletin::onUserInfoReplied", [&] {
        quint32 requester = 0;
        // A failed reply, a tag that is not a decimal number, or another requester's tag is
        // ignored; the logo must then also be the card user's.
        if (result != 0 || !lumo::parseDecimal(QString::fromStdString(tag), requester) ||
            requester != m_identity)
            return;
        lumo::bulletin::UserLogo logo;
        if (lumo::bulletin::readUserLogo(json, logo) && logo.id == m_cardUid)
            emit avatarChanged(logo.logoIndex, logo.hdLogo);
    });
}

void LumoChannelBulletin::on_logoChanged(QString) {
    lumo::guarded("LumoChannelBulletin::on_logoChanged", [&] {
        // The notice's argument is unused; the own logo is read afresh and sent only while the own
        // user is on the card.
        const int index = getMyImLogoIndex();
        const QString url = getMyImLogoUrlOfSize100();
        if (currentMyUid() == m_cardUid)
            emit avatarChanged(index, url);
    });
}

void LumoChannelBulletin::onSelfVoiceLevel(int kind, int level) {
    lumo::guarded("LumoChannelBulletin::onSelfVoiceLevel", [&] {
        // Only notices of kind 1 move the volume.
        if (kind == 1 && currentMyUid() == m_cardUid)
            emit volumeChanged(level);
    });
}

void LumoChannelBulletin::onUserVoiceLevel(uint64_t uid, int level) {
    if (uid == m_cardUid)
        emit volumeChanged(level);
}

void LumoChannelBulletin::onVipInfoResult(uint64_t uid, bool flag) {
    // Only a true answer is sent; false reaches the page only when an empty card is shown.
    if (uid == m_cardUid && flag)
        emit currentUserIsOwVip(true);
}

void LumoChannelBulletin::onOfflinePoints(int score) {
    emit offlinePointsChanged(score);
}

void LumoChannelBulletin::on_isBindingGroupsArrived(bool empty) {
    // The widget reports emptiness, and the page is told the opposite: whether the user has
    // groups.
    emit currentUserBindingGroups(!empty);
}

// ---- Following ----

void LumoChannelBulletin::_setFollow(qint64 count, bool following) {
    // Clamped to the int range: a count of -1 becomes 0, and a number above INT_MAX becomes
    // INT_MAX.
    m_followerCount = int(std::clamp<qint64>(count, 0, INT_MAX));
    m_following = following;
    emit followStatusChanged(m_followerCount, m_following);
}

void LumoChannelBulletin::on_followInfoInited(UID_T uid, quint32 number, bool isFollowed) {
    if (uid == m_cardUid)
        _setFollow(number, isFollowed);
}

void LumoChannelBulletin::on_numberUpdated(UID_T uid, quint32 number) {
    if (uid == m_cardUid)
        _setFollow(number, m_following);
}

// The client may tell one follow both here and by its follow answer: only a change of
// the state moves the count.
void LumoChannelBulletin::on_followStateChanged(UID_T tuid, bool isFollow) {
    if (tuid != m_cardUid)
        return;
    // With 10 followers and not following, a true notice gives 11. A second true notice, or one
    // after on_followDataArrived already counted the follow, leaves 11.
    qint64 count = m_followerCount;
    if (isFollow != m_following)
        count += isFollow ? 1 : -1;
    _setFollow(count, isFollow);
}

void LumoChannelBulletin::on_followDataArrived(int resCode, UID_T tuid, quint32) {
    lumo::guarded("LumoChannelBulletin::on_followDataArrived", [&] {
        // The ban message is shown whatever the target user; a success moves the count only for
        // the card user.
        if (resCode == kFollowBanned)
            _followBanMessage();
        else if (resCode == 0 && tuid == m_cardUid)
            _setFollow(qint64(m_followerCount) + 1, true);
    });
}

void LumoChannelBulletin::on_unfollowDataArrived(int resCode, UID_T tuid) {
    lumo::guarded("LumoChannelBulletin::on_unfollowDataArrived", [&] {
        if (resCode == kFollowBanned)
            _followBanMessage();
        else if (resCode == 0 && tuid == m_cardUid)
            _setFollow(qint64(m_followerCount) - 1, false);
    });
}

// Shown without waiting: nothing depends on the answer.
void LumoChannelBulletin::_followBanMessage() {
    // The box has no parent and is shown without blocking. If it cannot be made nothing is shown;
    // the rule link is added only when its text field is found.
    GexMessageBox* box = GexMessageBox::createMessageBoxDialog(
        nullptr, QObject::tr("Notice: "),
        QObject::tr("Failed! You are baned cause reaching 4 times B4, and stop follow for 1 week."),
        QObject::tr("OK"), QString(), QString(), QSize(320, 165));
    if (!box)
        return;
    if (auto* content = box->findChild<GexTextEdit*>(QStringLiteral("textContent")))
        content->insertHtml(
            QStringLiteral(
                "<a style=\"TEXT-DECORATION:underline; color:#0000FF\" href=\"%1\">%2</a>")
                .arg(QStringLiteral(ROOMWEB_FOLLOW_RULE_PAGE),
                     QObject::tr("Please click here to see more description about rule")));
    GexMessageBox::showAsynMessageDialog(box, nullptr);
}

void LumoChannelBulletin::requestFollow() {
    lumo::guarded("LumoChannelBulletin::requestFollow", [&] {
        // Without a card nothing happens. On the own card, an echo line is added to the chat
        // instead of a request.
        if (m_cardUid == 0)
            return;
        if (m_cardUid == currentMyUid()) {
            comptr<ILumoChannelMessageList> list = _channelService<ILumoChannelMessageList>();
            appendEchoMessage(list.get(), QString::fromUtf8("只能关注他人！"));
            return;
        }
        comptr<ILumoChannelFollow> follow = _channelService<ILumoChannelFollow>();
        if (follow)
            follow->setFollowing(m_cardUid, !m_following);
    });
}

void LumoChannelBulletin::showAirCardAlbumFrame() {
    lumo::guarded("LumoChannelBulletin::showAirCardAlbumFrame", [&] {
        comptr<ILumoOnAirCard> card = _channelService<ILumoOnAirCard>();
        // The album frame is opened over the channel frame, or with a null parent when there is no
        // frame.
        if (card)
            card->showAlbumFrame(_frameWindow());
    });
}
