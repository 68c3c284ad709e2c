// "ChannelInformation": its web half. The guild medals, the logo flag, the slogans and
// the guild query are GETs past the cache, each answered on a slot of its own with the
// response as sender; a reply that fails, comes from elsewhere or is not the JSON
// expected is dropped without a signal. The home page's address carries a login ticket:
// neither the ticket nor the address is ever logged.
#include <windows.h>

#include <QColor>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "client/commonservice.h"
#include "client/testconfig.h"
#include "gexfw/http.h"
#include "gexfw/settings.h"
#include "kzutility/i18n.h"
#include "kzutility/json.h"
#include "kzutility/text.h"
#include "roomweb/channel/channelwebhosts.h"
#include "roomweb/channel/lumochannelinformation.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

// Log tag for the slogan request and its reply, the only two places here that log.
const char* const kTag = "ChannelInformation";

// The medal whose presence the channel window shows with a glimmer.
constexpr int kGlimmerMedal = 9;
// Settings tag rewritten on every accepted medal reply. It holds "9" when medal 9 is among the
// reply's medals and an empty value otherwise, so it always follows the latest reply.
const char kGlimmerTag[] = "config/channelwindow/glimmerdomwidget";
// Violet medal pictures go up to this grade.
constexpr uint32_t kTopVioletPicture = 7;
// A ticket asked for this long ago without an answer no longer holds back a new one.
constexpr uint64_t kTicketWaitMs = 10000;

// Keys of a medal's extraInfo as pages see it. The local-type key marks the client-made medal. The
// medal type is 1 for that medal and 3 for medals from the web reply. The tips text holds the
// hover text of web medals.
const QString kLocalType = QStringLiteral("extra_local_type");
const QString kMedalType = QStringLiteral("extra_medal_type");
const QString kTipsText = QStringLiteral("extra_medal_tips_text");

// Numeric fields such as code, mid, level, sid and guild are read through this text and converted
// afterwards. A value that is not a number therefore reads as 0.
QString text(const KZJsonObject& object, const wchar_t* key) {
    return QString::fromStdWString(object.get(key));
}

// The type must be held as an int, as newLocalMedal and _updateLocalMedal store it. A 1 stored as
// text would not match.
bool isLocalMedal(const LumoChannelInformation::Medal& medal) {
    const QVariant type = medal.extraInfo.value(kMedalType);
    return type.type() == QVariant::Int && type.toInt() == 1;
}

// An id of -1 keeps this medal apart from web medals, whose ids come from "mid".
LumoChannelInformation::Medal newLocalMedal() {
    LumoChannelInformation::Medal medal;
    medal.nId = -1;
    medal.extraInfo = {{kLocalType, true}, {kMedalType, 1}};
    return medal;
}

// Turns medals into the maps that medalInfoChanged hands to pages, keeping their order. After a
// reply, the local medal is first when it is kept.
QVariantList toPage(const QList<LumoChannelInformation::Medal>& medals) {
    QVariantList list;
    for (const LumoChannelInformation::Medal& m : medals) {
        list << QVariantMap{{QStringLiteral("nId"), m.nId},
                            {QStringLiteral("grade"), m.grade},
                            {QStringLiteral("imageUrl"), m.imageUrl},
                            {QStringLiteral("clickUrl"), m.clickUrl},
                            {QStringLiteral("extraInfo"), m.extraInfo}};
    }
    return list;
}

// The body of the reply that the slot is answering, read as JSON: false unless the
// request succeeded, the sender is a response and the body is JSON.
bool readReply(QObject* sender, bool ok, KZJsonDocument& document) {
    // qobject_cast gives null when the slot was called directly or by something other than a
    // response, and that counts as failure.
    auto* response = qobject_cast<KZHttpResponse*>(sender);
    if (!ok || !response)
        return false;
    // An empty body is rejected before parsing.
    const QByteArray body = response->readAll();
    return !body.isEmpty() && document.loadFromData(body);
}

}  // namespace

// ---- Requests ----

bool LumoChannelInformation::_useTestHosts() const {
    // Test hosts are used only when the test config service exists and "TestHttps" reads as 1.
    comptr<ILumoTestConfig> config =
        getServiceInterface<ILumoTestConfig>(comRoot(), lumo::service::kCommonService);
    return config && config->value("TestHttps").toUInt() == 1;
}

