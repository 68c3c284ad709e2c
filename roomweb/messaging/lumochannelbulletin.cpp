// "ChannelBulletin": the object, its wiring to the client and the bulletin itself. The
// on-air card and the web feeds are in files of their own.
#include "roomweb/messaging/lumochannelbulletin.h"

#include <QMetaMethod>
#include <QMetaType>
#include <QTimer>
#include <algorithm>
#include <set>

#include "client/bulletinwidget.h"
#include "client/channeladdon.h"
#include "client/channelfollow.h"
#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "client/maixulist.h"
#include "client/utilityservices.h"
#include "gexfw/bus.h"
#include "gexfw/framewindow.h"
#include "gexfw/settings.h"
#include "gexfw/widgets.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/processcounter.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/messaging/lumochannellegacyui.h"

namespace {

// Log tag for the refusal that setBulletinContent writes when the text is too long.
const char* const kTag = "LumoChannelBulletin";
// The setting group and tag of the closed sub-channel list: read once in the constructor, and
// rewritten in full by each saveClosedChannelConfig.
const QString kSettingGroup = QStringLiteral("channel");
const QString kClosedChannelsTag = QStringLiteral("channel/bulletin/closedwebchannels");
// The right the checker is asked about before the edit answer is read.
constexpr uint32_t kEditBulletinRight = 16;
// In UTF-16 units.
constexpr int kMaxBulletinLength = 1000;

// The bus target of moreLiveShow and asyncJoin, which reach the client's channel service by name
// through directCall.
const QString kChannelBusService = QStringLiteral("ChannelService");
const QString kChannelBusInterface = QStringLiteral("IChannel");

// A missing string in the bag gives an empty QString rather than a null conversion, so callers get
// "" for a sub-channel without a bulletin.
QString bagText(IPropBagWrapper* bag, const NAME_ID& id) {
    const wchar_t* text = PropBagReader(bag).getString(id);
    return text ? QString::fromWCharArray(text) : QString();
}

}  // namespace

