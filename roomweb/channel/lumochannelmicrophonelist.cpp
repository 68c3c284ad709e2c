/*
 * Keeps the channel's microphone queue as rows in queue order, one per uid, and sends the whole
 * list to pages through viewChanged after each change. reload connects once to the client's queue
 * service and seeds the rows from the service's current queue. It then subscribes to the queue's
 * add, remove, move, clear, reset, push and user-change events and starts a timer that rereads
 * every row. Each event handler edits m_rows in place and then calls _publish. Rows are filled
 * through maixu::fillUserInfo, both when added and when refreshed.
 */
#include "roomweb/channel/lumochannelmicrophonelist.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <set>

#include "client/maixulist.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

const char* const kTag = "LumoCefMicrophone";
// Used both as this object's name and as the dynamic property name under which the channel exposes
// the list.
const char* const kName = "ChannelMicrophoneList";

// Each tick runs on_maixuList_userUpdate, which refills every row, so a queue of n entries costs n
// fillUserInfo calls every half second.
constexpr int kRefreshMs = 500;

// "%1," per uid.
QString uidsText(const QList<UID_T>& uids) {
    // Example: {7, 9} gives "7,9," with a trailing comma; an empty list gives an empty string.
    QString text;
    for (UID_T uid : uids)
        text += QStringLiteral("%1,").arg(uid);
    return text;
}

}  // namespace

// The panel is the Qt parent, so the list is deleted with the panel; the timer is only given its
// interval here and is started in _connectSignals.
LumoChannelMicrophoneList::LumoChannelMicrophoneList(QObject* panel, IKZComRoot* comRoot)
    : QObject(panel), m_comRoot(comRoot) {
    setObjectName(QString::fromLatin1(kName));
    // Pages find the list beside the panel, on the channel.
    if (panel && panel->parent())
        panel->parent()->setProperty(kName, QVariant::fromValue<QObject*>(this));
    m_refreshTimer.setInterval(kRefreshMs);
}

// The has_slots base ends the client's connections.
LumoChannelMicrophoneList::~LumoChannelMicrophoneList() = default;

// m_inited becomes true only when _connectSignals succeeds, so each later reload retries a failed
// connection. The list is published on every reload, even after a failed connection, in which case
// the current rows, possibly none, are sent.
void LumoChannelMicrophoneList::reload() {
    if (!m_inited)
        m_inited = _connectSignals();
    _publish();
}

// Fails without the queue service or its voice-info interface, dropping every sigslot connection
// so that reload can retry. On success the current queue is loaded before the handlers are
// connected.
bool LumoChannelMicrophoneList::_connectSignals() {
    comptr<ILumoChannelMaiXuList> queue =
        getServiceInterface<ILumoChannelMaiXuList>(m_comRoot, lumo::service::kChannelService);
    comptr<ILumoChannelVoiceInfo> voice;
    if (!queue || !queryInterface(queue, voice)) {
        LUMO_LOG(kTag, 1) << "LumoChannelMicrophoneList _connectSignals " << 0;
        disconnect_all();
        return false;
    }
    LUMO_LOG(kTag, 1) << "LumoChannelMicrophoneList _connectSignals _batchAddUsers.";
    _batchAddUsers(queue->getMaiXuList());
    sigslotConnect(queue->queueAdded(), this, &LumoChannelMicrophoneList::_on_added);
    sigslotConnect(queue->queueRemoved(), this, &LumoChannelMicrophoneList::_on_removed);
    sigslotConnect(queue->queueMoved(), this, &LumoChannelMicrophoneList::_on_moved);
    sigslotConnect(queue->queueCleared(), this, &LumoChannelMicrophoneList::_on_cleared);
    sigslotConnect(queue->queueReset(), this, &LumoChannelMicrophoneList::_on_reset);
    sigslotConnect(queue->pushedToMultiMai(), this,
                   &LumoChannelMicrophoneList::_on_pushedToMultiMai);
    sigslotConnect(queue->queueUserChanged(), this, &LumoChannelMicrophoneList::_on_userChanged);
    // UniqueConnection keeps the timeout connected at most once, so a tick never refreshes the
    // rows twice.
    connect(&m_refreshTimer, &QTimer::timeout, this,
            &LumoChannelMicrophoneList::on_maixuList_userUpdate, Qt::UniqueConnection);
    m_refreshTimer.start();
    LUMO_LOG(kTag, 1) << "LumoChannelMicrophoneList _connectSignals " << 1;
    return true;
}

