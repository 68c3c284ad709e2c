// The private part's feeding of the model: the client's sub-channel and user rows as
// they load and change, the reception channel, the locate notice, and the delayed add
// of what waits for its sub-channel.
#include <algorithm>

#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"

namespace {

constexpr char kTag[] = "RoomwebTree";
// The parent id of the client's top-level sub-channels.
constexpr uint32_t kNoParent = 0xFFFFFFFFu;

// The model's parent of a sub-channel row: the root for the top level and for the
// sub-channels of the joined channel's top channel.
UID_T folderParentOf(IPropBagWrapper* row, uint32_t topSid) {
    const uint32_t pid = row->getUInt32(nameid::dwPid);
    return pid == kNoParent || pid == topSid ? 0 : pid;
}

uint32_t sidOf(IPropBagWrapper* row) {
    return row->getUInt32(nameid::dwSid);
}

UID_T uidOf(IPropBagWrapper* row) {
    return row->getUInt64(nameid::dwUid);
}

uint32_t pidOf(IPropBagWrapper* row) {
    return row->getUInt32(nameid::dwPid);
}

bool hasNick(IPropBagWrapper* row) {
    return row->has(nameid::strNickname) != 0;
}

}  // namespace

// Users of one sub-channel, all with a nick or all without, added together.
struct LumoChannelTreeNewViewPrivate::UserBatch {
    UID_T pid = 0;
    bool hasNick = false;
    LumoChannelTreeModel::Entries entries;
};

// Dispatches a change of the client's sub-channel table by kind: 0 adds, 1 removes, 2 updates. A
// null row set or any other kind does nothing.
void LumoChannelTreeNewViewPrivate::onChannelTable(int kind, Data::IRowSet* rows) {
    lumo::guarded("LumoChannelTreeNewViewPrivate::onChannelTable", [&] {
        // The Operation is built before the null check, so it spans every model batch the handler
        // below makes.
        const Operation operation(this, Operation::Fresh);
        if (!rows)
            return;
        if (kind == 0)
            onChannelListAdd(rows);
        else if (kind == 1)
            onChannelListRemove(rows);
        else if (kind == 2)
            onChannelListUpdate(rows);
    });
}

// Dispatches a change of the client's user table by kind: 0 adds, 1 removes, 2 updates. The rows
// as they were, in before, are passed on only for updates.
void LumoChannelTreeNewViewPrivate::onUserTable(int kind, Data::IRowSet* rows,
                                                Data::IRowSet* before) {
    lumo::guarded("LumoChannelTreeNewViewPrivate::onUserTable", [&] {
        const Operation operation(this, Operation::Fresh);
        if (!rows)
            return;
        if (kind == 0)
            onUserListAdd(rows);
        else if (kind == 1)
            onUserListRemove(rows);
        else if (kind == 2)
            onUserListUpdate(rows, before);
    });
}

// ---- Sub-channels ----

// The rows waiting for their parent come along: the rows added may hold that parent.
void LumoChannelTreeNewViewPrivate::onChannelListAdd(Data::IRowSet* rows) {
    // The rows already waiting are swapped out, which empties m_pendingFolders. addFolderGroups
    // can then put back, together with the new rows, only those whose parent is still missing.
    FolderGroups groups;
    std::swap(groups, m_pendingFolders);
    // The joined channel's top sid, which folderParentOf maps to the root.
    const uint32_t topSid = currentSid();
    for (uint32_t i = 0, n = rows->count(); i < n; ++i) {
        // Null rows are skipped.
        if (comptr<IPropBagWrapper> row = rows->row(i))
            groups.add(folderParentOf(row.get(), topSid), sidOf(row.get()), row);
    }
    addFolderGroups(groups);
}

// Goes through the groups in the order FolderGroups::ordered gives and adds each one under its
// parent. A group whose parent sid is neither 0 (the root) nor a folder the model holds is queued
// again in m_pendingFolders.
void LumoChannelTreeNewViewPrivate::addFolderGroups(const FolderGroups& groups) {
    bool waits = false;
    for (const FolderGroup& group : groups.ordered()) {
        if (group.parentSid != 0 && !m_model.folderItem(group.parentSid)) {
            for (const auto& entry : group.entries)
                m_pendingFolders.add(group.parentSid, entry.first, entry.second);
            waits = true;
            continue;
        }
        batch(
            [&](LumoChannelTreeModel& model) { model.addFolders(group.parentSid, group.entries); });
    }
    // The delayed-add timer is woken only when something was queued again.
    if (waits)
        wakeDelayedAdd();
}