// The slot later finds this response through sender(). The "channelid" property is set only for a
// nonzero id, which only the slogan request passes, so that its reply can be matched to the
// current channel.
void LumoChannelInformation::_sendRequest(const QString& url, const char* tag, const char* slot,
                                          uint32_t channelId) {
    KZHttpResponse* response =
        KZHttpManager::getNocachedResponse(url, QString::fromLatin1(tag), this, slot);
    if (response && channelId)
        response->setProperty("channelid", QVariant::fromValue<quint32>(channelId));
}

// Medals always use the production Honour origin, keyed by the current sid sent as gid.
void LumoChannelInformation::requestGuildGloaryInfo() {
    _sendRequest(lumo::channelWebOrigin(lumo::ChannelWebService::Honour) +
                     QStringLiteral("/guildmedal/getAllMyGuildMedal?gid=%1").arg(_currentSid()),
                 "medal_type", SLOT(on_httpGetGuildGloryInfoDone(bool)));
}

// Uses the same Data path as the slogans, but without the test-host choice or a channel stamp, so
// its reply is not checked against the current channel.
void LumoChannelInformation::requestSpecialFlagInfo() {
    _sendRequest(lumo::channelWebOrigin(lumo::ChannelWebService::Data) +
                     QStringLiteral("/info.php?sids=%1").arg(_currentSid()),
                 "ChannelLogoFlag", SLOT(on_httpGetSpecialFlagInfoDone(bool)));
}

void LumoChannelInformation::http_getSloganInfo() {
    // The sid is read once, so the address and the stamped channel id are sure to agree.
    const uint32_t sid = _currentSid();
    const QString url = lumo::channelWebOrigin(lumo::ChannelWebService::Data, _useTestHosts()) +
                        QStringLiteral("/info.php?sids=%1").arg(sid);
    LUMO_LOG(kTag, 1) << "http_getSloganInfo, request: " << url;
    _sendRequest(url, "channelSlogan", SLOT(on_httpGetSloganInfoDone(bool)), sid);
}

void LumoChannelInformation::requestHomePageInfo() {
    _sendRequest(lumo::channelWebOrigin(lumo::ChannelWebService::Info, _useTestHosts()) +
                     QStringLiteral("/queryGuild?sid=%1").arg(_currentSid()),
                 "guildauth", SLOT(on_httpQueryGuildInfoDone(bool)));
}

// Tag and suburl wait here until the ticket arrives and the embedded address is built. They are
// reset after that.
void LumoChannelInformation::requestHomePageInfoExt(QString tag, QString url) {
    m_homePageInfo.insert(QStringLiteral("tag"), tag);
    m_homePageInfo.insert(QStringLiteral("suburl"), url);
    requestHomePageInfo();
}

void LumoChannelInformation::requestAdvertisementsInfo() {
    http_getSloganInfo();
    // The old slogan service is disconnected before it is replaced, so repeated calls do not stack
    // handlers.
    if (m_slogan)
        sigslotDisconnect(m_slogan->sloganUpdated(), this);
    m_slogan = getServiceInterface<ILumoChannelSlogan>(comRoot(), lumo::service::kChannelService);
    if (m_slogan)
        sigslotConnect(m_slogan->sloganUpdated(), this,
                       &LumoChannelInformation::on_updateSloganInfo);
    // Looks only among the parent's direct children. UniqueConnection keeps repeated calls from
    // connecting twice.
    QObject* setting = parent() ? parent()->findChild<QObject*>(QStringLiteral("channelSetting"),
                                                                Qt::FindDirectChildrenOnly)
                                : nullptr;
    if (setting)
        connect(setting, SIGNAL(updateSlogan()), this, SLOT(http_getSloganInfo()),
                Qt::UniqueConnection);
}

// The arguments are ignored. Each update schedules its own request 100 ms later, so three updates
// in a row send three requests.
void LumoChannelInformation::on_updateSloganInfo(uint32_t, bool, const QString&) {
    QTimer::singleShot(100, this, [this] {
        lumo::guarded("LumoChannelInformation::on_updateSloganInfo", [&] { http_getSloganInfo(); });
    });
}

// ---- Medals ----