// Appends each uid not yet present, in batch order, and then publishes once. A uid repeated within
// the batch or already in the rows is skipped. A uid whose fill fails still gets a row holding
// only its uid, so the queue order stays complete. Example: rows {5} and batch {5, 8, 8} append a
// single row for 8.
void LumoChannelMicrophoneList::_batchAddUsers(const QList<UID_T>& uids) {
    LUMO_LOG(kTag, 1) << QStringLiteral(u"加入麦序队列，count:%1， uids =").arg(uids.size())
                      << uidsText(uids);
    // The uids handled in this batch and those with a row, so that a batch of n uids
    // costs n lookups, not n scans of the rows.
    QSet<UID_T> present;
    present.reserve(m_rows.size() + uids.size());
    for (const MaixuUserInfo& row : m_rows)
        present.insert(row.uid);
    const uint64_t myUid = currentMyUid();
    for (UID_T uid : uids) {
        if (present.contains(uid)) {
            LUMO_LOG(kTag, 1) << u"麦序用户已经存在，uid=" << uid;
            continue;
        }
        MaixuUserInfo info;
        info.uid = uid;
        const int status = maixu::fillUserInfo(m_comRoot.get(), info);
        m_rows.append(info);
        present.insert(uid);
        if (status != maixu::kFillSuccess) {
            LUMO_LOG(kTag, 1) << "Update User Info Failed!  uid=" << uid
                              << " Status: " << maixu::fillStatusText(status);
            continue;
        }
        LUMO_LOG(kTag, 1) << u"麦序用户: uid=" << uid << " Nick=" << info.nick;
        if (uid == myUid)
            LUMO_LOG(kTag, 1) << u"我加入麦序，myUid=" << uid;
    }
    _logFirstUser();
    _publish();
}

// Refuses an index outside the rows, or one whose row holds a different uid, so a stale index
// cannot overwrite another user. On a failed fill the old row is kept.
bool LumoChannelMicrophoneList::_updateUser(int index, UID_T uid) {
    if (index < 0 || index >= m_rows.size() || m_rows[index].uid != uid)
        return false;
    MaixuUserInfo info;
    info.uid = uid;
    const int status = maixu::fillUserInfo(m_comRoot.get(), info);
    if (status != maixu::kFillSuccess) {
        LUMO_LOG(kTag, 1) << "Update User Info Failed!  uid=" << uid << " index=" << index
                          << " Status: " << maixu::fillStatusText(status);
        return false;
    }
    m_rows[index] = info;
    return true;
}

// Linear scan that returns the first matching row, or -1 when no row has the uid.
int LumoChannelMicrophoneList::_indexOf(UID_T uid) const {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].uid == uid)
            return i;
    }
    return -1;
}

void LumoChannelMicrophoneList::_logFirstUser() const {
    LUMO_LOG(kTag, 1) << u"首麦用户：uid=" << (m_rows.isEmpty() ? UID_T(0) : m_rows[0].uid);
}

// Builds one map per row in queue order; every change sends every row, so each publish costs time
// proportional to the queue length.
void LumoChannelMicrophoneList::_publish() {
    QVariantList data;
    data.reserve(m_rows.size());
    for (const MaixuUserInfo& row : m_rows)
        data.append(row.toVariantMap());
    emit viewChanged(0, 0, uint(m_rows.size()), data);
}