// m_identity is taken from the process counter once and never changes; the checker's answers and
// the user-information replies use it to tell this object's requests from others'. The timer is a
// child, so it is destroyed with the object.
LumoChannelBulletin::LumoChannelBulletin(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelBulletin", Reach::DynamicProperty),
      m_refreshTimer(new QTimer(this)),
      m_identity(lumo::nextCounterValue()) {
    // Precise: the server sets the period of its live feed, and a coarse timer may ask
    // again up to 5 % sooner.
    m_refreshTimer->setTimerType(Qt::PreciseTimer);
    // Registers INT32 and UID_T by name so that signals and the string-based SIGNAL/SLOT
    // connections that carry these types can be resolved by Qt's meta-type system.
    qRegisterMetaType<INT32>("INT32");
    qRegisterMetaType<UID_T>("UID_T");
    // An empty stored value leaves m_closedChannels as default-constructed; only a non-empty one
    // is parsed.
    const QString stored = KZSettings(kSettingGroup).tagValue(kClosedChannelsTag, QString());
    if (!stored.isEmpty())
        m_closedChannels = lumo::bulletin::parseClosedChannels(stored);
}

// The client's connections end with the has_slots base, the live response's with this
// QObject.
LumoChannelBulletin::~LumoChannelBulletin() = default;

comptr<ILumoChannelInfomation> LumoChannelBulletin::_channelInfo() {
    return _channelService<ILumoChannelInfomation>();
}

comptr<ILumoChannelRulerChecker> LumoChannelBulletin::_checker() {
    return _channelService<ILumoChannelRulerChecker>();
}

// Null when the channel window service is absent or has no frame; callers that search for child
// widgets check for this.
QWidget* LumoChannelBulletin::_frameWindow() {
    comptr<ILumoChannelWindow> window = _channelService<ILumoChannelWindow>();
    return window ? window->getChannelFrameWindow() : nullptr;
}

// ---- Wiring and loading ----

bool LumoChannelBulletin::initialize() {
    // Loading runs only after the whole wiring succeeded, so a panel is never filled with state
    // that no notice would keep current. The guard's fallback result is false.
    return lumo::guarded("LumoChannelBulletin::initialize", false, [&] {
        if (!_wire())
            return false;
        _load();
        return true;
    });
}

// Each client signal skips a receiver already connected, and the Qt connections are
// unique, so a second call connects nothing twice. A part that is missing ends the wiring
// where the card needs it; what was connected before stays.
bool LumoChannelBulletin::_wire() {
    // Without the channel information nothing at all is connected and initialize returns false.
    comptr<ILumoChannelInfomation> info = _channelInfo();
    if (!info)
        return false;
    // UniqueConnection keeps a repeated initialize from firing onRefreshTimeout twice per tick.
    connect(m_refreshTimer, &QTimer::timeout, this, &LumoChannelBulletin::onRefreshTimeout,
            Qt::UniqueConnection);
    sigslotConnect(info->channelInfoChanged(), this, &LumoChannelBulletin::onChannelInfoChanged);
    comptr<ILumoChannelRulerChecker> checker = _checker();
    // Only a checker that offers a result notice is connected; one without it is read
    // synchronously in _checkEditRight.
    if (checker && checker->checkResult())
        sigslotConnect(*checker->checkResult(), this, &LumoChannelBulletin::onRightsReady);
    // The user list is optional: it is asked of the channel information, and without it user
    // changes simply do not recheck the edit right.
    comptr<ILumoChannelUserList> users;
    if (queryInterface(info, users))
        sigslotConnect(users->usersInfoChanged(), this, &LumoChannelBulletin::onUsersInfoChanged);
    sigslotConnect(info->subSidChanged(), this, &LumoChannelBulletin::onSubSidChanged);
    comptr<ILumoChannelBulletinWidget> widget = _channelService<ILumoChannelBulletinWidget>();
    if (widget)
        sigslotConnect(widget->bulletinChanged(), this, &LumoChannelBulletin::onBulletinChanged);
    // The card's wiring comes last. If it returns false, initialize fails and _load is skipped,
    // but the bulletin connections made above stay in place.
    return _wireCard(_maiXu().get());
}

// The follow query must come after _refreshCard, because _refreshCard is what sets m_cardUid to
// the current speaker (0 without one).
void LumoChannelBulletin::_load() {
    _requestAdvertisements();
    _checkEditRight();
    _loadBulletinText();
    _refreshCard();
    comptr<ILumoChannelFollow> follow = _channelService<ILumoChannelFollow>();
    if (follow)
        follow->queryFollowInfo(m_cardUid);
}

// Channel changes may change the sub-channel or the user's role, so the edit right is asked for
// again before pages hear of the change.
void LumoChannelBulletin::onChannelInfoChanged(int, IPropBagList*, IUnk*) {
    lumo::guarded("LumoChannelBulletin::onChannelInfoChanged", [&] {
        _checkEditRight();
        emit channelInfoChanged();
    });
}

void LumoChannelBulletin::onUsersInfoChanged(IUserInfoChange*) {
    lumo::guarded("LumoChannelBulletin::onUsersInfoChanged", [&] { _checkEditRight(); });
}

void LumoChannelBulletin::onSubSidChanged(uint32_t) {
    lumo::guarded("LumoChannelBulletin::onSubSidChanged", [&] {
        _checkEditRight();
        emit curSubSidChanged();
    });
}

// The new text is read from the bulletin widget, not from the channel's property bag, and cached
// in m_bulletinText.
void LumoChannelBulletin::onBulletinChanged() {
    lumo::guarded("LumoChannelBulletin::onBulletinChanged", [&] {
        comptr<ILumoChannelBulletinWidget> widget = _channelService<ILumoChannelBulletinWidget>();
        if (!widget)
            return;
        m_bulletinText = widget->bulletinText();
        emit bulletinContentChanged(m_bulletinText);
    });
}

// ---- The edit right ----

// A checker that answers later names this object by its identity; one that offers no
// answer notice is read at once.
void LumoChannelBulletin::_checkEditRight() {
    // Without a checker no canEditBulletin is emitted, so pages keep whatever they last had.
    comptr<ILumoChannelRulerChecker> checker = _checker();
    if (!checker)
        return;
    if (!checker->checkResult()) {
        _emitEditRight();
        return;
    }
    comptr<ILumoChannelInfomation> info = _channelInfo();
    // Asks about right 16 for the own sub-channel (0 without channel information). m_identity is
    // the cookie, and the answer comes back through onRightsReady.
    const std::string request = checker->prepareCheck({kEditBulletinRight});
    checker->asyncCheck(info ? info->getSubSid() : 0, 0, m_identity, request);
}

// The checker's result notice is shared by every requester, so answers to other cookies are
// ignored.
void LumoChannelBulletin::onRightsReady(uintptr_t requester) {
    if (requester != m_identity)
        return;
    lumo::guarded("LumoChannelBulletin::onRightsReady", [&] { _emitEditRight(); });
}

void LumoChannelBulletin::_emitEditRight() {
    emit canEditBulletin(_editRight());
}

// The checker must expose the channel information itself. The current sub-channel is selected
// before asking, so the answer is about that sub-channel.
bool LumoChannelBulletin::_editRight() {
    comptr<ILumoChannelRulerChecker> checker = _checker();
    comptr<ILumoChannelInfomation> info;
    if (!checker || !queryInterface(checker, info))
        return false;
    checker->selectChannel(info->getSubSid(), 0, 0);
    return checker->canEditBulletin();
}

bool LumoChannelBulletin::bulletinEditable() {
    return lumo::guarded("LumoChannelBulletin::bulletinEditable", false,
                         [&] { return _editRight(); });
}

// ---- The bulletin text ----

void LumoChannelBulletin::_loadBulletinText() {
    // Without the bag of the own sub-channel, both m_bulletinText and the page are left unchanged.
    comptr<ILumoChannelInfomation> info = _channelInfo();
    comptr<IPropBagWrapper> bag = info ? info->getSubChannelInfo(info->getSubSid()) : nullptr;
    if (!bag)
        return;
    m_bulletinText = bagText(bag.get(), nameid::strBulletin);
    emit bulletinContentChanged(m_bulletinText);
}

// Reads the bag afresh on each call rather than returning m_bulletinText.
QString LumoChannelBulletin::getBulletinContent() {
    return lumo::guarded("LumoChannelBulletin::getBulletinContent", QString(), [&] {
        comptr<ILumoChannelInfomation> info = _channelInfo();
        comptr<IPropBagWrapper> bag = info ? info->getSubChannelInfo(info->getSubSid()) : nullptr;
        return bag ? bagText(bag.get(), nameid::strBulletin) : QString();
    });
}

// The limit counts QString units: 1000 units are sent, 1001 are refused. m_bulletinText is not
// touched here; the accepted text returns through onBulletinChanged.
void LumoChannelBulletin::setBulletinContent(QString data) {
    lumo::guarded("LumoChannelBulletin::setBulletinContent", [&] {
        if (data.size() > kMaxBulletinLength) {
            LUMO_LOG(kTag, 1) << "Bulletin content is too long, please edit again.";
            return;
        }
        comptr<ILumoChannelManager> manager = _channelService<ILumoChannelManager>();
        comptr<ILumoChannelInfomation> info;
        // The sub-channel id comes from the channel information that the manager itself exposes; a
        // manager without it sends nothing.
        if (!manager || !queryInterface(manager, info))
            return;
        manager->setBulletin(info->getSubSid(), data.toStdWString());
    });
}

void LumoChannelBulletin::showBulletinEditFrame() {
    lumo::guarded("LumoChannelBulletin::showBulletinEditFrame", [&] {
        comptr<ILumoChannelBulletinWidget> widget = _channelService<ILumoChannelBulletinWidget>();
        if (widget)
            widget->showEditFrame();
    });
}

bool LumoChannelBulletin::isLiveRecommendHidden() {
    return lumo::guarded("LumoChannelBulletin::isLiveRecommendHidden", false, [&] {
        comptr<ILumoChannelInfomation> info = _channelInfo();
        // Reads the top channel's bag (getSid), not the sub-channel's, because the flag belongs to
        // the channel as a whole.
        comptr<IPropBagWrapper> bag = info ? info->getSubChannelInfo(info->getSid()) : nullptr;
        return PropBagReader(bag.get()).getBool(nameid::bHideRecommendedLayer);
    });
}

// ---- Closed sub-channels ----

bool LumoChannelBulletin::isClosedChannel(quint32 ssid) {
    // A linear scan that matches only the pair's first member, the sub-channel id.
    return std::any_of(m_closedChannels.begin(), m_closedChannels.end(),
                       [&](const auto& pair) { return pair.first == ssid; });
}

// The list in memory is trimmed as the stored one is, so that it answers alike after a
// restart.
void LumoChannelBulletin::saveClosedChannelConfig(quint32 ssid, bool visible) {
    lumo::guarded("LumoChannelBulletin::saveClosedChannelConfig", [&] {
        // Every earlier entry for ssid is dropped first, so repeated calls never leave duplicates.
        // Making a sub-channel visible simply removes it; hiding it re-adds it with 0.
        m_closedChannels.erase(std::remove_if(m_closedChannels.begin(), m_closedChannels.end(),
                                              [&](const auto& pair) { return pair.first == ssid; }),
                               m_closedChannels.end());
        if (!visible)
            m_closedChannels.append({ssid, 0});
        lumo::bulletin::trimClosedChannels(m_closedChannels);
        KZSettings(kSettingGroup)
            .setTagValue(kClosedChannelsTag, lumo::bulletin::formatClosedChannels(m_closedChannels),
                         true);
    });
}

// ---- The client's frames and bus ----

void LumoChannelBulletin::moreLiveShow() {
    lumo::guarded("LumoChannelBulletin::moreLiveShow", [&] {
        gexBus()->directCall(kChannelBusService, kChannelBusInterface,
                             QStringLiteral("asyncOpenGlimmerdomeTab"),
                             {QStringLiteral("tabPid=1011")});
    });
}

void LumoChannelBulletin::asyncJoin(quint32 sid, quint32 ssid) {
    lumo::guarded("LumoChannelBulletin::asyncJoin", [&] {
        // A sub-channel of 0 means the channel itself: asyncJoin(500, 0) sends {500, 500, 0}.
        gexBus()->directCall(kChannelBusService, kChannelBusInterface, QStringLiteral("asyncJoin"),
                             {sid, ssid != 0 ? ssid : sid, 0u});
    });
}

// The legacy UI's header menu fires the client's invitation.
void LumoChannelBulletin::showInviteFrame() {
    lumo::guarded("LumoChannelBulletin::showInviteFrame", [&] {
        QObject* channel = parent();
        // Only a direct child named "LegacyUI" of the channel counts; without it, or without its
        // header menu, nothing happens.
        auto* legacy = channel ? channel->findChild<LumoChannelLegacyUI*>(
                                     QStringLiteral("LegacyUI"), Qt::FindDirectChildrenOnly)
                               : nullptr;
        if (!legacy)
            return;
        if (QSharedPointer<LumoChannelLegacyMenu> menu = legacy->getHeaderContextMenu())
            menu->triggerAction(QStringLiteral("inviteFollowers"));
    });
}

namespace {

// The handler is asked of the service's plain interface and keeps the panel.
IChannelAddonPanel* addonPanel(const comptr<IUnk>& service, comptr<IChannelAddonHandler>& handler) {
    // The handler is an out-parameter so that the caller's comptr outlives each use of the
    // returned raw panel pointer.
    return queryInterface(service, handler) ? handler->addonPanel() : nullptr;
}

}  // namespace

void LumoChannelBulletin::showBulletinMgr() {
    lumo::guarded("LumoChannelBulletin::showBulletinMgr", [&] {
        comptr<IChannelAddonHandler> handler;
        if (IChannelAddonPanel* panel = addonPanel(_channelService<IUnk>(), handler))
            panel->actOnButton(QStringLiteral("settingButton"));
    });
}

QVariantList LumoChannelBulletin::getBulletinIds() {
    return lumo::guarded("LumoChannelBulletin::getBulletinIds", QVariantList(), [&] {
        QVariantList ids;
        comptr<IChannelAddonHandler> handler;
        IChannelAddonPanel* panel = addonPanel(_channelService<IUnk>(), handler);
        if (!panel)
            return ids;
        QList<quint32> numbers;
        // The panel fills a list of numbers, which is converted for pages; without the panel the
        // list is empty.
        panel->getBulletinIds(numbers);
        for (quint32 id : numbers)
            ids << id;
        return ids;
    });
}

// The picture behaves as if clicked: its "clicked()" is invoked by name.
void LumoChannelBulletin::showIconBindingFrame() {
    lumo::guarded("LumoChannelBulletin::showIconBindingFrame", [&] {
        QWidget* frame = _frameWindow();
        auto* icon =
            frame ? frame->findChild<GexImageWidget*>(QStringLiteral("iconBinding")) : nullptr;
        if (!icon)
            return;
        // indexOfMethod needs the normalized signature; a widget without a clicked() method is
        // left alone.
        const int index = icon->metaObject()->indexOfMethod("clicked()");
        if (index >= 0)
            icon->metaObject()->method(index).invoke(icon);
    });
}