void LumoChannelInformation::on_httpGetGuildGloryInfoDone(bool ok) {
    // A reply needs code 0 and an array under "data". Anything else leaves the medal list and the
    // glimmer setting untouched.
    lumo::guarded("LumoChannelInformation::on_httpGetGuildGloryInfoDone", [&] {
        KZJsonDocument document;
        if (!readReply(sender(), ok, document))
            return;
        const KZJsonObject root = document.rootObject();
        const KZJsonObject data = root.child(L"data");
        if (!root.isValid() || text(root, L"code").toInt() != 0 || !data.isArray())
            return;
        // Only the local medal survives from the old list; all web medals are replaced. The local
        // medal's fate is decided afterwards in _updateLocalMedal.
        auto local = std::find_if(m_medals.begin(), m_medals.end(), isLocalMedal);
        const Medal kept = local != m_medals.end() ? *local : newLocalMedal();
        m_medals = {kept};
        KZSettings config(QStringLiteral("config"));
        bool glimmer = false;
        for (int i = 0; i < data.size(); ++i) {
            const KZJsonObject element = data.at(i);
            Medal medal;
            medal.nId = text(element, L"mid").toInt();
            medal.grade = text(element, L"level").toInt();
            medal.imageUrl = text(element, L"pic11");
            medal.clickUrl = text(element, L"url");
            const QString tips = text(element, L"tips");
            // Hover text falls back to the medal's name when "tips" is empty.
            medal.extraInfo = {{kMedalType, 3},
                               {kTipsText, tips.isEmpty() ? text(element, L"name") : tips}};
            // Duplicate ids are dropped, so the first medal with a given mid wins.
            const bool known = std::any_of(m_medals.begin(), m_medals.end(),
                                           [&](const Medal& m) { return m.nId == medal.nId; });
            if (!known)
                m_medals.append(medal);
            if (medal.nId == kGlimmerMedal) {
                glimmer = true;
                config.setTagValue(QLatin1String(kGlimmerTag), QStringLiteral("9"), true);
            }
        }
        if (!glimmer)
            config.setTagValue(QLatin1String(kGlimmerTag), QString(), true);
        // Whether a medal is local or from the web reply, the page is told only through
        // _updateLocalMedal's emit.
        _updateLocalMedal();
    });
}

// The local medal is kept only when the current channel's bag exists, its grade is above 0 and it
// is either a violet session or of type 0. Otherwise it is removed. Without channel info the list
// stays as it is, but it is still emitted.
void LumoChannelInformation::_updateLocalMedal() {
    auto local = std::find_if(m_medals.begin(), m_medals.end(), isLocalMedal);
    if (comptr<ILumoChannelInfomation> info = _channelInfo()) {
        comptr<IPropBagWrapper> bag = info->getSubChannelInfo(info->getSid());
        const PropBagReader channel(bag.get());
        const bool violet = channel.getBool(nameid::bMedalVioletGolenSession);
        const bool game = channel.getByte(nameid::btType) == 0;
        const uint32_t grade = channel.getUInt32(nameid::dwMedalGrade);
        if (bag && (violet || game) && grade > 0) {
            if (local == m_medals.end()) {
                m_medals.append(newLocalMedal());
                // The iterator is taken again after append, because append may reallocate.
                local = m_medals.end() - 1;
            }
            local->imageUrl =
                QStringLiteral("violet_guild_medal%1.png").arg(std::min(grade, kTopVioletPicture));
            local->extraInfo.insert(kLocalType, true);
            local->extraInfo.insert(kMedalType, 1);
            // Clamped so that a uint32 grade above INT32_MAX does not turn negative as an int.
            local->grade = int(std::min<uint32_t>(grade, INT32_MAX));
        } else if (local != m_medals.end()) {
            m_medals.erase(local);
        }
    }
    emit medalInfoChanged(toPage(m_medals));
}

// ---- Logo flag and slogans ----

void LumoChannelInformation::on_httpGetSpecialFlagInfoDone(bool ok) {
    lumo::guarded("LumoChannelInformation::on_httpGetSpecialFlagInfoDone", [&] {
        KZJsonDocument document;
        if (!readReply(sender(), ok, document))
            return;
        const KZJsonObject root = document.rootObject();
        if (root.size() == 0)
            return;
        // Only the first element of the root array is read.
        const KZJsonObject faceBox = root.at(0).child(L"channelFaceBox");
        emit specialFlagInfoArrived(text(faceBox, L"imageURL"), text(faceBox, L"targetURL"),
                                    text(faceBox, L"tip"));
    });
}

