/*
 * Gives web pages the facts of the own user and of the channel's members, and acts on members.
 * Uids come from pages as numbers and are converted with uidFromPage. Member facts come from
 * records in the channel service's user list, which initialize looks up and which leaving the
 * channel drops, so later reads fall back to defaults. Actions open a user's card or chat, mute a
 * speaker or set a speaker's volume. User information is asked of the IM service with this
 * object's request key. Only answers that carry the key back are sent on to pages, and the user
 * list's load and change signals are forwarded as page signals.
 */
#include "roomweb/channel/lumochanneluser.h"

#include <vector>

#include "client/commonservice.h"
#include "client/utilityservices.h"
#include "kzbase/nameid.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/channel/channelfunctions.h"
#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/core/processcounter.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

const char* const kTag = "ChannelUser";

// The gender of a member the client knows nothing of.
constexpr int kUnknownGender = 2;
// A member without a record is heard at full volume.
constexpr quint32 kFullVolume = 100;
// Roles above this one see every member's card.
constexpr uint32_t kCardForAnyoneRole = 100;
// The card's style for a member of the channel.
const char kChannelCardStyle[] = "0x10000073";

// The key under which pages find a fact of the record: its name in the client's table.
QString nameOf(const NAME_ID& id) {
    // A name the table does not know becomes an empty key instead of a null read.
    const wchar_t* name = query_name(id);
    return QString::fromWCharArray(name ? name : L"");
}

}  // namespace

// The key comes from the process counter, so answers on the shared reply signal can be told apart
// per object.
LumoChannelUser::LumoChannelUser(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelUser", Reach::DynamicProperty),
      m_requestKey(lumo::nextCounterValue()) {}

// The has_slots base ends the client's connections.
LumoChannelUser::~LumoChannelUser() = default;

void LumoChannelUser::on_channelLeft(int, quint32, quint32) {
    // Only initialize sets the list again; until then every record lookup finds nothing.
    m_userList = nullptr;
}

bool LumoChannelUser::initialize() {
    // Without a component root nothing is connected, yet initialization still reports success.
    if (!comRoot())
        return true;
    lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelBeenLeft", this,
                              "on_channelLeft");
    m_userList =
        getServiceInterface<ILumoChannelUserList>(comRoot(), lumo::service::kChannelService);
    if (m_userList) {
        sigslotConnect(m_userList->allUsersLoaded(), this, &LumoChannelUser::_on_allUsersLoaded);
        sigslotConnect(m_userList->selfInfoCompleted(), this,
                       &LumoChannelUser::_on_selfInfoCompleted);
        sigslotConnect(m_userList->usersInfoChanged(), this,
                       &LumoChannelUser::_on_usersInfoChanged);
    }
    comptr<ILumoImQueryUserInfo> query =
        getServiceInterface<ILumoImQueryUserInfo>(comRoot(), lumo::service::kCommonService);
    if (query)
        sigslotConnect(query->userInfoReplied(), this, &LumoChannelUser::_on_usersInfoReplied);
    return true;
}

// ---- The own user ----

qreal LumoChannelUser::getMyUid() {
    // 0 when no authentication service is found; pages take uids as numbers, hence qreal.
    comptr<ILumoAuthentication> auth =
        getServiceInterface<ILumoAuthentication>(comRoot(), lumo::service::kCommonService);
    return auth ? qreal(auth->myUid()) : 0;
}

qreal LumoChannelUser::getMyImid() {
    return qreal(getMyImId());
}

uint LumoChannelUser::getMyRole() {
    return getUserRole(getMyUid());
}

uint LumoChannelUser::getSid() {
    return currentSid();
}

uint LumoChannelUser::getSubSid(qreal uid) {
    comptr<ILumoChannelUserList> list =
        getComService<ILumoChannelUserList>(lumo::service::kChannelService);
    return list ? list->getUserSubSid(lumo::uidFromPage(uid), 1) : 0;
}

uint LumoChannelUser::getCurSubSid() {
    return currentSubSid();
}

uint LumoChannelUser::getASid() {
    return currentASid();
}

