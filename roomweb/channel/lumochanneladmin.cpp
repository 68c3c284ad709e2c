/*
 * Keeps the channel's manager list in order for a page and publishes one window of it.
 * Manager-list events from the client add, change, remove or reset entries in m_infos (uid to
 * AdminInfo) and m_order (the uids sorted by role, nick name and then uid); these two must always
 * hold the same uids. Speaking-user events and a 500 ms poll of the visible rows update voice
 * state, nick colour and rights. Each change calls _requestPublication, which restarts a 100 ms
 * timer so that a burst gives one viewChanged for the window set by setRange, except that a count
 * shared across the process forces one immediate emission after 50 requests.
 */
#include "roomweb/channel/lumochanneladmin.h"

#include <QApplication>
#include <QtGlobal>
#include <algorithm>

#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

const char* const kTag = "adminChannel";

// The poll interval of the visible rows; the emission delay is restarted by each request, so it
// runs from the last request in a burst.
constexpr int kRefreshMs = 500;
constexpr int kEmitMs = 100;
// How many rows next to the window go out with it on each side.
constexpr int64_t kSideRows = 50;
// The request of the process after this many postponements is published at once.
constexpr int32_t kForcedAfter = 50;
// The purpose under which the channel window gives a nick colour for the manager list.
constexpr int kManagerNickColour = 1;
// The client's form of a user's record that the manager list reads.
constexpr int kManagerRecordForm = 1;

// The manager-list kinds of the client.
enum ManagerListKind { kAdded = 0, kRemoved = 1, kChanged = 2, kReset = 3 };

// Shared by every manager list of the process: the forced publication happens once.
bool g_postponeForcing = true;
// Counts requests only while g_postponeForcing is true; both are set back by resetForcedEmission.
int32_t g_postponeCount = 0;

comptr<IPropBagWrapper> managerRecord(uint64_t uid) {
    comptr<ILumoChannelUserList> users = channelUserList();
    return users ? users->getUserData(uid, kManagerRecordForm) : comptr<IPropBagWrapper>();
}

// The manager's rights; both allowed when its record cannot be read.
void readRights(uint64_t uid, AdminInfo& info) {
    comptr<IPropBagWrapper> record = managerRecord(uid);
    PropBagReader user(record.get());
    // A null record reads as allowed rather than as the reader's default, so an unknown user is
    // not shown as muted.
    info.enableVoice = !record || user.isEnableVoiceInChannel();
    info.enableText = !record || user.isEnableTextInChannel();
}

}  // namespace

LumoChannelAdmin::LumoChannelAdmin(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelAdmin", Reach::DynamicProperty) {
    m_refreshTimer.setInterval(kRefreshMs);
    // Precise: requests less than kEmitMs apart must give one emission, and a coarse
    // timer may fire up to 5 % early, between two of them. The refresh is a poll, which
    // may run a little early.
    m_emitTimer.setTimerType(Qt::PreciseTimer);
    m_emitTimer.setInterval(kEmitMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &LumoChannelAdmin::on_adminlistInfoUpdate);
    connect(&m_emitTimer, &QTimer::timeout, this, &LumoChannelAdmin::om_emitSignalTimeout);
    startWhenJoined();
}

// The has_slots base ends the client's connections.
LumoChannelAdmin::~LumoChannelAdmin() = default;

// Re-enables the one forced emission for all manager lists of the process.
void LumoChannelAdmin::resetForcedEmission() {
    g_postponeForcing = true;
    g_postponeCount = 0;
}

void LumoChannelAdmin::_initialize() {
    comptr<ILumoChannelInfomation> info =
        getServiceInterface<ILumoChannelInfomation>(comRoot(), lumo::service::kChannelService);
    if (info) {
        sigslotConnect(info->managerListChanged(), this, &LumoChannelAdmin::_on_managerListChanged);
        // The list present at start is handled as an "added" event, so it fills m_infos and
        // m_order and requests a publication.
        if (comptr<IPropBagList> current = info->currentManagerList())
            _handleManagerList(kAdded, current.get());
    }
    comptr<ILumoChannelVoiceInfo> voice =
        getComService<ILumoChannelVoiceInfo>(lumo::service::kChannelService);
    if (voice) {
        // The speaking users are read before the connection, so voice states are set for the
        // managers already loaded.
        on_speakingUsersChanged(voice->speakingUsers());
        sigslotConnect(voice->speakingUsersChanged(), this,
                       &LumoChannelAdmin::on_speakingUsersChanged);
    }
    m_refreshTimer.start();
}

