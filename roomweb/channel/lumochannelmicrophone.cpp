/*
 * Keeps the own user's view of the microphone queue. _reload loads the queue's members and the
 * stored mode from the client, and the client's queue and channel events then keep them current.
 * _computePanel reads both, and _emitPanelInfo sends its map to pages. Nearly every event ends in
 * _refreshPermissions, which either asks the checker asynchronously with m_cookie naming the
 * request, so that _on_checkResult publishes only its own answers, or publishes at once. Page
 * requests look up the queue afresh on each call and run inside lumo::guarded with a default
 * answer.
 */
#include "roomweb/channel/lumochannelmicrophone.h"

#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "client/commonservice.h"
#include "client/utilityservices.h"
#include "gexfw/framewindow.h"
#include "gexfw/settings.h"
#include "gexfw/widgets.h"
#include "roomweb/channel/lumochannelmicrophonelist.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/core/processcounter.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

const char* const kTag = "LumoCefMicrophone";

// Leaving stays disabled this long after the own user joined the queue.
constexpr int kLeaveDisabledMs = 10000;
// The role that marks the channel's owner.
constexpr uint32_t kOwnerRole = 255;
// The queue modes.
constexpr int kFreeMode = 0;
// Modes 0 through 2 are the ones changeMicrophoneStyle accepts; the value 1 between them needs no
// constant of its own.
constexpr int kQueueMode = 2;

// The group and tag that writeFirstQueueSetting writes; _computePanel reads the same pair through
// its own literals, so the two must change together.
const char* const kFirstJoinGroup = "misc";
const char* const kFirstJoinTag = "misc/Channel/webJoinedMaixu";

// Used only for the mode-switch log line; any value other than 0, 1 or 2 gives an empty string.
QString modeName(int mode) {
    switch (mode) {
        case 0:
            return QStringLiteral(u"自由模式");
        case 1:
            return QStringLiteral(u"主席模式");
        case 2:
            return QStringLiteral(u"麦序模式");
        default:
            return QString();
    }
}

// Inclusive range: 1 passes as well, so changeMicrophoneStyle(1) is sent on, while -1 or 3 is
// turned down.
bool isQueueMode(int mode) {
    return mode >= kFreeMode && mode <= kQueueMode;
}

}  // namespace

