/*
 * Serves the page object "ChannelInformation" its client-side facts and commands: delay, counts,
 * names, favourite state, logo facts, a few client actions and debugging answers. The constructor
 * only takes a number for this object and waits for the join. _initialize then subscribes named
 * events and connects the client's native signals once, so later change notices reach the slots
 * here and in the template file. Every getter looks its service up afresh and gives 0, false or an
 * empty value when the service is absent. Delay reports from the two delay slots share
 * m_lastNetValue, so a value only counts as news against the last one told.
 */
#include "roomweb/channel/lumochannelinformation.h"

#include <windows.h>

#include <QApplication>
#include <algorithm>
#include <climits>
#include <QClipboard>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "client/commonservice.h"
#include "client/comstore.h"
#include "client/ticket.h"
#include "gexfw/bus.h"
#include "gexfw/settings.h"
#include "kzutility/json.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/componentversion.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/core/processcounter.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/hostidentity.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

const char* const kTag = "ChannelInformation";

// Component versions from this one on are plain numbers; below it there is nothing to
// tell a debugger.
constexpr qint64 kFirstNumberedVersion = 2100000000;

const char kShareShownGroup[] = "misc";
const char kShareShownTag[] = "misc/Channel/webShareButtonShown";

}  // namespace

// The channel-object base is built with the page name and Reach::DynamicProperty, and m_cookie
// takes the next process-wide counter value; the ruler checker's answers are matched against that
// number.
LumoChannelInformation::LumoChannelInformation(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelInformation", Reach::DynamicProperty),
      m_cookie(lumo::nextCounterValue()) {
    startWhenJoined();
}

// The has_slots base ends the client's connections; the task goes with its pointer.
LumoChannelInformation::~LumoChannelInformation() = default;

// Each of these three helpers asks the channel service for the interface at every call; nothing is
// cached, so a service that comes or goes later is seen at once.
comptr<ILumoChannelInfomation> LumoChannelInformation::_channelInfo() const {
    return getServiceInterface<ILumoChannelInfomation>(comRoot(), lumo::service::kChannelService);
}

comptr<ILumoChannelUserList> LumoChannelInformation::_userList() const {
    return getServiceInterface<ILumoChannelUserList>(comRoot(), lumo::service::kChannelService);
}

comptr<ILumoChannelRulerChecker> LumoChannelInformation::_checker() const {
    return getServiceInterface<ILumoChannelRulerChecker>(comRoot(), lumo::service::kChannelService);
}

// Gives 0 when the channel service is absent, so comparisons against it fail for any real channel.
uint32_t LumoChannelInformation::_currentSid() const {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    return info ? info->getSid() : 0;
}

uint32_t LumoChannelInformation::_currentSubSid() const {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    return info ? info->getSubSid() : 0;
}

// The order is the client's: the template events first, the delay signals before the
// template store, the home page's defaults last.
void LumoChannelInformation::_initialize() {
    // A second join finds m_started set and returns, so the named events are not subscribed twice;
    // without a com root nothing is marked started and a later call may still run.
    if (m_started || !comRoot())
        return;
    m_started = true;
    lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelTemplateChanged", this,
                              "onChannelTemplateChanged");
    // If the own user's info is already there, the template button is checked now; otherwise the
    // check waits for selfInfoCompleted.
    if (comptr<ILumoChannelUserList> users = _userList()) {
        sigslotConnect(users->selfInfoCompleted(), this, &LumoChannelInformation::onSelfInfoLoaded);
        sigslotConnect(users->myUinfoChanged(), this, &LumoChannelInformation::onMyUinfoChanged);
        comptr<ILumoAuthentication> auth =
            getServiceInterface<ILumoAuthentication>(comRoot(), lumo::service::kCommonService);
        if (auth && users->getUserInfo(auth->myUid()))
            _checkTemplateButton();
    }
    if (comptr<ILumoChannelInfomation> info = _channelInfo()) {
        sigslotConnect(info->channelInfoChanged(), this,
                       &LumoChannelInformation::on_getSigChannelTable);
        // Without the ping signal no delay slot is connected, so netStatusUpdate is never emitted
        // and pages only get values by calling getPing.
        if (info->hasPingSignal()) {
            sigslotConnect(info->pingSignal(), this, &LumoChannelInformation::on_getSigGetPing);
            sigslotConnect(info->speakerRttSignal(), this,
                           &LumoChannelInformation::on_getSigGetSpeakerRtt);
        }
        sigslotConnect(info->subSidChanged(), this,
                       &LumoChannelInformation::onCurrentSubChannelChanged);
    }
    // The same named event was subscribed above to onChannelTemplateChanged; this second
    // subscription goes to the slot that resets the template's load state.
    lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelTemplateChanged", this,
                              "on_channel_templateChanged");
    lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "templateDownloadCompletedNotForce",
                              this, "on_template_download_completed_not_force");
    comptr<ILumoTemplateSupport> support;
    // Qt::UniqueConnection keeps a repeated connection from delivering each progress signal twice.
    if (queryInterface(getComService<IKZComStore>(lumo::service::kComStore), support)) {
        connect(
            support.get(),
            SIGNAL(templateDependsLoad(QString, quint32, int, int, ILumoTemplateSupport::Stage)),
            this,
            SLOT(on_getTemplateDependsLoadSignal(QString, quint32, int, int,
                                                 ILumoTemplateSupport::Stage)),
            Qt::UniqueConnection);
        connect(support.get(),
                SIGNAL(componentLoading(QString, quint32, ILumoTemplateSupport::Stage,
                                        ILumoComStoreTaskPtr)),
                this,
                SLOT(on_component_loading(QString, quint32, ILumoTemplateSupport::Stage,
                                          ILumoComStoreTaskPtr)),
                Qt::UniqueConnection);
    }
    comptr<ILumoChannelRulerChecker> checker = _checker();
    // checkResult is a pointer to the checker's result signal; without it nothing is connected,
    // and _checkTemplateButton then decides at once instead of asking asynchronously.
    if (checker && checker->checkResult())
        sigslotConnect(*checker->checkResult(), this,
                       &LumoChannelInformation::on_sigRulerCheckerArrived);
    comptr<ILumoChannelListInfo> list =
        getServiceInterface<ILumoChannelListInfo>(comRoot(), lumo::service::kCommonService);
    if (list) {
        // Adding and removing a favourite both go to one slot, which rereads the state instead of
        // trusting the event's direction.
        sigslotConnect(list->favoriteAdded(), this, &LumoChannelInformation::onChangeFavorChannel);
        sigslotConnect(list->favoriteRemoved(), this,
                       &LumoChannelInformation::onChangeFavorChannel);
    }
    // The home page's defaults: no sub-address and the tag "index".
    m_homePageInfo.insert(QStringLiteral("suburl"), QString());
    m_homePageInfo.insert(QStringLiteral("tag"), QStringLiteral("index"));
}