// Removes the rows in runs of adjacent rows that share a model parent, with one removeFolders
// batch per run. Example: rows with parents A, A, B, A make three batches: A with two rows, B with
// one and A with one.
void LumoChannelTreeNewViewPrivate::onChannelListRemove(Data::IRowSet* rows) {
    const uint32_t topSid = currentSid();
    QSet<UID_T> removed;
    // parent starts at 0, so the first row only flushes an empty group, which removeGroup skips.
    UID_T parent = 0;
    LumoChannelTreeModel::Entries group;
    // The lambda reads parent by reference. It must run before parent takes the new row's value,
    // so that a run is removed under its own parent.
    const auto removeGroup = [&] {
        if (!group.isEmpty())
            batch([&](LumoChannelTreeModel& model) { model.removeFolders(parent, group); });
        group.clear();
    };
    for (uint32_t i = 0, n = rows->count(); i < n; ++i) {
        comptr<IPropBagWrapper> row = rows->row(i);
        if (!row)
            continue;
        const UID_T rowParent = folderParentOf(row.get(), topSid);
        if (rowParent != parent)
            removeGroup();
        parent = rowParent;
        // The removed sids are collected so that the waiting sub-channels can be filtered below.
        removed.insert(sidOf(row.get()));
        group.append({sidOf(row.get()), row});
    }
    // Sends the last run.
    removeGroup();
    // A removed sub-channel that still waited for its parent waits no more.
    if (!m_pendingFolders.isEmpty()) {
        FolderGroups kept;
        for (const FolderGroup& waiting : m_pendingFolders.ordered()) {
            for (const auto& entry : waiting.entries) {
                if (!removed.contains(entry.first))
                    kept.add(waiting.parentSid, entry.first, entry.second);
            }
        }
        // The rebuilt list keeps the order in which the waiting groups were listed.
        m_pendingFolders = kept;
    }
}

// All updated rows go in one updateFolders batch, whatever their parent.
void LumoChannelTreeNewViewPrivate::onChannelListUpdate(Data::IRowSet* rows) {
    LumoChannelTreeModel::Entries entries;
    for (uint32_t i = 0, n = rows->count(); i < n; ++i) {
        if (comptr<IPropBagWrapper> row = rows->row(i))
            entries.append({sidOf(row.get()), row});
    }
    batch([&](LumoChannelTreeModel& model) { model.updateFolders(entries); });
}

// ---- Users ----

void LumoChannelTreeNewViewPrivate::addUserRow(UserBatch& adds, UID_T uid, UID_T pid, bool nick,
                                               comptr<IPropBagWrapper> row) {
    // A batch is a run of rows. A row whose pid or nick state differs from the batch's sends the
    // batch first. Example: rows (pid 3, nick), (pid 3, nick), (pid 3, no nick) make two addUsers
    // calls.
    if (!adds.entries.isEmpty() && (adds.pid != pid || adds.hasNick != nick))
        flushUsers(adds);
    adds.pid = pid;
    adds.hasNick = nick;
    adds.entries.append({uid, std::move(row)});
    // A user being added waits no more, so the delayed add will not look it up again.
    m_pendingUsers.remove(uid);
}

// Users without a nick are counted in their sub-channel but not shown.
void LumoChannelTreeNewViewPrivate::flushUsers(UserBatch& adds) {
    if (adds.entries.isEmpty())
        return;
    // hasNick goes to the model with the whole batch, which is why a batch never mixes the two
    // states.
    batch(
        [&](LumoChannelTreeModel& model) { model.addUsers(adds.pid, adds.entries, adds.hasNick); });
    // Only the entries are cleared. The next addUserRow overwrites pid and hasNick.
    adds.entries.clear();
}

void LumoChannelTreeNewViewPrivate::onUserListAdd(Data::IRowSet* rows) {
    UserBatch adds;
    bool waits = false;
    for (uint32_t i = 0, n = rows->count(); i < n; ++i) {
        comptr<IPropBagWrapper> row = rows->row(i);
        if (!row)
            continue;
        const UID_T uid = uidOf(row.get());
        const UID_T pid = pidOf(row.get());
        // A user whose sub-channel the model lacks is remembered only by uid. The delayed add
        // later finds its row again in the user table.
        if (!m_model.folderItem(pid)) {
            m_pendingUsers.insert(uid);
            waits = true;
            continue;
        }
        addUserRow(adds, uid, pid, hasNick(row.get()), row);
    }
    // Sends the batch still open after the loop.
    flushUsers(adds);
    if (waits)
        wakeDelayedAdd();
}