// Each object draws its own cookie from the process counter, so that checker answers meant for
// another object can be told apart.
LumoChannelMicrophone::LumoChannelMicrophone(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelMicrophone", Reach::DynamicProperty),
      m_cookie(lumo::nextCounterValue()) {
    // The rows are a child of this object; m_queueModel is a QPointer, so the null check in
    // queryMicrophoneInfo also covers the rows having been deleted.
    m_queueModel = new LumoChannelMicrophoneList(this, comRoot);
}

// The has_slots base ends the client's connections; the queue's rows are a child.
LumoChannelMicrophone::~LumoChannelMicrophone() = default;

void LumoChannelMicrophone::queryMicrophoneInfo() {
    lumo::guarded("LumoChannelMicrophone::queryMicrophoneInfo", [&] {
        // Until a connection has succeeded, each call loads the queue and connects; when _reload
        // finds no queue, m_inited stays false, nothing is connected and the next call starts
        // over.
        if (!m_inited) {
            const bool reloaded = _reload();
            LUMO_LOG(kTag, 1) << "LumoChannelMicrophone _construct: " << int(reloaded);
            if (reloaded) {
                const bool connected = _connectSignals();
                LUMO_LOG(kTag, 1) << "LumoChannelMicrophone _connectSignals: " << int(connected);
                if (connected)
                    m_inited = true;
                else
                    disconnect_all();  // the next call tries again from nothing
            }
        }
        // The rows are reloaded and the panel published on every call, whether or not the
        // connection succeeded.
        if (m_queueModel)
            m_queueModel->reload();
        _emitPanelInfo();
        // Permissions are asked for again only once connected, since before that no slot is
        // listening for the checker's answer.
        if (m_inited)
            _refreshPermissions();
    });
}

bool LumoChannelMicrophone::_reload() {
    comptr<ILumoChannelMaiXuList> queue =
        getServiceInterface<ILumoChannelMaiXuList>(comRoot(), lumo::service::kChannelService);
    if (!queue)
        return false;
    // The member set is replaced wholesale, not merged, so uids left over from earlier events are
    // dropped.
    const QList<UID_T> uids = queue->getMaiXuList();
    m_queueMembers = QSet<UID_T>(uids.cbegin(), uids.cend());
    m_channelStyle = int(queue->getMaiXuStyle());
    _refreshPermissions();
    return true;
}

bool LumoChannelMicrophone::_connectSignals() {
    comptr<ILumoChannelInfomation> info =
        getServiceInterface<ILumoChannelInfomation>(comRoot(), lumo::service::kChannelService);
    comptr<ILumoChannelMaiXuList> queue;
    // Both the information interface and the queue reached through it are required; the checker
    // and the user list are optional, and their signals are simply skipped when absent.
    if (!info || !queryInterface(info, queue))
        return false;
    comptr<ILumoChannelRulerChecker> checker;
    if (queryInterface(info, checker)) {
        // checkResult may be null; this is the same test _refreshPermissions uses to choose
        // between asking asynchronously and publishing at once.
        if (sigslot::signal1<uintptr_t>* answered = checker->checkResult())
            sigslotConnect(*answered, this, &LumoChannelMicrophone::_on_checkResult);
    }
    comptr<ILumoChannelUserList> users;
    if (queryInterface(info, users))
        sigslotConnect(users->usersInfoChanged(), this,
                       &LumoChannelMicrophone::_on_usersInfoChanged);
    sigslotConnect(info->informationChanged(), this,
                   &LumoChannelMicrophone::_on_informationChanged);
    sigslotConnect(info->maiXuModeChanged(), this, &LumoChannelMicrophone::_on_maiXuModeChanged);

    sigslotConnect(queue->queueAdded(), this, &LumoChannelMicrophone::_on_added);
    sigslotConnect(queue->queueRemoved(), this, &LumoChannelMicrophone::_on_removed);
    sigslotConnect(queue->queueCleared(), this, &LumoChannelMicrophone::_on_cleared);
    sigslotConnect(queue->queueControlled(), this, &LumoChannelMicrophone::_on_controlled);
    sigslotConnect(queue->queueReleased(), this, &LumoChannelMicrophone::_on_released);
    sigslotConnect(queue->queueAllowed(), this, &LumoChannelMicrophone::_on_allowed);
    sigslotConnect(queue->queueForbidden(), this, &LumoChannelMicrophone::_on_forbidden);
    sigslotConnect(queue->queueTime(), this, &LumoChannelMicrophone::_on_queueTime);
    sigslotConnect(queue->queueReset(), this, &LumoChannelMicrophone::_on_reset);
    // These Qt signals are connected by text: the strings carry the prefixes that SIGNAL and SLOT
    // would add (2 for a signal, 1 for a slot), and UniqueConnection keeps a repeated call from
    // doubling them.
    queue->connect("2multiMaiInvited(UID_T)", this, "1on_multiMaiInvited(UID_T)",
                   Qt::UniqueConnection);
    queue->connect("2multiMaiChanged(UID_T, UID_T, bool)", this,
                   "1on_multiMaiChanged(UID_T, UID_T, bool)", Qt::UniqueConnection);
    // Its outcome does not affect the return value.
    _connectGrabResult();

    // Precise: a coarse timer may fire up to 5 % early, and pages would be told that
    // leaving is allowed before the ten seconds are up.
    m_leaveTimer.setTimerType(Qt::PreciseTimer);
    // Single shot: each join starts one ten-second wait, and QTimer::start on a running timer
    // restarts the count.
    m_leaveTimer.setSingleShot(true);
    m_leaveTimer.setInterval(kLeaveDisabledMs);
    connect(&m_leaveTimer, &QTimer::timeout, this, &LumoChannelMicrophone::on_enableLeaveTimeout,
            Qt::UniqueConnection);
    // Once the queue has been found the answer is true; the optional parts never make it fail.
    return true;
}

// Without the channel window or its widget there is no grab result to hear of; that
// does not keep the rest from working.
void LumoChannelMicrophone::_connectGrabResult() {
    comptr<ILumoChannelWindow> window =
        getComService<ILumoChannelWindow>(lumo::service::kChannelService);
    GexFrameWindow* frame = window ? window->getChannelFrameWindow() : nullptr;
    // Looked up by object name among the frame's descendants; a widget under another name leaves
    // the grab result unconnected.
    auto* widget =
        frame ? frame->findChild<GexWidget*>(QStringLiteral("micphoneListWidget")) : nullptr;
    if (!widget)
        return;
    connect(widget, SIGNAL(sigSendGrapeRes(quint32, quint64, quint32)), this,
            SLOT(on_sigSendGrapeRes(quint32, quint64, quint32)), Qt::UniqueConnection);
}

bool LumoChannelMicrophone::_request(const char* where, const char16_t* verb, const char* what,
                                     void (ILumoChannelMaiXuList::*call)()) {
    // A fresh lookup of the queue on each call; a missing queue answers false, which is also the
    // default passed to guarded.
    return lumo::guarded(where, false, [&] {
        comptr<ILumoChannelMaiXuList> queue =
            getServiceInterface<ILumoChannelMaiXuList>(comRoot(), lumo::service::kChannelService);
        if (!queue)
            return false;
        LUMO_LOG(kTag, 1) << verb << what;
        ((*queue).*call)();
        return true;
    });
}

// clang-format off
bool LumoChannelMicrophone::joinMicrophoneList()    { return _request(__func__, u"抢麦 ", " join microphone list",    &ILumoChannelMaiXuList::joinMaixu); }
bool LumoChannelMicrophone::leaveMicrophoneList()   { return _request(__func__, u"下麦 ", " leave microphone list",   &ILumoChannelMaiXuList::leaveMaixu); }
bool LumoChannelMicrophone::controlMicrophoneList() { return _request(__func__, u"控麦 ", " control microphone list", &ILumoChannelMaiXuList::kongMai); }
bool LumoChannelMicrophone::openMicrophoneList()    { return _request(__func__, u"放麦 ", " open microphone list",    &ILumoChannelMaiXuList::fangMai); }
bool LumoChannelMicrophone::forbidMicrophoneList()  { return _request(__func__, u"禁麦 ", " forbid microphone list",  &ILumoChannelMaiXuList::forbidMaixu); }
bool LumoChannelMicrophone::allowMicrophoneList()   { return _request(__func__, u"开麦 ", " allow microphone list",   &ILumoChannelMaiXuList::allowMaixu); }
// clang-format on

bool LumoChannelMicrophone::changeMicrophoneStyle(int style) {
    return lumo::guarded("LumoChannelMicrophone::changeMicrophoneStyle", false, [&] {
        comptr<ILumoChannelManager> manager =
            getServiceInterface<ILumoChannelManager>(comRoot(), lumo::service::kChannelService);
        // No manager, or a mode outside 0..2, gives false without asking the client; a mode equal
        // to the stored one gives true and sends nothing.
        if (!manager || !isQueueMode(style))
            return false;
        // Compared with the stored mode, which changes only when the client reports it, so a
        // second call with the same new mode before that report is sent again.
        if (style != m_channelStyle) {
            const uint32_t subSid = currentSubSid();
            LUMO_LOG(kTag, 1) << u"切换麦序模式，当前子频道：" << subSid
                              << ",old style =" << m_channelStyle << ",new style =" << style
                              << u",从" << modeName(m_channelStyle) << u" 切换到 "
                              << modeName(style);
            // The request names the sub-channel current at the moment of the call.
            manager->setChannelStyle(subSid, style);
        }
        return true;
    });
}

// Returns the stored mode, set by _reload and the mode-change event; unlike getMaiXuStyle, it asks
// nothing of the client.
int LumoChannelMicrophone::currentChannelStyle() {
    return m_channelStyle;
}

int LumoChannelMicrophone::getMaiXuStyle() {
    return lumo::guarded("LumoChannelMicrophone::getMaiXuStyle", 0, [&] {
        comptr<ILumoChannelMaiXuList> queue =
            getServiceInterface<ILumoChannelMaiXuList>(comRoot(), lumo::service::kChannelService);
        // Without the queue the answer is 0, the same value as free mode.
        return queue ? int(queue->getMaiXuStyle()) : 0;
    });
}

// The panel is not recomputed here; from the next emission on, webJoinedMaixu reads false, because
// the panel compares this tag with "0".
void LumoChannelMicrophone::writeFirstQueueSetting() {
    KZSettings(QString::fromLatin1(kFirstJoinGroup))
        .setTagValue(QString::fromLatin1(kFirstJoinTag), QStringLiteral("1"), true);
}

qreal LumoChannelMicrophone::currentSpeaker() {
    return lumo::guarded("LumoChannelMicrophone::currentSpeaker", qreal(0), [&] {
        comptr<ILumoChannelMaiXuList> queue =
            getServiceInterface<ILumoChannelMaiXuList>(comRoot(), lumo::service::kChannelService);
        // The uid is converted to a double for pages, so values above 2^53 may be rounded.
        return queue ? qreal(queue->getCurrentSpeaker()) : qreal(0);
    });
}

// The uids are compared whole: as doubles, uids above 2^53 that differ could look equal.
// Nobody holds the microphone while the speaker is 0, not even a user whose uid is not
// known yet.
bool LumoChannelMicrophone::currentSpeakerIsSelf() {
    return lumo::guarded("LumoChannelMicrophone::currentSpeakerIsSelf", false, [&] {
        comptr<ILumoAuthentication> auth =
            getServiceInterface<ILumoAuthentication>(comRoot(), lumo::service::kCommonService);
        if (!auth)
            return false;
        comptr<ILumoChannelMaiXuList> queue =
            getServiceInterface<ILumoChannelMaiXuList>(comRoot(), lumo::service::kChannelService);
        const UID_T speaker = queue ? queue->getCurrentSpeaker() : 0;
        return speaker != 0 && auth->myUid() == speaker;
    });
}

bool LumoChannelMicrophone::currentSpeakerIsOW() {
    return lumo::guarded("LumoChannelMicrophone::currentSpeakerIsOW", false, [&] {
        comptr<ILumoChannelMaiXuList> queue =
            getServiceInterface<ILumoChannelMaiXuList>(comRoot(), lumo::service::kChannelService);
        const UID_T speaker = queue ? queue->getCurrentSpeaker() : 0;
        // With no speaker the answer is false before any user lookup.
        if (speaker == 0)
            return false;
        comptr<ILumoChannelUserList> users =
            getComService<ILumoChannelUserList>(lumo::service::kChannelService);
        if (!users)
            return false;
        comptr<IPropBagWrapper> bag = users->getUserInfo(speaker);
        // Only a role of exactly 255 counts; any other role, higher or lower, gives false.
        return PropBagReader(bag.get()).getUInt32(nameid::dwRole) == kOwnerRole;
    });
}

QVariantList LumoChannelMicrophone::currentMaiXuList() {
    return lumo::guarded("LumoChannelMicrophone::currentMaiXuList", QVariantList(), [&] {
        QVariantList uids;
        comptr<ILumoChannelMaiXuList> queue =
            getComService<ILumoChannelMaiXuList>(lumo::service::kChannelService);
        if (!queue)
            return uids;
        // Uids keep the queue's order, each as a double for JavaScript; a missing or empty queue
        // gives an empty list.
        for (UID_T uid : queue->getMaiXuList())
            uids.append(qreal(uid));
        return uids;
    });
}

void LumoChannelMicrophone::replyMutiMaiInvite(qreal uid, bool accept) {
    lumo::guarded("LumoChannelMicrophone::replyMutiMaiInvite", [&] {
        comptr<ILumoChannelMaiXuList> queue =
            getComService<ILumoChannelMaiXuList>(lumo::service::kChannelService);
        if (queue)
            queue->replyMutiMaiInvite(lumo::uidFromPage(uid), accept);
    });
}

void LumoChannelMicrophone::on_sigSendGrapeRes(quint32 res, quint64 toUid, quint32 grapeSource) {
    // The own uid is only logged; the signal passes the widget's result and source on unchanged
    // and toUid as a double.
    LUMO_LOG(kTag, 1) << "on_sigSendGrapeRes res=" << res << ", myUid=" << currentMyUid()
                      << ", toUid=" << toUid << ", grapeSource=" << grapeSource;
    emit sendGrapeRes(res, qreal(toUid), grapeSource);
}

void LumoChannelMicrophone::on_enableLeaveTimeout() {
    // When the timer has just fired, stopping it does nothing, but a direct call to this slot also
    // ends a wait still running.
    m_leaveTimer.stop();
    emit setLeaveMaixuStatus(true);
}

// Both multi-microphone relays only convert uids to doubles for pages.
void LumoChannelMicrophone::on_multiMaiInvited(UID_T invitor) {
    emit multiMaiInvited(qreal(invitor));
}

void LumoChannelMicrophone::on_multiMaiChanged(UID_T adminUid, UID_T userId, bool beAdded) {
    emit multiMaiChanged(qreal(adminUid), qreal(userId), beAdded);
}

void LumoChannelMicrophone::_on_added(QList<UID_T> uids) {
    lumo::guarded("LumoChannelMicrophone::_on_added", [&] {
        const uint64_t myUid = currentMyUid();
        // Every added uid enters the set; only the own uid also starts the leave wait, tells pages
        // of the push, disables leaving and asks for permissions. Example: added [7, 42] with own
        // uid 42 inserts both, and the own-user steps run once.
        for (UID_T uid : uids) {
            m_queueMembers.insert(uid);
            if (uid != myUid)
                continue;
            // The timer starts before leaving is disabled, so that its timeout ten seconds on
            // re-enables it.
            m_leaveTimer.start();
            emit pushToMaixu(qreal(uid));
            emit setLeaveMaixuStatus(false);
            _refreshPermissions();
        }
    });
}

void LumoChannelMicrophone::_on_removed(QList<UID_T> uids) {
    lumo::guarded("LumoChannelMicrophone::_on_removed", [&] {
        const uint64_t myUid = currentMyUid();
        // Mirrors _on_added without the timer: a running leave wait is not stopped, and its
        // timeout still emits setLeaveMaixuStatus(true), which _emitPanelInfo also sends once the
        // own user is out.
        for (UID_T uid : uids) {
            m_queueMembers.remove(uid);
            if (uid != myUid)
                continue;
            emit leaveFromMaixu(qreal(uid));
            _refreshPermissions();
        }
    });
}

void LumoChannelMicrophone::_on_cleared() {
    lumo::guarded("LumoChannelMicrophone::_on_cleared", [&] {
        // The set is emptied without a signal per user; pages learn of it through the republished
        // panel.
        m_queueMembers.clear();
        _refreshPermissions();
    });
}

void LumoChannelMicrophone::_on_reset(QList<UID_T> uids) {
    lumo::guarded("LumoChannelMicrophone::_on_reset", [&] {
        // The whole set is replaced with the client's list; duplicate uids in it collapse to one
        // member.
        m_queueMembers = QSet<UID_T>(uids.cbegin(), uids.cend());
        _refreshPermissions();
    });
}

void LumoChannelMicrophone::_on_controlled(UID_T admin) {
    _on_managerAction("controlled", admin);
}

void LumoChannelMicrophone::_on_released(UID_T admin) {
    _on_managerAction("released", admin);
}

void LumoChannelMicrophone::_on_allowed(UID_T admin) {
    _on_managerAction("allowed", admin);
}

void LumoChannelMicrophone::_on_forbidden(UID_T admin) {
    _on_managerAction("forbidden", admin);
}

void LumoChannelMicrophone::_on_managerAction(const char* action, UID_T admin) {
    lumo::guarded("LumoChannelMicrophone::_on_managerAction", [&] {
        // The admin uid is only logged; all four actions just refresh permissions, because
        // isKongMai and isAllowMaixu are read afresh in _computePanel.
        LUMO_LOG(kTag, 1) << "maixu " << action << ", admin=" << admin;
        _refreshPermissions();
    });
}

void LumoChannelMicrophone::_on_queueTime(quint32 time) {
    // The new time is stored, then sent to pages unchanged.
    m_queueTime = time;
    emit setMicrophoneTime(time);
}

void LumoChannelMicrophone::_on_maiXuModeChanged(uint64_t uid, int mode) {
    lumo::guarded("LumoChannelMicrophone::_on_maiXuModeChanged", [&] {
        LUMO_LOG(kTag, 1) << u"管理员切换麦序模式，uid=" << uid << u",切到模式:" << mode
                          << u",初始化:" << (uid == currentSubSid() ? "true" : "false");
        // Modes outside 0..2 leave the stored mode as it was, yet permissions are still refreshed.
        if (isQueueMode(mode))
            m_channelStyle = mode;
        _refreshPermissions();
    });
}
