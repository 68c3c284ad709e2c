// The channel object's page operations: channel and join information, the signed
// address of the right-hand panel, joining templates, sub-channels, styles, roles and
// chat groups. Each looks the client up at the call and answers its default (an empty
// map or text, 0, -1 for the group calls) when a service is missing.
#include <QSettings>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "client/channellogic.h"
#include "client/channelservice.h"
#include "client/commonservice.h"
#include "client/propbag.h"
#include "client/serviceconnection.h"
#include "client/ticket.h"
#include "client/utilityservices.h"
#include "gexfw/bus.h"
#include "kzutility/text.h"
#include "roomweb/channel/base/lumochannelobject.h"
#include "roomweb/channel/channelfunctions.h"
#include "roomweb/channel/lumochannel.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/messaging/lumochannellegacymenu.h"

namespace {

// The names under which pages see the join information's keys 0 to 8.
const char* const kJoinInfoNames[] = {"KSid",        "KSubId",          "KDisplayId",
                                      "KUserData",   "KJoinStyle",      "KNeedShowTop",
                                      "KNeedActive", "KJoinReportInfo", "KEntrance"};

// Roles that pages may give or change.
const uint kAllowedRoles[] = {0, 20, 25, 50, 66, 88, 100, 150, 175, 200, 230, 255, 300, 400, 1000};

// Templates that a page may create a sub-channel with.
const int kAllowedTemplates[] = {
    0,         16777217,  33554434,  33554435,  33554436,  33554438,  33554439,
    33554447,  33554465,  33554507,  33554522,  33554528,  67108867,  67108868,
    134322907, 268435456, 268435458, 268435460, 268435465, 268435466,
};

// Counted in UTF-16 units, as QString::size counts, so a character outside the basic plane takes
// two of the 40.
constexpr int kMaxNameUnits = 40;

// %1 is the base from rightPanelUrl, %2 the user's uid, %3 the current sid, %4 configFromId, and
// %5 the theme, which on_rightPanelTicket always fills with "1".
const char kRightPanelTemplate[] = "%1?uid=%2&sid=%3&fromid=%4&theme=%5&webui=1";

QString loginJumpUrl() {
    return QStringLiteral("https://" ROOMWEB_LOGIN_JUMP_HOST "/lgn/jump/authentication.do");
}

QString defaultTemplatePage() {
    return QStringLiteral("https://" ROOMWEB_CHANNEL_TEMPLATE_HOST
                          "/channel_template_pc201910/index.html");
}

// A linear search over a fixed array, used for the allow-lists: a role or template outside them
// makes the caller return without doing anything.
template <typename T, size_t N>
bool contains(const T (&list)[N], T value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

comptr<ILumoChannelManager> channelManager(IKZComRoot* root) {
    return getServiceInterface<ILumoChannelManager>(root, lumo::service::kChannelService);
}

// A synchronous call to the bus's "ChannelService"; the answer is returned, but every caller in
// this file drops it.
QVariant channelBusCall(const char* iface, const char* method, const QVariantList& args) {
    return gexBus()->directCall(QStringLiteral("ChannelService"), QString::fromLatin1(iface),
                                QString::fromLatin1(method), args);
}

// Sends one text argument, e.g. entrance "ipcwidget" and channel 1234 give
// "entrance=ipcwidget&sid=1234"; the entrance is inserted as given, without percent-encoding.
void reportEntrance(const QString& entrance, quint32 channelId) {
    channelBusCall(
        "IChannel", "reportJoinChannelInfo",
        {QStringLiteral("entrance=%1&sid=%2").arg(entrance, QString::number(channelId))});
}

// A sub-channel name of at most 40 units; a cut that would split a surrogate pair keeps
// the pair out whole.
QString cutName(const QString& name) {
    if (name.size() <= kMaxNameUnits)
        return name;
    // Example: a 41-unit name whose 40th unit is a high surrogate comes back with 39 units, so the
    // pair it starts is dropped whole rather than split.
    int units = kMaxNameUnits;
    if (name.at(units - 1).isHighSurrogate())
        --units;
    return name.left(units);
}

// The service connection component's answer to a group call: 1 or 0; -1 without it.
template <typename Call>
int groupCall(Call call) {
    // A new connection instance is made for every call; its creation failing is the only case that
    // answers -1.
    comptr<ILumoServiceConnectionEx> connection;
    if (!coCreateInstance(lumo::service::kServiceConnection, nullptr, connection))
        return -1;
    return call(connection.get()) ? 1 : 0;
}

}  // namespace

// The address a page shows in the panel arrives with the ticket, in rightPanelUrlArrived.
QVariantMap LumoChannel::getChannelInfo() {
    // Without the information service the map holds only "joinInfo" (when the logic service
    // exists); with it, the base keys come from getChannelInfoWithOutRightPannel, so
    // "rightPanelUrl" is empty here.
    QVariantMap map;
    comptr<ILumoChannelInfomation> info =
        getServiceInterface<ILumoChannelInfomation>(m_comRoot, lumo::service::kChannelService);
    if (info) {
        map = getChannelInfoWithOutRightPannel();
        // "channelJifen" is added only when the service gives a record for the top channel's sid;
        // otherwise the key is absent rather than 0.
        if (comptr<IPropBagWrapper> top = info->getSubChannelInfo(currentSid()))
            map.insert(QStringLiteral("channelJifen"),
                       QVariant::fromValue<quint64>(top->getUInt64(nameid::dw64JiFen)));
        comptr<ILumoZABTicket> ticket = getServiceInterface<ILumoZABTicket>(
            m_comRoot, lumo::service::kCommonComponentLevelService);
        if (ticket) {
            sigslotConnect(ticket->ticketArrived(), this, &LumoChannel::on_rightPanelTicket);
            // The object's own address is the requester id, which on_rightPanelTicket compares so
            // that tickets asked for by other components are ignored.
            ticket->requestTicket(reinterpret_cast<uintptr_t>(this));
        }
        comptr<IPropBagWrapper> current = info->currentChannel();
        // False when there is no current channel record as well as when its side value is 0.
        map.insert(QStringLiteral("isHugeChannel"),
                   current && current->getSideValue(nameid::bHugeChannel) != 0);
    }
    comptr<ILumoChannelLogic> logic =
        getServiceInterface<ILumoChannelLogic>(m_comRoot, lumo::service::kChannelService);
    if (logic) {
        QVariantMap joinInfo;
        const QMap<int, QVariant> entries = logic->getJoinInfo();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            // Only keys 0 to 8 have a page name; e.g. keys -1 or 9 are dropped, not passed on
            // under a number.
            if (it.key() >= 0 && it.key() < int(std::size(kJoinInfoNames)))
                joinInfo.insert(QString::fromLatin1(kJoinInfoNames[it.key()]), it.value());
        }
        map.insert(QStringLiteral("joinInfo"), joinInfo);
    }
    return map;
}