// Removes users in runs of adjacent rows with the same pid, one removeUsers batch per run, like
// sub-channel removal.
void LumoChannelTreeNewViewPrivate::onUserListRemove(Data::IRowSet* rows) {
    UID_T pid = 0;
    LumoChannelTreeModel::Entries group;
    const auto removeGroup = [&] {
        if (!group.isEmpty())
            batch([&](LumoChannelTreeModel& model) { model.removeUsers(pid, group); });
        group.clear();
    };
    for (uint32_t i = 0, n = rows->count(); i < n; ++i) {
        comptr<IPropBagWrapper> row = rows->row(i);
        if (!row)
            continue;
        const UID_T uid = uidOf(row.get());
        UID_T rowPid = pidOf(row.get());
        // QSet::remove returns true only when the uid was waiting.
        if (m_pendingUsers.remove(uid)) {
            LUMO_LOG(kTag, 1) << u"移除Cache中的uid=" << uid;
            // A user that waited for the sub-channel it moved to is still shown where
            // it was: it goes from there.
            const LumoChannelTreeItem* shown = m_model.userItem(uid);
            // A waiting user with no shown item, or with an item that has no parent, has nothing
            // to remove from the model.
            if (!shown || !shown->parent())
                continue;
            rowPid = shown->parent()->id();
        }
        if (rowPid != pid)
            removeGroup();
        pid = rowPid;
        group.append({uid, row});
    }
    removeGroup();
}

// Sorts each row into one of four cases. It waits when the new sub-channel is not in the model. It
// is updated when it stays and is shown. It is added when it stays but is not shown yet. It is
// moved when its pid changed.
void LumoChannelTreeNewViewPrivate::onUserListUpdate(Data::IRowSet* rows, Data::IRowSet* before) {
    LumoChannelTreeModel::Entries updates;
    UserBatch adds;
    UID_T moveFrom = 0;
    UID_T moveTo = 0;
    LumoChannelTreeModel::Entries moves;
    const auto moveGroup = [&] {
        if (!moves.isEmpty())
            batch([&](LumoChannelTreeModel& model) { model.moveUsers(moveFrom, moves, moveTo); });
        moves.clear();
    };
    bool waits = false;
    for (uint32_t i = 0, n = rows->count(); i < n; ++i) {
        comptr<IPropBagWrapper> row = rows->row(i);
        if (!row)
            continue;
        const UID_T uid = uidOf(row.get());
        const UID_T pid = pidOf(row.get());
        // Without the row as it was, the user counts as staying where it is.
        comptr<IPropBagWrapper> old = before ? before->row(i) : comptr<IPropBagWrapper>();
        const UID_T oldPid = old ? pidOf(old.get()) : pid;
        // A user that moved to a sub-channel not yet in the model stays shown where it was until
        // the delayed add moves it.
        if (!m_model.folderItem(pid)) {
            m_pendingUsers.insert(uid);
            waits = true;
        } else if (pid == oldPid) {
            if (m_model.userItem(uid))
                updates.append({uid, row});
            else
                addUserRow(adds, uid, pid, hasNick(row.get()), row);
        } else {
            // Moves are batched by pair of sub-channels. Example: moves 2→5, 2→5, 2→6 make two
            // moveUsers calls.
            if (!moves.isEmpty() && (moveFrom != oldPid || moveTo != pid))
                moveGroup();
            moveFrom = oldPid;
            moveTo = pid;
            moves.append({uid, row});
        }
    }
    // All updates go in one batch after the loop. The add batch and the move batch still open are
    // sent after it.
    if (!updates.isEmpty())
        batch([&](LumoChannelTreeModel& model) { model.updateUsers(updates); });
    flushUsers(adds);
    moveGroup();
    if (waits)
        wakeDelayedAdd();
}

// ---- Reception and locating ----

void LumoChannelTreeNewViewPrivate::onReception(IPropBagWrapper* bag) {
    lumo::guarded("LumoChannelTreeNewViewPrivate::onReception", [&] {
        const Operation operation(this, Operation::Fresh);
        // A notice without dwReceptionId changes nothing, not even m_receptionSid.
        if (!bag || !bag->has(nameid::dwReceptionId))
            return;
        const uint32_t receptionSid = bag->getUInt32(nameid::dwReceptionId);
        comptr<ILumoChannelInfomation> info = channelInfo();
        // Both rows show their new state: the one that was the reception channel and
        // the one that is.
        LumoChannelTreeModel::Entries entries;
        // Example: when the reception channel goes from 4 to 9, rows 4 and 9 are read again from
        // the channel info and updated in one batch. A previous sid of 0 is skipped, so the first
        // notice updates only the new channel.
        for (uint32_t sid : {m_receptionSid, receptionSid}) {
            if (sid == 0 || !info)
                continue;
            if (comptr<IPropBagWrapper> data = info->getSubChannelInfo(sid))
                entries.append({sid, data});
        }
        // Stored even when no channel info could be read.
        m_receptionSid = receptionSid;
        if (!entries.isEmpty())
            batch([&](LumoChannelTreeModel& model) { model.updateFolders(entries); });
    });
}