QString LumoChannelUser::getMyNick() {
    // The nickname is read from the own member record in the channel list, while the photo below
    // comes from the common service's record.
    comptr<IPropBagWrapper> bag = _userBag(lumo::uidFromPage(getMyUid()));
    return bag ? QString::fromWCharArray(PropBagReader(bag.get()).nickname()) : QString();
}

QString LumoChannelUser::getMyPhoto() {
    comptr<IPropBagWrapper> mine = getComService<IPropBagWrapper>(lumo::service::kCommonService);
    const wchar_t* url = mine ? mine->getTextByKey(L"customHeadPhotoURL") : nullptr;
    return url ? QString::fromWCharArray(url) : QString();
}

int LumoChannelUser::getLoginType() {
    comptr<ILumoAuthentication> auth =
        getServiceInterface<ILumoAuthentication>(comRoot(), lumo::service::kCommonService);
    return auth ? auth->loginType() : 0;
}

// ---- Members ----

comptr<IPropBagWrapper> LumoChannelUser::_userBag(uint64_t uid) const {
    return m_userList ? m_userList->getUserInfo(uid) : comptr<IPropBagWrapper>();
}

QString LumoChannelUser::getUserNick(qreal uid) {
    comptr<IPropBagWrapper> bag = _userBag(lumo::uidFromPage(uid));
    if (!bag)
        return QString();
    // The translated default name is handed to displayNickname together with the record's
    // nickname.
    return displayNickname(PropBagReader(bag.get()).nickname(), tr("Lumo_User"));
}

int LumoChannelUser::getUserGender(qreal uid) {
    comptr<IPropBagWrapper> bag = _userBag(lumo::uidFromPage(uid));
    // With no record the gender is kUnknownGender, 2.
    return bag ? PropBagReader(bag.get()).getByte(nameid::btSex) : kUnknownGender;
}

bool LumoChannelUser::getUserIsBindPhone(qreal uid) {
    return PropBagReader(_userBag(lumo::uidFromPage(uid)).get()).getBool(nameid::bIsBindMobile);
}

LumoID_T LumoChannelUser::getUserLumoId(qreal uid) {
    return PropBagReader(_userBag(lumo::uidFromPage(uid)).get()).getUInt64(nameid::dwLumoId);
}

quint32 LumoChannelUser::getUserSpeakVolume(qreal uid) {
    comptr<IPropBagWrapper> bag = _userBag(lumo::uidFromPage(uid));
    // With no record the member is reported at volume 100.
    return bag ? userSpeakerVolume(bag) : kFullVolume;
}

bool LumoChannelUser::getUserIgnoreVoice(qreal uid) {
    return PropBagReader(_userBag(lumo::uidFromPage(uid)).get()).getBool(nameid::bIsIgnoreVoice);
}

quint32 LumoChannelUser::getUserRole(qreal uid) {
    return PropBagReader(_userBag(lumo::uidFromPage(uid)).get()).getUInt32(nameid::dwRole);
}

quint32 LumoChannelUser::getVipLevel(qreal uid) {
    return PropBagReader(_userBag(lumo::uidFromPage(uid)).get()).getByte(nameid::btVipLevel);
}

QVariantMap LumoChannelUser::getUserInfo(qreal uid) {
    uint64_t user = lumo::uidFromPage(uid);
    // A uid of 0 stands for the own user, so getUserInfo(0) reads the own record.
    if (user == 0)
        user = lumo::uidFromPage(getMyUid());
    comptr<IPropBagWrapper> bag = _userBag(user);
    if (!bag)
        return QVariantMap();
    // The record becomes a channel-tree row first, and that row's converter produces the page map.
    const std::unique_ptr<LumoChannelTreeViewUserInfo> row = buildTreeViewUserInfo(bag.get());
    return LumoChannelTreeViewUserInfo::VariantConvertor::toVariantMap(*row);
}