// ---- Network status ----

int LumoChannelInformation::getPing() {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    if (!info)
        return 0;
    // A refresh is only asked for when the client has the ping signal; the value returned is
    // whatever getPing holds at the time of the call.
    if (info->hasPingSignal())
        info->refreshPing();
    return info->getPing();
}

int LumoChannelInformation::getSpeakerRtt(qreal uid) {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    if (!info)
        return 0;
    // The page passes the uid as a number; it is turned into the client's 64-bit uid before both
    // calls.
    const uint64_t user = lumo::uidFromPage(uid);
    if (info->hasPingSignal())
        info->refreshSpeakerRtt(user);
    return info->getSpeakerRtt(user);
}

namespace {

// A change of more than 5 ms is worth telling.
bool netChanged(uint32_t value, uint32_t last) {
    // The larger value is subtracted from the smaller so the unsigned difference cannot wrap.
    // Example: 40 against 37 gives 3, not told; 50 against 37 gives 13, told.
    return (value > last ? value - last : last - value) > 5;
}

}  // namespace

void LumoChannelInformation::on_getSigGetPing(uint32_t value) {
    // Plain ping values are only reported while no speaker is watched; the speaker slot below
    // takes over otherwise.
    if (m_watchedSpeakerUid != 0)
        return;
    if (netChanged(value, m_lastNetValue))
        emit netStatusUpdate(value);
    // The last value is kept even when not reported, so a slow drift of 3 ms per step is never
    // told.
    m_lastNetValue = value;
}

void LumoChannelInformation::on_getSigGetSpeakerRtt(uint64_t uid, uint32_t value) {
    // Only the watched speaker's round trip counts; it shares m_lastNetValue with the ping slot.
    if (uid != m_watchedSpeakerUid)
        return;
    if (netChanged(value, m_lastNetValue))
        emit netStatusUpdate(value);
    m_lastNetValue = value;
}

// ---- Counts, names and settings ----

quint32 LumoChannelInformation::getTemplateId() {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    if (!info)
        return 0;
    // The template id is read from the bag of the current sub-channel, not of the top channel.
    return PropBagReader(info->getSubChannelInfo(info->getSubSid()).get())
        .getUInt32(nameid::dwTemplateId);
}

bool LumoChannelInformation::requestHomePageActive() {
    comptr<ILumoChannelHomePage> homePage =
        getServiceInterface<ILumoChannelHomePage>(comRoot(), lumo::service::kChannelService);
    return homePage && homePage->isActive();
}