QVariantMap LumoChannel::getChannelInfoWithOutRightPannel() {
    QVariantMap map;
    comptr<ILumoChannelInfomation> info =
        getServiceInterface<ILumoChannelInfomation>(m_comRoot, lumo::service::kChannelService);
    // An empty map, with no "rightPanelUrl" key, tells a page that channel information is not
    // available.
    if (!info)
        return map;
    map.insert(QStringLiteral("sid"), info->getSid());
    map.insert(QStringLiteral("asid"), info->getAsid());
    map.insert(QStringLiteral("subsid"), info->getSubSid());
    map.insert(QStringLiteral("name"), info->getName());
    map.insert(QStringLiteral("channelStyle"), channelStyleName(info->getStyle()));
    // Always empty; it keeps the key present for pages that read it.
    map.insert(QStringLiteral("rightPanelUrl"), QString());
    return map;
}

// The ticket and the address that carries it are secrets of the user: neither is logged.
void LumoChannel::on_rightPanelTicket(uintptr_t requester, const std::wstring& ticket) {
    lumo::guarded("LumoChannel::on_rightPanelTicket", [&] {
        // The ticket signal reaches every connected object, so any answer requested by something
        // else ends here without emitting.
        if (requester != reinterpret_cast<uintptr_t>(this))
            return;
        // Example: base B, uid 10, sid 20 and from-id 3 give
        // "B?uid=10&sid=20&fromid=3&theme=1&webui=1".
        const QString busiUrl = QString::fromLatin1(kRightPanelTemplate)
                                    .arg(rightPanelUrl(), QString::number(currentMyUid()),
                                         QString::number(currentSid()),
                                         QString::number(configFromId()), QStringLiteral("1"));
        // busiUrl is percent-encoded whole, so its own "?" and "&" stay inside the busiUrl
        // parameter instead of becoming parameters of the jump address.
        const QString address =
            loginJumpUrl() + QStringLiteral("?ticket=") +
            QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdWString(ticket))) +
            QStringLiteral("&appid=8795&busiUrl=") +
            QString::fromLatin1(QUrl::toPercentEncoding(busiUrl)) +
            QStringLiteral("&action=authenticate");
        emit rightPanelUrlArrived(address);
    });
}