QVariantMap LumoChannelUser::getUserVipInfo(qreal uid) {
    uint64_t user = lumo::uidFromPage(uid);
    if (user == 0)
        user = lumo::uidFromPage(getMyUid());
    QVariantMap info;
    // dwUid is always present, so an unknown member answers with only {dwUid}.
    info.insert(QStringLiteral("dwUid"), qreal(user));
    comptr<IPropBagWrapper> bag = _userBag(user);
    if (!bag)
        return info;
    PropBagReader vip(bag.get());
    // bIsVip is written whenever a record exists; the facts below only when the record holds them.
    info.insert(nameOf(nameid::bIsVip), vip.getBool(nameid::bIsVip));
    // The other facts only where the record holds them, each read as its type.
    enum class Type { Bool, Byte, UInt32 };
    const std::pair<NAME_ID, Type> facts[] = {
        {nameid::btVipLevel, Type::Byte},
        {nameid::dwBrilliantVipGrade, Type::UInt32},
        {nameid::bVipFace, Type::Bool},
        {nameid::dwVipChannelTop, Type::UInt32},
        {nameid::bVipChannelPurpleName, Type::Bool},
        {nameid::bVipChannelRedName, Type::Bool},
    };
    for (const auto& [id, type] : facts) {
        if (!vip.has(id))
            continue;
        // Bytes and 32-bit values go out as uint, so a VIP level byte of 3 reaches the page as the
        // number 3.
        const QVariant value = type == Type::Bool   ? QVariant(vip.getBool(id))
                               : type == Type::Byte ? QVariant(uint(vip.getByte(id)))
                                                    : QVariant(uint(vip.getUInt32(id)));
        info.insert(nameOf(id), value);
    }
    return info;
}

bool LumoChannelUser::showUserInfo(quint32 sid, qreal uid) {
    const uint64_t user = lumo::uidFromPage(uid);
    // An empty line is logged under "CommonSlot" before the call's own line.
    LUMO_LOG("CommonSlot", 1) << "";
    LUMO_LOG(kTag, 1) << "showUserInfo sid = " << sid << " ,uid = " << user;
    // The cases are tried in order: anonymous user, the own user, a buddy (who gets a chat window
    // instead of a card), then the channel's rules.
    if (isAnonymousUser(user)) {
        _showAnonymousUserInfo(user, 0, QString::fromLatin1(kChannelCardStyle));
        return true;
    }
    if (user == currentMyUid()) {
        showUserInfoFrame(user, 0, QString(), QString());
        return true;
    }
    if (isBuddy(user)) {
        openChatWnd(user, 0, true, QString());
        return true;
    }
    comptr<ILumoChannelRulerChecker> ruler =
        getComService<ILumoChannelRulerChecker>(lumo::service::kChannelService);
    comptr<ILumoChannelUserList> list;
    // The user list is queried from the rule checker's object; if either is missing, no card is
    // shown.
    if (!queryInterface(ruler, list))
        return false;
    comptr<IPropBagWrapper> target = list->getUserInfo(user);
    comptr<IPropBagWrapper> mine = list->getUserInfo(currentMyUid());
    if (!target || !mine)
        return false;
    // Sid 0 means the target record's dwPid is used as the channel.
    const uint32_t channel = sid != 0 ? sid : PropBagReader(target.get()).getUInt32(nameid::dwPid);
    // Either role above 100 skips the channel's limit; roles 50 and 150 still show the card.
    const bool seesAnyCard =
        PropBagReader(target.get()).getUInt32(nameid::dwRole) > kCardForAnyoneRole ||
        PropBagReader(mine.get()).getUInt32(nameid::dwRole) > kCardForAnyoneRole;
    // The channel may keep its members from seeing strangers' cards.
    if (!seesAnyCard && ruler->isLimitSeeAndAddFriend(channel, currentSid()))
        return false;
    showUserInfoFrame(user, 0, QString::fromLatin1(kChannelCardStyle), QString());
    return true;
}