void LumoChannelTreeNewViewPrivate::onChannelLocated(uint32_t sid) {
    lumo::guarded("LumoChannelTreeNewViewPrivate::onChannelLocated", [&] {
        const Operation operation(this, Operation::Fresh);
        // locateFolder expands the folder, makes it current and scrolls to it before the signal
        // carries the sid on.
        locateFolder(sid);
        emit locatedUser(sid);
    });
}

// ---- The delayed add ----

void LumoChannelTreeNewViewPrivate::wakeDelayedAdd() {
    // Starts the repeating timer only once m_delayStarted is set and while neither timer runs. A
    // wake during the wait for the last pass therefore leaves that wait alone, and the last pass
    // takes what is waiting then.
    if (m_delayStarted && !m_delayTimer.isActive() && !m_lastPassTimer.isActive())
        m_delayTimer.start();
}

// After the client first says to stop, one more pass runs on the next tick, the
// repeating timer ends and a last pass runs 3000 ms later; the users still waiting then
// are dropped, with their count in the log. Anything that waits afterwards starts the
// sequence again.
void LumoChannelTreeNewViewPrivate::onDelayAddUserTimeout() {
    lumo::guarded("LumoChannelTreeNewViewPrivate::onDelayAddUserTimeout", [&] {
        const Operation operation(this, Operation::Fresh);
        comptr<ILumoChannelInfomation> info = channelInfo();
        // Without channel info the pass does nothing, and m_stopAfterPass keeps its value.
        if (!info)
            return;
        // Sub-channels first: users may wait for them.
        if (!m_pendingFolders.isEmpty()) {
            FolderGroups waiting;
            // Swapped out so that addFolderGroups queues again only the groups whose parent is
            // still missing.
            std::swap(waiting, m_pendingFolders);
            addFolderGroups(waiting);
        }
        comptr<ILumoChannelUserList> users;
        queryInterface(info, users);
        comptr<Data::ITable> table = users ? users->getUserTable() : comptr<Data::ITable>();
        if (table) {
            // Sorting by uid fixes the order. Users next to each other with the same pid and nick
            // state then share a batch.
            QList<UID_T> uids = m_pendingUsers.values();
            std::sort(uids.begin(), uids.end());
            UserBatch adds;
            for (UID_T uid : uids) {
                comptr<IPropBagWrapper> row = table->find(uid);
                // A uid the user table no longer has stops waiting.
                if (!row) {
                    LUMO_LOG(kTag, 1) << u"用户表内无此uid=" << uid;
                    m_pendingUsers.remove(uid);
                    continue;
                }
                const UID_T pid = pidOf(row.get());
                // Its sub-channel is still missing, so the user keeps waiting.
                if (!m_model.folderItem(pid))
                    continue;
                const LumoChannelTreeItem* shown = m_model.userItem(uid);
                // A user already shown under another folder is moved there on its own, not added.
                if (shown && shown->parent() && shown->parent()->id() != pid) {
                    LUMO_LOG(kTag, 1) << u"子频道变更pid=" << pid << " uid=" << uid;
                    const UID_T from = shown->parent()->id();
                    batch([&](LumoChannelTreeModel& model) {
                        model.moveUsers(from, {{uid, row}}, pid);
                    });
                    m_pendingUsers.remove(uid);
                    continue;
                }
                addUserRow(adds, uid, pid, hasNick(row.get()), row);
            }
            flushUsers(adds);
        }
        // m_stopAfterPass holds the stopQuery answer from the previous pass. A pass that sees it
        // while the repeating timer runs switches to the last-pass timer. The pass that timer
        // fires finds the repeating timer stopped and drops what still waits.
        if (m_stopAfterPass) {
            if (!m_delayTimer.isActive()) {
                LUMO_LOG(kTag, 1) << u"丢弃用户数量" << m_pendingUsers.size();
                m_pendingUsers.clear();
            } else {
                m_delayTimer.stop();
                m_lastPassTimer.start();
            }
        }
        // Read after the pass, so a stop request takes effect from the next pass.
        m_stopAfterPass = info->stopQuery();
    });
}