bool LumoChannelInformation::getConfigShareShowStatus() {
    // Absent settings read as "0"; only the stored text "1" counts as shown.
    return KZSettings(QLatin1String(kShareShownGroup))
               .tagValue(QLatin1String(kShareShownTag), QStringLiteral("0"))
               .toInt() == 1;
}

void LumoChannelInformation::setConfigShareShown() {
    KZSettings(QLatin1String(kShareShownGroup))
        .setTagValue(QLatin1String(kShareShownTag), QStringLiteral("1"), true);
}

// The count may pass what an int holds; the page is given the largest an int can say.
int LumoChannelInformation::getOnlinePeople() {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    if (!info)
        return 0;
    // A negative 64-bit count means the client has none, and the 32-bit user count is used
    // instead. Either way the result is capped: 3000000000 gives 2147483647.
    const int64_t online = info->getOnlineCount64();
    if (online < 0)
        return int(std::min<uint32_t>(info->getUserCount32(), INT32_MAX));
    return int(std::min<int64_t>(online, INT32_MAX));
}

bool LumoChannelInformation::getFavorStatus() {
    comptr<ILumoChannelListInfo> list =
        getServiceInterface<ILumoChannelListInfo>(comRoot(), lumo::service::kCommonService);
    return list && list->isFavorite(_currentSid());
}

// The bag argument is ignored; the favourite state is read again for the current channel and sent
// to pages.
void LumoChannelInformation::onChangeFavorChannel(IPropBagWrapper*) {
    lumo::guarded("LumoChannelInformation::onChangeFavorChannel",
                  [&] { emit favorStatusChanged(getFavorStatus()); });
}

uint LumoChannelInformation::getSubChannelUsrCount() {
    comptr<ILumoChannelUserList> users = _userList();
    return users ? users->getUserCount(_currentSubSid()) : 0;
}

QString LumoChannelInformation::getCurrentSubChannelName() {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    if (!info)
        return QString();
    const wchar_t* name =
        PropBagReader(info->getSubChannelInfo(info->getSubSid()).get()).getString(nameid::strName);
    return name ? QString::fromWCharArray(name) : QString();
}

// ---- Logo information ----

void LumoChannelInformation::requestChannelLogoInfo() {
    _emitLogoInfo(_currentSid());
}

void LumoChannelInformation::_emitLogoInfo(uint32_t sid) {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    if (!info)
        return;
    // Without the channel's bag no signal is sent at all, not even an empty map.
    comptr<IPropBagWrapper> bag = info->getSubChannelInfo(sid);
    if (!bag)
        return;
    const PropBagReader channel(bag.get());
    const wchar_t* logoUrl = channel.getString(nameid::strGuildLogoUrl);
    // bGameGuild is true when the type byte is 0. The numbers are wrapped with their exact
    // unsigned types so the map keeps them as quint64 and quint32, and a missing logo address
    // becomes an empty string.
    emit channelLogoInfoChanged({
        {QStringLiteral("bGameGuild"), channel.getByte(nameid::btType) == 0},
        {QStringLiteral("bMedalVioletGuild"), channel.getBool(nameid::bMedalVioletGolenSession)},
        {QStringLiteral("channelJifen"),
         QVariant::fromValue<quint64>(channel.getUInt64(nameid::dw64JiFen))},
        {QStringLiteral("logoIndex"),
         QVariant::fromValue<quint32>(channel.getUInt32(nameid::dwGuildLogo))},
        {QStringLiteral("logoUrl"), logoUrl ? QString::fromWCharArray(logoUrl) : QString()},
        {QStringLiteral("bLimit"), channel.getBool(nameid::bIsLimit)},
    });
}

void LumoChannelInformation::on_getSigChannelTable(int type, IPropBagList* pRowArray, IUnk*) {
    lumo::guarded("LumoChannelInformation::on_getSigChannelTable", [&] {
        // Only table notices of type 2 with rows are looked at.
        if (type != 2 || !pRowArray)
            return;
        const uint32_t sid = _currentSid();
        // The first row whose sid is the current channel refreshes the local medal and the logo
        // facts once; rows of other channels change nothing.
        for (uint32_t i = 0; i < pRowArray->count(); ++i) {
            comptr<IPropBagWrapper> row = pRowArray->record(i);
            if (PropBagReader(row.get()).getUInt32(nameid::dwSid) != sid)
                continue;
            _updateLocalMedal();
            _emitLogoInfo(sid);
            return;
        }
    });
}

// ---- Commands ----

