// The private part's pages of a huge channel's users: the requests for what the window
// shows, and the client's answers, which position the window.
#include <algorithm>
#include <climits>
#include <optional>

#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"
#include "roomweb/core/boundary.h"
#include "roomweb/host/nameids.h"

namespace {

// The uid of a positioning notice that names no user.
constexpr uint64_t kNoAnswerUid = 0xFFFFFFFFull;

// Clamps a 64-bit row into the int range; for example, 3000000000 becomes INT_MAX.
int toRow(qint64 row) {
    return int(std::clamp<qint64>(row, INT_MIN, INT_MAX));
}

// Builds a request for pageSize users of sub-channel sid from position, anchored at anchorUid. It
// is marked first = 1 and locate = 0, and the position is clamped to int.
UserPageRequest pageRequest(uint32_t sid, UID_T anchorUid, qint64 position, uint32_t pageSize) {
    UserPageRequest request;
    request.sid = sid;
    request.anchorUid = anchorUid;
    request.position = toRow(position);
    request.pageSize = pageSize;
    request.first = 1;
    request.locate = 0;
    return request;
}

}  // namespace

// A first-page request anchored at the user itself at position 1, marked as a locate.
UserPageRequest LumoChannelTreeNewViewPrivate::locatedUserPage(uint32_t sid, UID_T uid) const {
    UserPageRequest request = pageRequest(sid, uid, 1, m_viewCount);
    request.locate = 1;
    return request;
}

// Walks the model rows the window shows and builds one request per run of users under a folder. It
// adds one more for each expanded folder whose next row is another folder or nothing. A folder row
// closes the run that is open.
void LumoChannelTreeNewViewPrivate::refreshBigWindow() {
    const Operation operation(this);
    comptr<ILumoChannelUserList> users = userList();
    if (!users)
        return;
    std::vector<UserPageRequest> requests;
    std::optional<UserPageRequest> open;
    QSet<UID_T> expanded;
    const qint64 top = topIndex();
    // The window covers m_viewCount model rows from the top row. Rows without an item are skipped.
    for (qint64 row = top; row < top + m_viewCount; ++row) {
        const LumoChannelTreeItem* item = m_model.itemAtRow(toRow(row));
        if (!item)
            continue;
        if (item->hasFlag(LumoChannelTreeItem::FolderFlag)) {
            if (open) {
                requests.push_back(std::move(*open));
                open.reset();
            }
            if (!item->hasFlag(LumoChannelTreeItem::ExpandedFlag))
                continue;
            expanded.insert(item->id());
            // An expanded folder that shows no user: followed by a folder, or the last row.
            const LumoChannelTreeItem* next = m_model.itemAtRow(toRow(row + 1));
            if (!next || next->hasFlag(LumoChannelTreeItem::FolderFlag))
                requests.push_back(pageRequest(uint32_t(item->id()), kNoTreeId, 1, m_viewCount));
            continue;
        }
        if (!open) {
            comptr<IPropBagWrapper> bag = item->bag();
            if (!bag)
                continue;
            const uint32_t sid = bag->getUInt32(nameid::dwPid);
            const qint64 rank = bag->getUInt32(nameid::dwRank);
            // Example: the run's first user has dwPid 7 and rank 40. If folder 7's own row was
            // seen expanded above in this window, the run asks from position 1 with no anchor.
            // Otherwise the window starts inside the folder and asks from rank 40, anchored at
            // that user.
            open = expanded.contains(sid) && rank != 1
                       ? pageRequest(sid, kNoTreeId, 1, m_viewCount)
                       : pageRequest(sid, item->id(), rank, m_viewCount);
        }
        // Every user row in the run adds its uid to the open request.
        open->uids.push_back(item->id());
    }
    if (open)
        requests.push_back(std::move(*open));
    if (!requests.empty())
        sendPageRequests(requests);
}

// The expanded folders the window [begin, begin + viewCount) crosses, each with the
// position of its first user shown; the walk stops once the window is full.
void LumoChannelTreeNewViewPrivate::requestBigPages() {
    const Operation operation(this);
    std::vector<std::pair<UID_T, qint64>> crossed;
    const qint64 begin = m_begin;
    const qint64 count = m_viewCount;
    qint64 shown = 0;  // window rows counted
    // Example: begin 10, count 8. Folder A covers rows 0–4 and is skipped. Folder B covers rows
    // 5–14 with 9 users, so it is crossed at position 5 and shown becomes 4 + 1 = 5. Folder C's
    // row then makes 6. C's 3 users are crossed at position 1, and since 8 - 6 = 2 is less than 3,
    // the walk stops.
    for (const VirtualFolder& f : virtualFolders()) {
        const UID_T sid = f.range->folder->id();
        const qint64 users = f.height - 1;
        if (shown == 0) {
            if (f.firstRow + f.height <= begin)
                continue;
            if (users > 0) {
                if (begin == f.firstRow) {
                    crossed.emplace_back(sid, 1);
                    shown = users;
                } else {
                    crossed.emplace_back(sid, begin - f.firstRow);
                    shown = users + f.firstRow - begin;
                }
            }
            shown += 1;
        } else {
            shown += 1;
            if (users > 0) {
                crossed.emplace_back(sid, 1);
                if (count - shown < users)
                    break;
                shown += users;
            }
        }
        if (shown >= count)
            break;
    }
    std::vector<UserPageRequest> requests;
    for (const auto& [sid, position] : crossed)
        requests.push_back(
            pageRequest(uint32_t(sid), userAtPosition(sid, position), position, m_viewCount));
    // Called even with no requests, so the item on the top row is still recorded in m_bigFolder.
    sendPageRequests(requests);
}