// "h5.ini" beside the running program (the client's, not this library's folder).
QString LumoChannel::rightPanelUrl() {
    const QString dir = QString::fromStdWString(lumoutils::GetModuleDir(nullptr));
    const QString path = lumo::joinPath({dir, QStringLiteral("h5.ini")});
    // A missing file or a missing key both read as empty text and fall back to the default
    // template page; the key names section "cfg", entry "rightpanelurl".
    const QString url =
        QSettings(path, QSettings::IniFormat).value(QStringLiteral("cfg/rightpanelurl")).toString();
    return url.isEmpty() ? defaultTemplatePage() : url;
}

bool LumoChannel::joinChannel(quint32, quint32, bool) {
    return true;
}

void LumoChannel::leaveChannel() {}

void LumoChannel::changeChannelName(quint32, QString) {}

// The password is not used: the client's menu command asks for it when needed.
void LumoChannel::changeCurSubSid(quint32 newSubSid, QString) {
    // Without the legacy UI object, or without a context menu for that sub-channel, the request
    // does nothing.
    if (!m_legacyUI)
        return;
    QSharedPointer<LumoChannelLegacyMenu> menu = m_legacyUI->getSubChannelContextMenu(newSubSid);
    if (menu)
        menu->triggerAction(QStringLiteral("joinSubChannel"));
}

// Names of at least two units that are not all white space; the untrimmed text is sent.
// The password's digest is taken over its bytes in the client's code page, so passwords
// of other scripts keep digests of their own.
void LumoChannel::createSubChannel(quint32 pid, QString name, QString password, int templateId) {
    // An unlisted template is ignored silently; the page gets no answer either way.
    if (!contains(kAllowedTemplates, templateId))
        return;
    // E.g. "a" and "   " are refused, while " ab " passes; the length test runs on the uncut name.
    if (name.size() < 2 || name.trimmed().isEmpty())
        return;
    comptr<ILumoChannelManager> manager = channelManager(m_comRoot.get());
    comptr<IPropBagWriter> bag;
    // Both the manager and a new property bag are needed; without either nothing is sent.
    if (!manager || !coCreateInstance(lumo::service::kUidPropBag, nullptr, bag))
        return;
    // An empty password sends an empty digest rather than the digest of empty text.
    const std::string digest = password.isEmpty()
                                   ? std::string()
                                   : kzutility::text::getHashString(lumo::toClientText(password));
    // Names longer than 40 units are shortened by cutName only at this point, after the checks.
    bag->setText(L"name", cutName(name).toStdWString().c_str());
    bag->setText(L"password", QString::fromStdString(digest).toStdWString().c_str());
    bag->setText(L"templateId", QString::number(templateId).toStdWString().c_str());
    manager->createSubChannel(pid, bag.get());
}

void LumoChannel::destroySubChannel(quint32 subSid) {
    if (comptr<ILumoChannelManager> manager = channelManager(m_comRoot.get()))
        manager->destroySubChannel(subSid);
}

void LumoChannel::changeChannelStyle(quint32 sid, QString channelStyle) {
    // Exact, case-sensitive match: "Admin" gives 1, "Maixu" 2, and any other text, empty included,
    // gives 0.
    int style = 0;
    if (channelStyle == QLatin1String("Admin"))
        style = 1;
    else if (channelStyle == QLatin1String("Maixu"))
        style = 2;
    if (comptr<ILumoChannelManager> manager = channelManager(m_comRoot.get()))
        manager->setChannelStyle(sid, style);
}