void LumoChannelInformation::sendCommand(QVariantMap params) {
    const QString method = params.value(QStringLiteral("method")).toString();
    const QVariant args = params.value(QStringLiteral("params"));
    // Both a method name and a params entry are needed; unknown method names do nothing.
    if (method.isEmpty() || !args.isValid())
        return;
    if (method == QLatin1String("showApplyChannel")) {
        // showApplyChannel passes params as one unsigned number; text that is not a number becomes
        // 0.
        gexBus()->directCall(QStringLiteral("ChannelService"), QStringLiteral("IChannel"),
                             QStringLiteral("showApplyChannel"),
                             {QVariant::fromValue<quint32>(args.toUInt())});
    } else if (method == QLatin1String("tabJoin")) {
        KZJsonDocument document;
        // For tabJoin the params are JSON text; it must parse to a non-empty object, not an array.
        if (!document.loadFromData(args.toString().toUtf8()))
            return;
        const KZJsonObject root = document.rootObject();
        if (!root.isValid() || root.isArray() || root.size() == 0)
            return;
        // Each id is read as text and turned into a number; text that is not a number gives 0, as
        // QString::toUInt returns on failure.
        const auto number = [&](const wchar_t* key) {
            return QVariant::fromValue<quint32>(QString::fromStdWString(root.get(key)).toUInt());
        };
        gexBus()->directCall(QStringLiteral("ChannelService"), QStringLiteral("IChannel"),
                             QStringLiteral("asyncJoin"),
                             {number(L"sid"), number(L"subId"), number(L"asid")});
    }
}

// Pages hand in any text: only web addresses go to the system, never a file, a program
// or another scheme's handler.
bool LumoChannelInformation::openUrlNativeBroswer(QString url) {
    // The address is checked before it is parsed, and StrictMode parsing makes openUrl fail on an
    // address Qt finds invalid.
    if (!lumo::isWebAddress(url))
        return false;
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

bool LumoChannelInformation::copyChannelId() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return false;
    comptr<ILumoChannelInfomation> info = _channelInfo();
    const uint32_t asid = info ? info->getAsid() : 0;
    const uint32_t subSid = info ? info->getSubSid() : 0;
    clipboard->setText(QStringLiteral("lumo://pd-[sid=%1&subid=%2]").arg(asid).arg(subSid));
    return true;
}

void LumoChannelInformation::onLumoGameHall() {
    // Today's month and day are stored as two-digit text, e.g. "03" and "05" for the fifth of
    // March, before the ticket is handed on.
    const QDate today = QDate::currentDate();
    KZSettings config(QStringLiteral("config"));
    config.setTagValue(QStringLiteral("config/gamelobby/Math"),
                       today.toString(QStringLiteral("MM")), true);
    config.setTagValue(QStringLiteral("config/gamelobby/day"), today.toString(QStringLiteral("dd")),
                       true);
    comptr<ILumoTicketSimulator> simulator =
        getServiceInterface<ILumoTicketSimulator>(comRoot(), lumo::service::kCommonService);
    // The ticket goes only through the simulator service; without it only the date is stored.
    if (simulator)
        simulator->handleTicket(QStringLiteral("qmvp"),
                                QStringLiteral("key=DEFAULT&from=from_channel"));
}

// ---- Debugging ----

QVariantMap LumoChannelInformation::queryDebugInfo() {
    // The component's version as the root object "Lumo" shows it to pages.
    lumo::AppContext* app = lumo::AppContext::current();
    comptr<IKZComponentMiscInfo> component;
    // Without an app context or the component interface the version is 0, which falls below
    // kFirstNumberedVersion.
    const qint64 version = app && queryInterface(comRoot(), component)
                               ? quarnVersionText(component->versionNumber()).toLongLong()
                               : 0;
    // Below that version pages get only version and port, both 0, and none of the process facts.
    if (version < kFirstNumberedVersion)
        return {{QStringLiteral("version"), 0}, {QStringLiteral("port"), 0}};
    QVariantMap answer{
        {QStringLiteral("version"), version},
        {QStringLiteral("port"), app->debugPort()},
        {QStringLiteral("info"),
         QString::fromUtf8(isInsideClientProcess() ? "频道在lumo, pid:" : "频道独立, pid:") +
             QString::number(GetCurrentProcessId())},
    };
    const QDir folder(
        QString::fromStdWString(lumoutils::GetModuleDir(lumo::AppContext::moduleHandle())));
    // Files in the module's folder whose names start with "~" are listed unsorted; the first one
    // found, if any, is sent as "md5".
    const QStringList marked =
        folder.entryList({QStringLiteral("~*")}, QDir::Files, QDir::Unsorted);
    if (!marked.isEmpty())
        answer.insert(QStringLiteral("md5"), marked.first());
    return answer;
}