void LumoChannelInformation::on_httpGetSloganInfoDone(bool ok) {
    LUMO_LOG(kTag, 1) << "on_httpGetSloganInfoDone " << ok;
    lumo::guarded("LumoChannelInformation::on_httpGetSloganInfoDone", [&] {
        QObject* response = sender();
        // Drops a reply whose stamped channel id is not the current channel, for instance after
        // the user has moved on.
        if (!response || response->property("channelid").toUInt() != _currentSid())
            return;
        KZJsonDocument document;
        if (!readReply(response, ok, document))
            return;
        const KZJsonObject root = document.rootObject();
        if (root.size() == 0)
            return;
        const KZJsonObject element = root.at(0);
        const KZJsonObject official = element.child(L"channelOfficeSlogan");
        // Each part either replaces its keys or removes them, so no slogan from an earlier reply
        // lingers.
        if (official.isValid()) {
            m_sloganInfo.insert(QStringLiteral("officialText"), text(official, L"text"));
            m_sloganInfo.insert(QStringLiteral("officialColor"), text(official, L"color"));
            m_sloganInfo.insert(QStringLiteral("officialTargetURL"), text(official, L"targetURL"));
        } else {
            m_sloganInfo.remove(QStringLiteral("officialText"));
            m_sloganInfo.remove(QStringLiteral("officialColor"));
            m_sloganInfo.remove(QStringLiteral("officialTargetURL"));
        }
        const KZJsonObject custom = element.child(L"channelCustomSlogan");
        if (custom.isValid()) {
            m_sloganInfo.insert(QStringLiteral("customiseText"), text(custom, L"text"));
            // The custom slogan shows only when "ifAllChannel" is exactly "1".
            m_sloganInfo.insert(QStringLiteral("showCustomiseText"),
                                text(custom, L"ifAllChannel") == QLatin1String("1"));
        } else {
            m_sloganInfo.remove(QStringLiteral("customiseText"));
            m_sloganInfo.insert(QStringLiteral("showCustomiseText"), false);
        }
        _emitSlogan();
    });
}

// If the show flag is on with non-empty custom text, the custom text is emitted in white with no
// target. If the flag is off with non-empty official text, the official text is emitted with its
// color and target. Otherwise three empty strings clear the slogan. With the flag on but empty
// custom text, the official text is not used.
void LumoChannelInformation::_emitSlogan() {
    const bool showCustom = showCustomiseText();
    const QString custom = customiseText();
    const QString official = m_sloganInfo.value(QStringLiteral("officialText")).toString();
    if (showCustom && !custom.isEmpty()) {
        emit sloganInfoArrived(custom, QColor(Qt::white).name(), QString());
    } else if (!showCustom && !official.isEmpty()) {
        emit sloganInfoArrived(official,
                               m_sloganInfo.value(QStringLiteral("officialColor")).toString(),
                               m_sloganInfo.value(QStringLiteral("officialTargetURL")).toString());
    } else {
        emit sloganInfoArrived(QString(), QString(), QString());
    }
}

bool LumoChannelInformation::showCustomiseText() const {
    return m_sloganInfo.value(QStringLiteral("showCustomiseText")).toBool();
}

QString LumoChannelInformation::customiseText() const {
    return m_sloganInfo.value(QStringLiteral("customiseText")).toString();
}

// ---- Guild and home page ----

void LumoChannelInformation::on_httpQueryGuildInfoDone(bool ok) {
    lumo::guarded("LumoChannelInformation::on_httpQueryGuildInfoDone", [&] {
        KZJsonDocument document;
        if (!readReply(sender(), ok, document))
            return;
        const KZJsonObject root = document.rootObject();
        // The guild answer must be a JSON object, not an array.
        if (!root.isValid() || root.isArray())
            return;
        const uint sid = text(root, L"sid").toUInt();
        const uint guild = text(root, L"guild").toUInt();
        // Answers for another channel are dropped before anything is opened or asked.
        if (sid != _currentSid())
            return;
        // With no guild, the embedded home page is used instead, which needs a login ticket first.
        if (sid == 0 || guild == 0) {
            _requestHomePageTicket();
            return;
        }
        const QString address = lumo::channelWebOrigin(lumo::ChannelWebService::MainSite) +
                                QStringLiteral("/gu/%1").arg(guild);
        // The page services' utility object, beside the channel under the root; late-bound,
        // as it belongs to the page services.
        QObject* pages = parent() ? parent()->parent() : nullptr;
        // The Utility object is found by property on the grandparent and called by method name. If
        // it is missing, nothing is opened, but the signal below still goes out.
        QObject* utility = pages ? pages->property("Utility").value<QObject*>() : nullptr;
        if (utility)
            QMetaObject::invokeMethod(utility, "openUrl", Q_ARG(QString, address),
                                      Q_ARG(bool, false));
        emit notJumpToHomePage(address);
    });
}