// Pages pass uids as numbers, so each row's uid is converted to qreal for the comparison; the loop
// stops at the first match.
void LumoChannelMicrophoneList::locateUser(qreal uid) {
    lumo::guarded("LumoChannelMicrophoneList::locateUser", [&] {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (qreal(m_rows[i].uid) == uid) {
                emit viewLocateUser(uid, uint(i));
                return;
            }
        }
    });
}

// Rows are added and published before maixuListAdd is emitted. The signal still carries every uid
// of the event, including uids skipped as duplicates.
void LumoChannelMicrophoneList::_on_added(QList<UID_T> uids) {
    lumo::guarded("LumoChannelMicrophoneList::_on_added", [&] {
        LUMO_LOG(kTag, 1) << "on_maixuList_add " << uidsText(uids);
        _batchAddUsers(uids);
        emit maixuListAdd(toQrealList(uids));
    });
}

// Matching row indexes are collected in ascending order and erased from the back. Example: rows
// {1,2,3,4} with removed {2,4} give indexes {1,3}; erasing 3 and then 1 leaves {1,3}. When no uid
// had a row, nothing is published or signalled.
void LumoChannelMicrophoneList::_on_removed(QList<UID_T> uids) {
    lumo::guarded("LumoChannelMicrophoneList::_on_removed", [&] {
        if (uids.isEmpty())
            return;
        LUMO_LOG(kTag, 1) << QStringLiteral(u"从麦序移除，uids count:%1. uids=").arg(uids.size())
                          << uidsText(uids);
        const uint64_t myUid = currentMyUid();
        if (uids.contains(myUid))
            LUMO_LOG(kTag, 1) << u"我从麦序移除，MyUid=" << myUid;
        const std::set<UID_T> removed(uids.cbegin(), uids.cend());
        QList<int> indexes;
        for (int i = 0; i < m_rows.size(); ++i) {
            if (removed.count(m_rows[i].uid))
                indexes.append(i);
        }
        if (indexes.isEmpty())
            return;
        const int before = m_rows.size();
        // From the highest index down, so that each index still names its row.
        for (auto it = indexes.crbegin(); it != indexes.crend(); ++it) {
            LUMO_LOG(kTag, 1)
                << QStringLiteral(u"成功从麦序移除序号:%1, uid=%2.").arg(*it).arg(m_rows[*it].uid);
            m_rows.removeAt(*it);
        }
        _logFirstUser();
        if (m_rows.size() != before)
            _publish();
        emit maixuListRemove(toQrealList(uids));
    });
}

// Places fromUid directly after toUid. The target index is looked up again after the row is taken
// out, because the removal shifts later rows down. Example: rows {A,B,C,D}, moving A after C:
// fromIndex is 0, taking A leaves {B,C,D}, C is now at 1, and inserting at 2 gives {B,C,A,D}.
void LumoChannelMicrophoneList::_on_moved(UID_T fromUid, UID_T toUid) {
    lumo::guarded("LumoChannelMicrophoneList::_on_moved", [&] {
        const QString line =
            QStringLiteral(u"麦序顺序变化，fromUid:%1, toUid:%2").arg(fromUid).arg(toUid);
        const int fromIndex = _indexOf(fromUid);
        const int toIndex = _indexOf(toUid);
        if (fromIndex < 0 || toIndex < 0) {
            LUMO_LOG(kTag, 1)
                << line
                << QStringLiteral(", fromIndex:%1, toIndex:%2, error.").arg(fromIndex).arg(toIndex);
            return;
        }
        const MaixuUserInfo moved = m_rows.takeAt(fromIndex);
        const int afterIndex = _indexOf(toUid);
        if (afterIndex < 0) {
            // Moving a row after itself: it goes back where it was.
            m_rows.insert(fromIndex, moved);
            LUMO_LOG(kTag, 1) << line << QStringLiteral(", toIndex:%1, error.").arg(afterIndex);
            return;
        }
        m_rows.insert(afterIndex + 1, moved);
        LUMO_LOG(kTag, 1) << line;
        LUMO_LOG(kTag, 1) << "Successful!";
        _logFirstUser();
        _publish();
        emit maixuListMove(qreal(fromUid), qreal(toUid));
    });
}