// ---- The list ----

void LumoChannelAdmin::_on_managerListChanged(int kind, IPropBagList* list, IUnk* other) {
    // Both objects come with a reference for this receiver.
    comptr<IPropBagList> managers;
    managers.attach(list);
    comptr<IUnk> further;
    // The extra object is held only so that its reference is released when this function returns.
    further.attach(other);
    lumo::guarded("LumoChannelAdmin::_on_managerListChanged",
                  [&] { _handleManagerList(kind, managers.get()); });
}

void LumoChannelAdmin::_handleManagerList(int kind, IPropBagList* list) {
    static const char* const kLogLines[] = {"on_managerList_add", "on_managerList_del",
                                            "on_managerList_change", "on_managerList_reset"};
    // An unknown kind is ignored before the log table is indexed with it.
    if (kind < kAdded || kind > kReset)
        return;
    const uint32_t count = list ? list->count() : 0;
    // A reset skips the per-record loop entirely and clears everything below, so records that come
    // with it are not added.
    for (uint32_t i = 0; i < count && kind != kReset; ++i) {
        comptr<IPropBagWrapper> entry = list->record(i);
        PropBagReader manager(entry.get());
        const uint64_t uid = manager.getUInt64(nameid::dwUid);
        // Records without a uid, or with uid 0, are skipped.
        if (!manager.has(nameid::dwUid) || uid == 0)
            continue;
        if (kind == kRemoved) {
            m_infos.remove(uid);
            m_order.removeAll(uid);
        } else {
            // Add and change are handled alike: the record is re-read and the uid moved to its
            // sorted place.
            m_infos.insert(uid, _readAdminInfo(uid));
            _place(uid);
        }
    }
    if (kind == kReset) {
        m_infos.clear();
        m_order.clear();
        m_speaking.clear();
        // The window is reset as well, so the next publication sends an empty view until setRange
        // is called again.
        m_rangeBegin = 0;
        m_rangeCount = 0;
    }
    _requestPublication();
    LUMO_LOG(kTag, 1) << kLogLines[kind];
}

AdminInfo LumoChannelAdmin::_readAdminInfo(uint64_t uid) const {
    AdminInfo info;
    info.uid = uid;
    info.voiceState = m_speaking.contains(uid) ? 1 : 0;
    PropBagReader user(managerRecord(uid).get());
    info.role = static_cast<int>(user.getUInt32(nameid::dwRole));
    info.gender = user.getByte(nameid::btSex);
    readRights(uid, info);
    comptr<ILumoChannelUserList> users = channelUserList();
    info.nickName = users ? QString::fromStdWString(users->getNickText(uid)) : QString();
    // A nick name that draws no width in the application font is treated as empty and shown as the
    // translated fallback.
    if (info.nickName.isEmpty() || qFuzzyIsNull(textWidth(info.nickName, QApplication::font())))
        info.nickName = tr("Lumo_User");
    info.nickColor = userNickColor(uid, kManagerNickColour);
    return info;
}

bool LumoChannelAdmin::_goesBefore(uint64_t a, uint64_t b) const {
    // Both uids must already be in m_infos; the uid comparison at the end keeps the order total,
    // even for equal role and nick name.
    const AdminInfo& x = *m_infos.constFind(a);
    const AdminInfo& y = *m_infos.constFind(b);
    if (x.role != y.role)
        return x.role > y.role;
    if (x.nickName != y.nickName)
        return x.nickName < y.nickName;
    return a < b;
}

// Removes any older position first, so a changed entry is re-sorted rather than duplicated.
void LumoChannelAdmin::_place(uint64_t uid) {
    m_order.removeAll(uid);
    int low = 0;
    int high = m_order.size() - 1;
    // Binary search for the first position the uid goes before. Example: roles [100, 50 "b"] and a
    // new 50 "a": mid 0 gives low 1, mid 1 gives high 0, so the new uid is inserted at 1.
    while (high >= low) {
        const int mid = low + (high - low) / 2;
        if (_goesBefore(uid, m_order[mid]))
            high = mid - 1;
        else
            low = mid + 1;
    }
    m_order.insert(low, uid);
}