void LumoChannelUser::_showAnonymousUserInfo(uint64_t uid, uint a, const QString& text) {
    comptr<ILumoChannelUserList> list =
        getComService<ILumoChannelUserList>(lumo::service::kChannelService);
    comptr<IPropBagWrapper> bag = list ? list->getUserInfo(uid) : comptr<IPropBagWrapper>();
    PropBagReader user(bag.get());
    // Nothing is shown unless a record exists and marks its uid as anonymous.
    if (!bag || !user.isAnonymousUid())
        return;
    QString nick = QString::fromWCharArray(user.nickname());
    if (nick.isEmpty())
        nick = QStringLiteral(u"Lumo - 游客");
    QString signature = QString::fromWCharArray(user.signature());
    if (signature.isEmpty())
        signature = QStringLiteral("Enjoy Lumo!");
    // The card receives, in this order: true, the Lumo id as decimal text, the nickname, the
    // signature, the user level and the points.
    const QVariantList info{true,
                            QString::number(user.getUInt64(nameid::dwLumoId)),
                            nick,
                            signature,
                            uint(user.userLevel()),
                            uint(user.getUInt32(nameid::dwUinfoJifen))};
    showUserInfoFrameWithInitInfo(uid, a, info, text);
}

void LumoChannelUser::muteSpeaker(qreal uid) {
    // This toggles, so a second call restores the voice.
    toggleUserVoiceIgnore(lumo::uidFromPage(uid));
}

void LumoChannelUser::speakerValue(qreal uid, quint32 volume) {
    const uint64_t user = lumo::uidFromPage(uid);
    LUMO_LOG(kTag, 1) << "speakerValue uid=" << user << " ,volume = " << volume;
    setUserSpeakerVolume(user, volume);
}

// ---- The IM service's user information ----

void LumoChannelUser::asynQueryUsersInfos(QVariantList uids, bool, QStringList props) {
    // The second argument is not used; the query always passes false.
    if (!comRoot())
        return;
    comptr<ILumoImQueryUserInfo> query =
        getServiceInterface<ILumoImQueryUserInfo>(comRoot(), lumo::service::kCommonService);
    if (!query)
        return;
    std::vector<uint64_t> users;
    users.reserve(size_t(uids.size()));
    for (const QVariant& uid : uids)
        users.push_back(lumo::uidFromPage(uid));
    std::vector<std::string> names;
    names.reserve(size_t(props.size()));
    for (const QString& prop : props)
        names.push_back(lumo::toClientText(prop));
    // The key goes out as decimal text and comes back as the context; key 7 is sent as "7".
    query->queryUsersInfo(users, false, names, std::to_string(m_requestKey));
}

// Answers for other askers come on the same signal and are left to them.
void LumoChannelUser::_on_usersInfoReplied(uint32_t result, const std::string& text,
                                           const std::string& context) {
    lumo::guarded("LumoChannelUser::_on_usersInfoReplied", [&] {
        quint32 key = 0;
        // A non-zero result, a context that is not decimal, or another object's key is dropped
        // without a signal.
        if (result != 0 || !lumo::parseDecimal(QString::fromStdString(context), key) ||
            key != m_requestKey)
            return;
        // Bytes that are not UTF-8 become replacement characters.
        emit usersInfosResponse(QString::fromUtf8(text.data(), int(text.size())));
    });
}

// ---- The user list's signals ----

void LumoChannelUser::_on_allUsersLoaded() {
    lumo::guarded("LumoChannelUser::_on_allUsersLoaded", [&] { emit allUsersLoaded(); });
}

void LumoChannelUser::_on_selfInfoCompleted() {
    lumo::guarded("LumoChannelUser::_on_selfInfoCompleted", [&] { emit selfInfoCompleted(); });
}

void LumoChannelUser::_on_usersInfoChanged(IUserInfoChange* change) {
    lumo::guarded("LumoChannelUser::_on_usersInfoChanged", [&] {
        // Changes without a record are ignored.
        if (!change || !change->hasRecord())
            return;
        // The record itself is not needed: pages ask again.
        comptr<IPropBagWrapper> record = change->record();
        // The signal goes out for any change that carries a record; the changed uid is not
        // compared with the own uid.
        emit myInfoChanged();
    });
}
