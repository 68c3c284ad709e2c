/*
 * Turns settings sent by a page into a settings bag for a channel or sub-channel and hands the bag
 * to the client's channel manager. It also sends the channel slogan to a web service and changes
 * the user's nick. applySetting maps page values to text through the key tables; for a channel it
 * then starts the slogan flow. That flow asks the login service over the bus for a ticket tagged
 * with this object's cookie. On the matching reply it signs a JSON body with a digest keyed by a
 * configured key and requests the slogan address. The constructor also downloads the guild game
 * list that getGuildMainGame reads.
 */
#include "roomweb/channel/lumochannelsetting.h"

#include <QVariant>

#include "client/channelservice.h"
#include "client/propbag.h"
#include "client/utilityservices.h"
#include "gexfw/bus.h"
#include "gexfw/http.h"
#include "kzutility/json.h"
#include "kzutility/kzbasefunc.h"
#include "kzutility/text.h"
#include "roomweb/channel/channelwebhosts.h"
#include "roomweb/channel/lumochannelinformation.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/processcounter.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/comservice.h"

namespace {

const char* const kTag = "channelSetting";

// The application id under which the slogan service accepts login tickets.
constexpr int kTicketAppId = 8795;
// The page's way of saying that a sub-channel's password stays as it is.
const char kKeepPassword[] = "zt##mm!!pk";
// The key of the slogan service's signature: a setting of the deployment, delivered by
// the client's configuration centre.
const char kSloganSignKeySetting[] = "channelSloganSignKey";
// The digest call returns how many bytes it wrote, and only those bytes are hex-encoded into sign.
constexpr size_t kDigestBuffer = 1024;

// How a page value is turned into the text the settings bag stores.
enum class Kind { Text, Number, Flag };
// A setting a page may send, by name, with its conversion; names absent from the chosen table are
// ignored.
struct Key {
    const char* name;
    Kind kind;
};

// clang-format off
const Key kChannelKeys[] = {
    {"name", Kind::Text}, {"guildMainGame", Kind::Text}, {"sessionCardPrefix", Kind::Text},
    {"sessionCardSuffix", Kind::Text}, {"sayJieDai", Kind::Text}, {"templateId", Kind::Text},
    {"guildType", Kind::Number}, {"maixuTime", Kind::Number}, {"area", Kind::Number},
    {"textLimitText", Kind::Number}, {"broadcastLimitValue", Kind::Number},
    {"guestPrivateChatWaitTime", Kind::Number}, {"guestMaxTextLen", Kind::Number},
    {"guestWaitTime", Kind::Number},
    {"isLimitText", Kind::Flag}, {"isLimitTextOnlyForGuest", Kind::Flag},
    {"canSendUrlText", Kind::Flag}, {"canMemberSendUrlText", Kind::Flag},
    {"isRoleChangeNotice", Kind::Flag}, {"isShowBroadcast", Kind::Flag},
    {"hideLiveRecommendVisible", Kind::Flag}, {"bMgrRejectGuestPrivateChat", Kind::Flag},
    {"hideShare", Kind::Flag}, {"isGuestLimitEnabled", Kind::Flag},
    {"canGuestJoinMaixu", Kind::Flag}, {"canGuestVoiceChat", Kind::Flag},
    {"canPrivateChat", Kind::Flag}, {"isLimitSeeNAddFriends", Kind::Flag},
    {"canGuestAccessTop", Kind::Flag}, {"isLimit", Kind::Flag},
};
// Only this table accepts password, memberCountLimit and isLimitGuestJoin. Fields such as
// guildType, area or hideShare are accepted only for a top channel.
const Key kSubChannelKeys[] = {
    {"name", Kind::Text}, {"password", Kind::Text}, {"templateId", Kind::Text},
    {"maixuTime", Kind::Number}, {"memberCountLimit", Kind::Number},
    {"textLimitText", Kind::Number}, {"guestPrivateChatWaitTime", Kind::Number},
    {"guestMaxTextLen", Kind::Number}, {"guestWaitTime", Kind::Number},
    {"isLimitText", Kind::Flag}, {"isLimitTextOnlyForGuest", Kind::Flag},
    {"canSendUrlText", Kind::Flag}, {"canMemberSendUrlText", Kind::Flag},
    {"isGuestLimitEnabled", Kind::Flag}, {"canGuestJoinMaixu", Kind::Flag},
    {"canGuestVoiceChat", Kind::Flag}, {"isLimitGuestJoin", Kind::Flag},
    {"isLimitSeeNAddFriends", Kind::Flag},
};
// clang-format on

template <size_t N>
const Key* findKey(const Key (&keys)[N], const QString& name) {
    // Exact, case-sensitive name match; returns the first matching entry, or null.
    for (const Key& key : keys)
        if (name == QLatin1String(key.name))
            return &key;
    return nullptr;
}

// Text passes through unchanged, Number becomes decimal text via toUInt (0 for a value that does
// not convert), and Flag becomes "true" or "false".
QString valueText(Kind kind, const QVariant& value) {
    switch (kind) {
        case Kind::Text:
            return value.toString();
        case Kind::Number:
            return QString::number(value.toUInt());
        case Kind::Flag:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString();
}

// The wide-string temporaries live until the end of the full expression, so both pointers stay
// valid during the call.
void setText(IPropBagWriter* bag, const QString& key, const QString& value) {
    bag->setText(key.toStdWString().c_str(), value.toStdWString().c_str());
}

// The process's component root, the one the app holds; null without a client.
comptr<IKZComRoot> appComRoot() {
    return com_service::getComRoot();
}

// A new bag of the settings-bag component; null without it.
comptr<IPropBagWriter> newSettingsBag(IKZComRoot* root) {
    // Any failed step (no root, a failed query, or no setter interface) leaves the returned bag
    // null.
    comptr<IPropBagWriter> bag;
    IUnk* raw = nullptr;
    if (!root || root->queryService(lumo::service::kPropBagSet, 0, &raw) != 0 || !raw)
        return bag;
    comptr<IUnk> component;
    // The raw pointer from queryService is attached to a comptr rather than copied into it.
    component.attach(raw);
    comptr<IPropBagSetWrapper> setter;
    if (queryInterface(component, setter))
        setter->newBag(bag);
    return bag;
}

// Calls the named method on MainframeService's ILogin interface through the bus and returns
// whatever the bus returns.
QVariant loginBusCall(const char* method, const QVariantList& args) {
    return gexBus()->directCall(QStringLiteral("MainframeService"), QStringLiteral("ILogin"),
                                QString::fromLatin1(method), args);
}

}  // namespace

// The cookie comes from a process-wide counter; on_getZABTicket drops replies carrying any other
// cookie. The guild game download starts here, so getGuildMainGame returns empty lists until it
// completes.
LumoChannelSetting::LumoChannelSetting(QObject* channel)
    : LumoChannelObject(channel, nullptr, "channelSetting", Reach::DynamicProperty),
      m_cookie(lumo::nextCounterValue()) {
    gexBus()->connectSignal(QStringLiteral("MainframeService"), QStringLiteral("queryTicket"), this,
                            "on_getZABTicket");
    KZHttpManager::getNocachedResponse(lumo::channelWebOrigin(lumo::ChannelWebService::Channel) +
                                           QStringLiteral("/gamenamelistv2_channel_%1").arg(156),
                                       QStringLiteral("channel"), this,
                                       SLOT(on_downloadGuildMainGameTypeDone(bool)));
}

// ---- Settings ----

bool LumoChannelSetting::applySetting(QVariantMap data) {
    lumo::guarded("LumoChannelSetting::applySetting", [&] {
        const uint32_t sid = data.value(QStringLiteral("sid")).toUInt();
        const uint32_t subSid = data.value(QStringLiteral("subsid")).toUInt();
        // A channel change has a sid and no subsid key; anything else is a sub-channel change and
        // needs a non-zero subsid. Example: {sid: 10} targets channel 10, {sid: 10, subsid: 0}
        // does nothing, and {subsid: 22} targets sub-channel 22.
        const bool channel = sid != 0 && !data.contains(QStringLiteral("subsid"));
        if (!channel && subSid == 0)
            return;
        comptr<IKZComRoot> root = appComRoot();
        comptr<IPropBagWriter> bag = newSettingsBag(root.get());
        comptr<ILumoChannelManager> manager =
            getServiceInterface<ILumoChannelManager>(root, lumo::service::kChannelService);
        // Settings are applied only when both the bag and the manager exist. The slogan is still
        // handled for a channel without them, and the method returns true in every case.
        if (bag && manager) {
            for (auto it = data.cbegin(); it != data.cend(); ++it) {
                const Key* key =
                    channel ? findKey(kChannelKeys, it.key()) : findKey(kSubChannelKeys, it.key());
                if (!key)
                    continue;
                QString value = valueText(key->kind, it.value());
                // A password equal to the keep marker is left out, so the stored password stays. A
                // non-empty password is stored as its hash, and an empty one is stored as empty
                // text.
                if (!channel && it.key() == QLatin1String("password")) {
                    if (value == QLatin1String(kKeepPassword))
                        continue;
                    if (!value.isEmpty())
                        value = QString::fromStdString(
                            kzutility::text::getHashString(lumo::toClientText(value)));
                }
                setText(bag.get(), it.key(), value);
                // Each sayJieDai entry also sets autoJieDai, which is true when the text is
                // non-empty.
                if (channel && it.key() == QLatin1String("sayJieDai"))
                    setText(bag.get(), QStringLiteral("autoJieDai"),
                            value.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
            }
            manager->applySettings(channel ? sid : subSid, bag.get());
        }
        if (channel)
            _handleSlogan(data);
    });
    return true;
}

void LumoChannelSetting::changeKeyboardType(quint32 sid, quint32 type) {
    comptr<ILumoChannelManager> manager =
        getServiceInterface<ILumoChannelManager>(appComRoot(), lumo::service::kChannelService);
    if (!manager)
        return;
    // Types 1 and 2 switch the keyboard on and off, and 3 sets mode 0; any other type does
    // nothing.
    if (type == 1)
        manager->setKeyboardSwitch(sid, true);
    else if (type == 2)
        manager->setKeyboardSwitch(sid, false);
    else if (type == 3)
        manager->setKeyboardMode(sid, 0);
}

bool LumoChannelSetting::changeMyNick(QString nick) {
    // Returns false for an empty nick or a missing interface. If only the writer query fails,
    // setTextByKey has already run but nothing is committed. The nick is added to the recent nicks
    // only after the commit.
    if (nick.isEmpty())
        return false;
    comptr<IPropBagWrapper> myInfo =
        getServiceInterface<IPropBagWrapper>(appComRoot(), lumo::service::kCommonService);
    if (!myInfo)
        return false;
    myInfo->setTextByKey(L"nick", nick.toStdWString().c_str());
    comptr<IMyInfoWritter> writer;
    if (!queryInterface(myInfo, writer))
        return false;
    writer->commit();
    loginBusCall("addToRecentNick", {nick});
    return true;
}

// ---- The slogan ----

void LumoChannelSetting::_handleSlogan(const QVariantMap& data) {
    const QString sloganKey = QStringLiteral("slogan");
    const QString showKey = QStringLiteral("showSlogan");
    // Acts only when the data carries slogan or showSlogan, and an empty slogan is refused
    // outright.
    if (!data.contains(sloganKey) && !data.contains(showKey))
        return;
    if (data.contains(sloganKey) && data.value(sloganKey).toString().isEmpty()) {
        LUMO_LOG(kTag, 1) << QString::fromUtf8("频道宣传语为空，不做任何操作.");
        return;
    }
    // The ChannelInformation sibling supplies whichever value the data lacks. Example: data with
    // only showSlogan false keeps the current customise text and turns its display off.
    auto* information =
        parent() ? qobject_cast<LumoChannelInformation*>(
                       parent()->findChild<QObject*>(QStringLiteral("ChannelInformation")))
                 : nullptr;
    if (!information)
        return;
    m_sid = data.value(QStringLiteral("sid")).toUInt();
    m_showSlogan =
        data.contains(showKey) ? data.value(showKey).toBool() : information->showCustomiseText();
    m_slogan =
        data.contains(sloganKey) ? data.value(sloganKey).toString() : information->customiseText();
    LUMO_LOG(kTag, 1) << QString::fromUtf8("设置频道宣传语， slogan = ") << m_slogan
                      << ", showSlogan = " << (m_showSlogan ? "true" : "false");
    // The values are kept in members because the ticket arrives through the queryTicket signal
    // handled by on_getZABTicket. A second call before the reply overwrites them, and the reply
    // then uses the latest values.
    loginBusCall("queryTicket", {QVariant::fromValue<uint>(m_cookie), kTicketAppId});
}

void LumoChannelSetting::on_getZABTicket(uint cookie, QString data) {
    // Ignores tickets requested under another cookie.
    if (cookie != m_cookie)
        return;
    lumo::guarded("LumoChannelSetting::on_getZABTicket", [&] { _requestUpdateSlogan(data); });
}

// The ticket and the address that carries it are never logged.
void LumoChannelSetting::_requestUpdateSlogan(const QString& ticket) {
    LUMO_LOG(kTag, 1) << QString::fromUtf8("设置频道宣传语， _requestUpdateSlogan");
    lumo::AppContext* app = lumo::AppContext::current();
    const QByteArray key =
        app ? app->configValue(QLatin1String(kSloganSignKeySetting)).toUtf8() : QByteArray();
    // Without a configured key nothing is sent, and updateSlogan is not emitted.
    if (key.isEmpty()) {
        LUMO_LOG(kTag, 1) << "no slogan sign key in the configuration: the slogan is not sent";
        return;
    }
    KZJsonRW writer;
    // channelId is the sid stored by the last _handleSlogan, and ifAllChannel is 1 or 0 from
    // m_showSlogan.
    writer.set(L"channelId", KZJsonRW::Number, QString::number(m_sid).toStdWString());
    writer.set(L"text", KZJsonRW::String, m_slogan.toStdWString());
    writer.set(L"ifAllChannel", KZJsonRW::Number, m_showSlogan ? L"1" : L"0");
    std::string json;
    if (!writer.save(json))
        return;
    unsigned char digest[kDigestBuffer];
    // The digest covers exactly the JSON bytes that are then URL-encoded into the json parameter,
    // so the service can recompute the digest from that parameter.
    const size_t length = kzutility::kzBaseFunc::kzUtilityhmac(
        kzutility::kzBaseFunc::kzUtilityesha256(),
        reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()),
        reinterpret_cast<const unsigned char*>(json.data()), json.size(), digest, sizeof digest);
    const QByteArray sign = QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
    const QString url =
        lumo::channelWebOrigin(lumo::ChannelWebService::Channel) + QStringLiteral("/slogan.php?") +
        QStringLiteral("sign=") + QString::fromLatin1(sign) + QStringLiteral("&json=") +
        QString::fromStdString(kzutility::text::URLEncode2(json)) + QStringLiteral("&ticket=") +
        QString::fromStdString(kzutility::text::URLEncode2(ticket.toStdString())) +
        QStringLiteral("&swr=true");
    // The response body is never read; on_http_updateSloganInfoDone emits updateSlogan whatever
    // the outcome.
    KZHttpManager::getNocachedResponse(url, QStringLiteral("channelSlogan"), this,
                                       SLOT(on_http_updateSloganInfoDone(bool)));
}

void LumoChannelSetting::on_http_updateSloganInfoDone(bool) {
    emit updateSlogan();
}

// ---- The guild game list ----

void LumoChannelSetting::on_downloadGuildMainGameTypeDone(bool bSuccessful) {
    // The response object is the signal's sender; a failed download leaves m_guildGames unchanged.
    auto* response = qobject_cast<KZHttpResponse*>(sender());
    if (!bSuccessful || !response)
        return;
    lumo::guarded("LumoChannelSetting::on_downloadGuildMainGameTypeDone",
                  [&] { lumo::readGuildGames(response->readAll(), m_guildGames); });
}

// Returns the names stored for type in stored order; an unknown type, or a list not yet
// downloaded, gives an empty list.
QStringList LumoChannelSetting::getGuildMainGame(uint type) {
    QStringList names;
    auto it = m_guildGames.find(type);
    if (it != m_guildGames.end())
        for (const GuildGame& game : it->second)
            names << game.name;
    return names;
}