void LumoChannel::joinTemplateNoShow(quint32 channelId, quint32 subId) {
    // The entrance is reported before the join is asked for; channelId is passed again as the
    // third argument.
    reportEntrance(QStringLiteral("ipcwidget"), channelId);
    channelBusCall("IChannel", "asyncJoinNoShow",
                   {QVariant::fromValue(channelId), QVariant::fromValue(subId),
                    QVariant::fromValue(channelId)});
}

void LumoChannel::joinTemplateWithData(quint32 channelId, quint32 subId, QString entrance,
                                       QString userData) {
    // An empty entrance is reported and passed on as "ipcwidget", the same value that
    // joinTemplateNoShow uses.
    if (entrance.isEmpty())
        entrance = QStringLiteral("ipcwidget");
    reportEntrance(entrance, channelId);
    // IAppChannel is given the method name "asyncJoinWithUserData" as its first argument, followed
    // by the join data.
    channelBusCall(
        "IAppChannel", "proxyJoinChannel",
        {QStringLiteral("asyncJoinWithUserData"), entrance, QVariant::fromValue(channelId),
         QVariant::fromValue(subId), QVariant::fromValue(channelId), userData});
}

// Copies the page's map entry by entry and sends it straight back through
// channel64BitTestCallback.
void LumoChannel::channel64BitTestCaller(QVariantMap data) {
    QVariantMap copy;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        copy.insert(it.key(), it.value());
    emit channel64BitTestCallback(copy);
}

void LumoChannel::changeUserRole(qreal uid, uint role, quint32 sid) {
    // Roles outside kAllowedRoles are ignored; the page's uid arrives as a qreal and is converted
    // by uidFromPage.
    if (!contains(kAllowedRoles, role))
        return;
    if (comptr<ILumoChannelManager> manager = channelManager(m_comRoot.get()))
        manager->changeUserRole(lumo::uidFromPage(uid), role, sid);
}

void LumoChannel::makeUserAs(qreal uid, uint role) {
    if (!contains(kAllowedRoles, role))
        return;
    if (comptr<ILumoChannelManager> manager = channelManager(m_comRoot.get()))
        manager->makeUserAs(lumo::uidFromPage(uid), role);
}

qint64 LumoChannel::getServerTime() {
    comptr<ILumoAuthentication> auth =
        getComService<ILumoAuthentication>(lumo::service::kCommonService);
    // 0 when the authentication service is missing.
    return auth ? auth->serverTime() : 0;
}

bool LumoChannel::IsChannelJoined() {
    return lumo::isChannelJoined();
}

QString LumoChannel::getUserDataOfJoinInfo() {
    comptr<ILumoChannelLogic> logic =
        getServiceInterface<ILumoChannelLogic>(m_comRoot, lumo::service::kChannelService);
    // Key 3 is the entry pages see as "KUserData" in getChannelInfo's "joinInfo".
    return logic ? logic->getJoinInfo().value(3).toString() : QString();
}

QString LumoChannel::getChannelUserData() {
    comptr<ILumoDebusHelper> helper =
        getComService<ILumoDebusHelper>(lumo::service::kCommonService);
    const QVariant answer =
        debusHelperInvoke(helper.get(), "ChannelService", "IChannel", "getChannelUserData", {});
    // A null answer becomes empty text, as does a missing logic service in getUserDataOfJoinInfo.
    return answer.isNull() ? QString() : answer.toString();
}

int LumoChannel::joinGroup(quint32 high32, quint64 low64) {
    // 1 when the connection accepts the call, 0 when it refuses, -1 when no connection could be
    // made; leaveGroup answers the same way.
    return groupCall([&](ILumoServiceConnectionEx* c) { return c->joinGroup(high32, low64); });
}

int LumoChannel::leaveGroup(quint32 high32, quint64 low64) {
    return groupCall([&](ILumoServiceConnectionEx* c) { return c->leaveGroup(high32, low64); });
}