// Publishes an empty list first, then emits maixuListRemoveAll.
void LumoChannelMicrophoneList::_on_cleared() {
    lumo::guarded("LumoChannelMicrophoneList::_on_cleared", [&] {
        m_rows.clear();
        LUMO_LOG(kTag, 1) << u"清空麦序";
        _publish();
        emit maixuListRemoveAll();
    });
}

// Replaces the whole list with the given uids. Unlike _on_added it emits no maixuListAdd; only
// _batchAddUsers' viewChanged follows.
void LumoChannelMicrophoneList::_on_reset(QList<UID_T> uids) {
    lumo::guarded("LumoChannelMicrophoneList::_on_reset", [&] {
        m_rows.clear();
        LUMO_LOG(kTag, 1) << "LumoChannelMicrophoneList on_maixuList_refresh _batchAddUsers.";
        _batchAddUsers(uids);
    });
}

// Refreshes the pushed user's row and also the first row, then publishes even if either refresh
// failed. index is non-negative here, so at least one row exists and m_rows[0] is valid.
void LumoChannelMicrophoneList::_on_pushedToMultiMai(UID_T uid, quint32) {
    lumo::guarded("LumoChannelMicrophoneList::_on_pushedToMultiMai", [&] {
        LUMO_LOG(kTag, 1) << QStringLiteral(u"on_maixuList_push2MutiMai，uid:%1.").arg(uid);
        const int index = _indexOf(uid);
        if (index < 0) {
            LUMO_LOG(kTag, 1) << QStringLiteral(
                                     "on_maixuList_push2MutiMai error. uid:%1 not exist in maixu.")
                                     .arg(uid);
            return;
        }
        _updateUser(index, uid);
        _updateUser(0, m_rows[0].uid);
        _publish();
    });
}

void LumoChannelMicrophoneList::_on_userChanged(UID_T uid, quint32) {
    lumo::guarded("LumoChannelMicrophoneList::_on_userChanged", [&] {
        const int index = _indexOf(uid);
        if (index < 0) {
            LUMO_LOG(kTag, 1) << QStringLiteral(
                                     "on_maixuList_userChanged error. uid:%1 not exist "
                                     "in maixu.")
                                     .arg(uid);
            return;
        }
        // A failed fill leaves the old row, and nothing is published.
        if (!_updateUser(index, uid))
            return;
        LUMO_LOG(kTag, 1)
            << QStringLiteral(u"麦序用户信息变化，index:%1, uid:%2.").arg(index).arg(uid);
        _publish();
    });
}

// Skips the tick while the channel user list or the queue service is unavailable. Otherwise every
// row is reread, only rows that compare unequal are replaced, and the list is published once if
// any row changed. Rows whose fill fails keep their old content.
void LumoChannelMicrophoneList::on_maixuList_userUpdate() {
    lumo::guarded("LumoChannelMicrophoneList::on_maixuList_userUpdate", [&] {
        if (!channelUserList() ||
            !getServiceInterface<ILumoChannelMaiXuList>(m_comRoot, lumo::service::kChannelService))
            return;
        bool changed = false;
        for (int i = 0; i < m_rows.size(); ++i) {
            MaixuUserInfo info;
            info.uid = m_rows[i].uid;
            const int status = maixu::fillUserInfo(m_comRoot.get(), info);
            if (status != maixu::kFillSuccess) {
                LUMO_LOG(kTag, 1) << "User Update Failed!  uid=" << info.uid << " index=" << i
                                  << " Status: " << maixu::fillStatusText(status);
                continue;
            }
            if (info != m_rows[i]) {
                m_rows[i] = info;
                changed = true;
                LUMO_LOG(kTag, 1) << u"麦序用户: uid=" << info.uid << " Nick=" << info.nick
                                  << u" 有更新";
            }
        }
        if (changed)
            _publish();
    });
}