void LumoChannelInformation::_requestHomePageTicket() {
    comptr<ILumoAuthentication> auth =
        getServiceInterface<ILumoAuthentication>(comRoot(), lumo::service::kCommonService);
    // The uid is 0 without the authentication service, and the role is 0 without the user list.
    const uint64_t uid = auth ? auth->myUid() : 0;
    m_homePageInfo.insert(QStringLiteral("uid"), QVariant::fromValue<quint64>(uid));
    if (comptr<ILumoChannelInfomation> info = _channelInfo()) {
        m_homePageInfo.insert(QStringLiteral("sid"), QVariant::fromValue<quint32>(info->getSid()));
        comptr<ILumoChannelUserList> users = _userList();
        m_homePageInfo.insert(QStringLiteral("role"), users ? users->getUserRole(uid, 0) : 0);
    }
    // The fields above are refreshed even when the request itself is held back. While a ticket is
    // pending, calls within 10000 ms return. For example, asked at 50000 ms: a call at 55000
    // returns, and one at 61000 asks again.
    if (m_ticketPending && GetTickCount64() - m_ticketAskedAt < kTicketWaitMs)
        return;
    comptr<ILumoZABTicket> ticket =
        getServiceInterface<ILumoZABTicket>(comRoot(), lumo::service::kCommonComponentLevelService);
    if (!ticket)
        return;
    m_ticketPending = true;
    m_ticketAskedAt = GetTickCount64();
    // Only one handler stays connected, on the newest ticket service.
    if (m_zabTicket)
        sigslotDisconnect(m_zabTicket->ticketArrived(), this);
    m_zabTicket = ticket;
    sigslotConnect(m_zabTicket->ticketArrived(), this,
                   &LumoChannelInformation::on_homePageZABTicketArrived);
    // m_cookie tags this request, and answers carrying other cookies are ignored on arrival.
    m_zabTicket->requestTicket(m_cookie);
}

namespace {

QString encoded(const QString& value) {
    return QString::fromStdWString(kzutility::text::URLEncode(value.toStdWString()));
}

}  // namespace

// The tag comes from pages and the ticket from the client: both are encoded, so that
// neither adds parameters of its own to the address.
void LumoChannelInformation::on_homePageZABTicketArrived(uintptr_t cookie,
                                                         const std::wstring& data) {
    // Tickets for other requesters are ignored here, without clearing the pending flag.
    if (cookie != m_cookie)
        return;
    lumo::guarded("LumoChannelInformation::on_homePageZABTicketArrived", [&] {
        const QString address =
            lumo::channelWebOrigin(lumo::ChannelWebService::Embed, _useTestHosts()) +
            QStringLiteral("/auth/index/?tag=") +
            encoded(m_homePageInfo.value(QStringLiteral("tag")).toString()) +
            QStringLiteral("&lang=") + QString::fromStdWString(kzutility::KzI18n::lumoLangName()) +
            QStringLiteral("&sid=") +
            QString::number(m_homePageInfo.value(QStringLiteral("sid")).toUInt()) +
            QStringLiteral("&suburl=") +
            encoded(m_homePageInfo.value(QStringLiteral("suburl")).toString()) +
            QStringLiteral("&uid=") +
            QString::number(m_homePageInfo.value(QStringLiteral("uid")).toULongLong()) +
            QStringLiteral("&rid=") +
            QString::number(m_homePageInfo.value(QStringLiteral("role")).toInt()) +
            QStringLiteral("&ticket=") + encoded(QString::fromStdWString(data));
        // After use, suburl is emptied and the tag goes back to "index". A later plain
        // requestHomePageInfo, which sets no tag, then gets the index page.
        m_homePageInfo.insert(QStringLiteral("suburl"), QString());
        m_homePageInfo.insert(QStringLiteral("tag"), QStringLiteral("index"));
        m_ticketPending = false;
        emit homePageInfoArrived(address);
    });
}