// Holds what a request depends on: begin, view count, the model's row count, and each range's
// folder id and positions. A range without a folder records 0.
LumoChannelTreeNewViewPrivate::WindowKey LumoChannelTreeNewViewPrivate::windowKey() const {
    std::vector<std::tuple<UID_T, int, int>> ranges;
    ranges.reserve(size_t(m_model.ranges().size()));
    for (const RowRange& range : m_model.ranges())
        ranges.emplace_back(range.folder ? range.folder->id() : 0, range.firstPos, range.lastPos);
    return {m_begin, m_viewCount, m_model.rowCount(), std::move(ranges)};
}

// Answers bring users, whose batches refresh the window: the same requests for the same
// window and rows are not sent again, so that they do not ask for answers without end.
void LumoChannelTreeNewViewPrivate::sendPageRequests(const std::vector<UserPageRequest>& records) {
    const Operation operation(this);
    // The top row sets m_bigFolder first: the folder's id when a folder is on top, kNoTreeId when
    // a user is. With no item on top, the value stays.
    if (const LumoChannelTreeItem* item = m_model.itemAtRow(topIndex()))
        m_bigFolder = item->hasFlag(LumoChannelTreeItem::FolderFlag) ? item->id() : kNoTreeId;
    if (records.empty())
        return;
    WindowKey key = windowKey();
    if (records == m_lastRequests && key == m_lastRequestKey)
        return;
    comptr<ILumoChannelInfomation> info = channelInfo();
    if (!info)
        return;
    info->requestUserPages(records);
    // Stored only after a send. When channel info is missing, nothing is stored and the same
    // requests go out on the next call.
    m_lastRequests = records;
    m_lastRequestKey = std::move(key);
}

void LumoChannelTreeNewViewPrivate::afterBigLocate() {
    const Operation operation(this);
    const LumoChannelTreeItem* item = m_model.itemAtRow(m_model.currentRow());
    // With no current item, the window goes back to the top.
    if (!item) {
        setBegin(0);
        return;
    }
    comptr<ILumoChannelUserList> users = userList();
    if (!users)
        return;
    comptr<IPropBagWrapper> user = users->getUserInfo(item->id());
    qint64 row = m_begin;
    if (user) {
        // The user's rank within the rows of the folders before its own.
        row = user->has(nameid::dwRank) ? user->getUInt32(nameid::dwRank) : 1;
        const UID_T pid = user->getUInt32(nameid::dwPid);
        for (const VirtualFolder& f : virtualFolders()) {
            if (f.range->folder->id() == pid)
                break;
            row += f.height;
        }
    }
    setBegin(toRow(row));
    if (!user)
        return;
    sendPageRequests(
        {locatedUserPage(user->getUInt32(nameid::dwPid), user->getUInt64(nameid::dwUid))});
    setBigFolder(kNoTreeId);
}

void LumoChannelTreeNewViewPrivate::onUserPages(int kind,
                                                const std::vector<UserPageAnswer>& answers,
                                                uint64_t uid) {
    lumo::guarded("LumoChannelTreeNewViewPrivate::onUserPages", [&] {
        const Operation operation(this, Operation::Fresh);
        // Kind 0 only stores positions. Kind 1 applies them, and any other kind is ignored.
        if (kind == 0) {
            // Positions of folders the model does not know, or before the first user,
            // would move the window nowhere the client meant.
            for (const UserPageAnswer& answer : answers) {
                if (answer.position >= 0 && m_model.folderItem(answer.sid))
                    m_pagePositions[answer.sid] = answer.position;
            }
            return;
        }
        if (kind != 1)
            return;
        // kNoAnswerUid means the notice names no user, so the current user is not changed and the
        // window is not refreshed.
        const bool uidGiven = uid != kNoAnswerUid;
        if (uidGiven)
            m_model.setCurrentUser(uid);
        if (!m_pagePositions.isEmpty() && positionFromAnswers()) {
            const qint64 rows = m_model.rowCount();
            const qint64 top = topIndex();
            // Example: with 50 model rows, top 45, view count 10 and begin 200, end is 200 + 1 +
            // 50 - 10 - 45 = 196. A negative end clears the positions and leaves without
            // refreshing.
            if (rows - top <= qint64(m_viewCount)) {
                const qint64 end = qint64(m_begin) + 1 + (rows - qint64(m_viewCount) - top);
                if (end < 0) {
                    m_pagePositions.clear();
                    return;
                }
                setBegin(toRow(end));
                requestBigPages();
            }
        }
        if (uidGiven)
            refreshBigWindow();
        // Positions belong to one answer and are cleared after each kind-1 notice.
        m_pagePositions.clear();
    });
}

bool LumoChannelTreeNewViewPrivate::positionFromAnswers() {
    qint64 rows = 0;
    for (const VirtualFolder& f : virtualFolders()) {
        const UID_T sid = f.range->folder->id();
        // With no folder on top, begin goes to the first folder in row order that has an answered
        // position, at its first virtual row plus that position. Example: folder 7 starts at row
        // 30 and its answer says 4, so begin is 34.
        if (m_bigFolder == kNoTreeId) {
            auto answer = m_pagePositions.constFind(quint32(sid));
            // The bound keeps an id beyond 32 bits from matching the entry of its truncated value.
            if (sid <= 0xFFFFFFFFull && answer != m_pagePositions.constEnd()) {
                setBegin(toRow(rows + *answer));
                return true;
            }
        } else if (sid == m_bigFolder) {
            setBegin(toRow(rows));
            return true;
        }
        rows += f.height;
    }
    return false;
}