void LumoChannelAdmin::on_speakingUsersChanged(QList<uint64_t> speakingUsers) {
    lumo::guarded("LumoChannelAdmin::on_speakingUsersChanged", [&] {
        const QSet<uint64_t> now(speakingUsers.begin(), speakingUsers.end());
        // The union includes users who just stopped speaking, so their voice state is cleared too,
        // not just set for new speakers.
        const QSet<uint64_t> lookedAt = QSet<uint64_t>(m_speaking).unite(now);
        m_speaking = now;
        for (uint64_t uid : lookedAt) {
            auto it = m_infos.find(uid);
            if (it == m_infos.end())
                continue;
            it->voiceState = now.contains(uid) ? 1 : 0;
            readRights(uid, *it);
        }
        _requestPublication();
        LUMO_LOG("KTestUI", 1) << "speaking users changed, admin size:" << m_order.size();
        LUMO_LOG("KTestUI", 1) << ", changed uids size:" << lookedAt.size();
    });
}

void LumoChannelAdmin::on_adminlistInfoUpdate() {
    lumo::guarded("LumoChannelAdmin::on_adminlistInfoUpdate", [&] {
        const int64_t begin = m_rangeBegin;
        // Only rows inside the window are polled; a window starting past the end gives an empty
        // loop.
        const int64_t end = std::min<int64_t>(begin + m_rangeCount, m_order.size());
        bool changed = false;
        for (int64_t row = begin; row < end; ++row) {
            AdminInfo& info = m_infos[m_order[int(row)]];
            AdminInfo fresh = info;
            fresh.nickColor = userNickColor(info.uid, kManagerNickColour);
            readRights(info.uid, fresh);
            // Only a change of colour or rights counts, so a quiet poll requests no publication.
            if (fresh.nickColor != info.nickColor || fresh.enableVoice != info.enableVoice ||
                fresh.enableText != info.enableText) {
                info = fresh;
                changed = true;
            }
        }
        if (changed)
            _requestPublication();
    });
}

// ---- Publishing ----

void LumoChannelAdmin::setRange(uint begin, uint count) {
    // Setting the same window again does nothing, including the side emissions.
    if (begin == m_rangeBegin && count == m_rangeCount)
        return;
    m_rangeBegin = begin;
    m_rangeCount = count;
    _requestPublication();
    // In 64 bits: rows before a window near the start, or past the end of 32 bits, are
    // neither below 0 nor wrapped.
    const int64_t first = begin;
    const int64_t afterWindow = first + count;
    const int64_t total = m_order.size();
    if (first > 0) {
        // Example: begin 30, count 20, 200 rows: rows 0 to 29 go out before the window and rows 50
        // to 99 after it, at once rather than after the timer.
        const int64_t from = std::max<int64_t>(0, first - kSideRows);
        emit additionalViewChanged(uint(from), _rows(from, first));
    }
    if (afterWindow < total)
        emit additionalViewChanged(uint(afterWindow),
                                   _rows(afterWindow, std::min(afterWindow + kSideRows, total)));
}

void LumoChannelAdmin::_requestPublication() {
    // Every request made while forcing is still on is counted, across all lists; the 51st
    // publishes at once and turns forcing off.
    if (g_postponeForcing && ++g_postponeCount > kForcedAfter) {
        // Cleared before the emission, which a page may answer with a new request.
        g_postponeCount = 0;
        g_postponeForcing = false;
        LUMO_LOG("Channel", 1) << "channel admin must emit signal to js ";
        om_emitSignalTimeout();
        return;
    }
    // QTimer::start restarts a running timer, so each request pushes the emission 100 ms further
    // away.
    m_emitTimer.start();
}

void LumoChannelAdmin::om_emitSignalTimeout() {
    lumo::guarded("LumoChannelAdmin::om_emitSignalTimeout", [&] {
        // Stopping here means a forced emission also cancels the timed emission still pending.
        m_emitTimer.stop();
        const int64_t begin = m_rangeBegin;
        emit viewChanged(m_rangeBegin, m_rangeCount, uint(m_order.size()),
                         _rows(begin, begin + m_rangeCount));
    });
}

QList<QVariant> LumoChannelAdmin::_rows(int64_t from, int64_t to) const {
    // Clamped to the rows that exist, so a window reaching past the end sends fewer rows than its
    // count.
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, m_order.size());
    QList<QVariant> rows;
    for (int64_t row = from; row < to; ++row)
        rows.append(
            AdminInfo::VariantConvertor::toVariantMap(*m_infos.constFind(m_order[int(row)])));
    return rows;
}
