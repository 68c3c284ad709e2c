// The private part's window over the model: its rows, the batches that keep the top item
// in place, scrolling and locating. Arithmetic on rows is signed and 64-bit: a window
// larger than the tree, or an emptied tree, clamps to row 0.
#include <algorithm>
#include <climits>

#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"
#include "roomweb/host/nameids.h"

namespace {

// A row as an int; rows beyond the int range are out of every window anyway.
int toRow(qint64 row) {
    return int(std::clamp<qint64>(row, INT_MIN, INT_MAX));
}

}  // namespace

// clampBegin keeps a larger window from reaching past the last row.
void LumoChannelTreeNewViewPrivate::setViewCount(uint32_t count) {
    const Operation operation(this);
    m_viewCount = count;
    clampBegin();
}

// In a huge channel the total counts virtual rows: one per reached folder, plus its inner users
// when it is expanded.
int LumoChannelTreeNewViewPrivate::total() {
    const Operation operation(this);
    if (!m_bigChannel)
        return m_model.rowCount();
    return toRow(virtualTotal(virtualFolders()));
}

// m_begin is a model row in an ordinary channel and a virtual row in a huge one. There it is
// translated, and a result outside the model maps to 0.
int LumoChannelTreeNewViewPrivate::topIndex() {
    const Operation operation(this);
    if (!m_bigChannel)
        return m_begin;
    if (m_begin == 0)
        return 0;
    const int row = translateBegin();
    return row < 0 || row >= m_model.rowCount() ? 0 : row;
}

void LumoChannelTreeNewViewPrivate::setBegin(int row) {
    const Operation operation(this);
    const qint64 rows = total();
    // A row at or past the total is ignored, except 0, which an empty tree still accepts.
    if (row < 0 || (row >= rows && row != 0))
        return;
    const qint64 count = m_viewCount;
    // Example: with 100 rows and a view of 10, setBegin(95) stores 90. With 8 rows and a view of
    // 10, any accepted row stores 0.
    m_begin = rows < count ? 0 : toRow(std::min<qint64>(row, rows - count));
}

void LumoChannelTreeNewViewPrivate::clampBegin() {
    const Operation operation(this);
    const qint64 last = std::max<qint64>(0, qint64(total()) - m_viewCount);
    if (last < m_begin)
        setBegin(toRow(last));
}

// Clamps first. Then a huge channel asks for the pages the window shows, and an ordinary one
// returns to the model's anchor row.
void LumoChannelTreeNewViewPrivate::afterBatch() {
    clampBegin();
    if (m_bigChannel)
        refreshBigWindow();
    else
        setBegin(m_model.anchorRow());
}

void LumoChannelTreeNewViewPrivate::scrollToCurrent(bool keepTop) {
    const Operation operation(this);
    const int current = m_model.currentRow();
    if (current != -1) {
        const qint64 top = topIndex();
        // A current row already in the window changes nothing, and in a huge channel it also skips
        // the refresh below.
        if (current >= top && current < top + m_viewCount)
            return;
        // The window's rows are virtual in a huge channel.
        qint64 row = m_bigChannel ? virtualRowOf(current) : current;
        if (row >= 0) {
            // A current row below the window becomes its bottom row unless keepTop is set.
            // Example: with a view of 10 and current row 40, begin becomes 31. A row above the
            // window, or keepTop, puts it on top.
            if (current >= top && !keepTop)
                row = row + 1 - qint64(m_viewCount);
            setBegin(toRow(row));
        }
    }
    if (m_bigChannel)
        refreshBigWindow();
}

// The folder is expanded before begin is clamped and the folder made current, so the scroll works
// on the expanded rows. A folder below the window ends up as its bottom row.
void LumoChannelTreeNewViewPrivate::locateFolder(UID_T sid) {
    const Operation operation(this);
    m_model.expandFolder(sid);
    clampBegin();
    m_model.setCurrentFolder(sid);
    scrollToCurrent(false);
}

void LumoChannelTreeNewViewPrivate::locateUserItem(UID_T uid) {
    const Operation operation(this);
    const LumoChannelTreeItem* item = m_model.userItem(uid);
    if (!item)
        return;
    if (const LumoChannelTreeItem* folder = item->parent())
        m_model.expandFolder(folder->id());
    clampBegin();
    m_model.setCurrentItem(item);
    // keepTop puts a located user that lies below the window on its top row.
    scrollToCurrent(true);
}

// rowCount is a step in rows. A huge channel moves begin by it, capped at total minus view count
// and at 0, then asks for pages. An ordinary channel goes to the row of the given item when it is
// found, and otherwise steps.
void LumoChannelTreeNewViewPrivate::setScrollInfo(int rowCount, UID_T uid, bool bFolder) {
    const Operation operation(this);
    if (m_bigChannel) {
        if (rowCount == 0)
            return;
        qint64 row = qint64(m_begin) + rowCount;
        row = std::min<qint64>(row, qint64(total()) - m_viewCount);
        setBegin(toRow(std::max<qint64>(row, 0)));
        requestBigPages();
        return;
    }
    if (uid != 0) {
        const LumoChannelTreeItem* item = bFolder ? m_model.folderItem(uid) : m_model.userItem(uid);
        const int row = m_model.rowOfItem(item);
        if (row >= 0) {
            if (row != m_begin)
                setBegin(row);
            return;
        }
    }
    setBegin(toRow(qint64(m_begin) + rowCount));
}

// ---- Virtual rows of a huge channel ----

uint32_t LumoChannelTreeNewViewPrivate::innerUserCount(UID_T sid) {
    const Operation operation(this);
    if (!m_bigChannel)
        return 0;
    // Counts are cached per sid. A missing channel info or sub-channel caches 0 as well, so it is
    // not asked for again.
    auto known = m_innerCounts.constFind(sid);
    if (known != m_innerCounts.constEnd())
        return *known;
    uint32_t count = 0;
    if (comptr<ILumoChannelInfomation> info = channelInfo()) {
        if (comptr<IPropBagWrapper> data = info->getSubChannelInfo(static_cast<uint32_t>(sid)))
            count = data->getUInt32(nameid::dwInnerUserCount);
    }
    m_innerCounts.insert(sid, count);
    return count;
}

// The folders the model reached, after the root's entry, each with its block of rows.
std::vector<LumoChannelTreeNewViewPrivate::VirtualFolder>
LumoChannelTreeNewViewPrivate::virtualFolders() {
    std::vector<VirtualFolder> folders;
    const QVector<RowRange>& ranges = m_model.ranges();
    if (ranges.size() < 2)
        return folders;
    folders.reserve(size_t(ranges.size() - 1));
    qint64 row = 0;
    for (int i = 1; i < ranges.size(); ++i) {
        const RowRange& range = ranges[i];
        // Example: A collapsed, B expanded with 20 inner users and C collapsed start at rows 0, 1
        // and 22, for a total of 23.
        qint64 height = 1;
        if (range.folder->hasFlag(LumoChannelTreeItem::ExpandedFlag))
            height += innerUserCount(range.folder->id());
        // Holds a pointer into m_model.ranges(), valid while the ranges are unchanged.
        folders.push_back({&range, row, height});
        row += height;
    }
    return folders;
}

qint64 LumoChannelTreeNewViewPrivate::virtualTotal(
    const std::vector<VirtualFolder>& folders) const {
    return folders.empty() ? 0 : folders.back().firstRow + folders.back().height;
}

// A folder's virtual row is its block's first row, and a user's is that row plus its dwRank, 1
// when the rank is absent. -1 means the owner is not among the reached folders.
qint64 LumoChannelTreeNewViewPrivate::virtualRowOf(int modelRow) {
    const LumoChannelTreeItem* item = m_model.itemAtRow(modelRow);
    if (!item)
        return -1;
    const bool folder = item->hasFlag(LumoChannelTreeItem::FolderFlag);
    const LumoChannelTreeItem* owner = folder ? item : item->parent();
    if (!owner)
        return -1;
    qint64 rank = 0;
    if (!folder) {
        comptr<IPropBagWrapper> bag = item->bag();
        rank = bag && bag->has(nameid::dwRank) ? bag->getUInt32(nameid::dwRank) : 1;
    }
    for (const VirtualFolder& f : virtualFolders()) {
        if (f.range->folder == owner)
            return f.firstRow + rank;
    }
    return -1;
}

int LumoChannelTreeNewViewPrivate::translateBegin() {
    for (const VirtualFolder& f : virtualFolders()) {
        if (m_begin == f.firstRow) {
            // A begin on a folder's own row maps to firstPos - 1.
            m_translatedRow = f.range->firstPos - 1;
            break;
        }
        if (m_begin < f.firstRow + f.height) {
            const UID_T uid = userAtRank(f.range->folder, m_begin - f.firstRow);
            if (const LumoChannelTreeItem* user = uid ? m_model.userItem(uid) : nullptr) {
                m_translatedRow = m_model.rowOfItem(user);
                break;
            }
        }
    }
    // When nothing matches, the previous translated row is returned unchanged.
    return m_translatedRow;
}

// A binary search over the folder's children by "dwRank"; folders, which stand after
// the users, compare as greater.
UID_T LumoChannelTreeNewViewPrivate::userAtRank(const LumoChannelTreeItem* folder,
                                                qint64 position) const {
    int lo = 0;
    int hi = folder->childCount() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const LumoChannelTreeItem* child = folder->child(mid);
        int order = -1;
        if (child && child->hasFlag(LumoChannelTreeItem::FolderFlag)) {
            order = 1;
        } else if (child) {
            comptr<IPropBagWrapper> bag = child->bag();
            // A child without a bag ranks as 0.
            const qint64 rank = bag ? bag->getUInt32(nameid::dwRank) : 0;
            order = position < rank ? 1 : position > rank ? -1 : 0;
        }
        if (order == 0)
            return child->id();
        if (order > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // The user after the position; a folder there is no user.
    const LumoChannelTreeItem* after = folder->child(lo);
    return after && !after->hasFlag(LumoChannelTreeItem::FolderFlag) ? after->id() : 0;
}

// Fewer than two ranges give 0, while a folder not among the ranges gives kNoTreeId.
UID_T LumoChannelTreeNewViewPrivate::userAtPosition(UID_T sid, qint64 position) {
    const QVector<RowRange>& ranges = m_model.ranges();
    if (ranges.size() < 2)
        return 0;
    for (int i = 1; i < ranges.size(); ++i) {
        if (ranges[i].folder->id() == sid)
            return userAtRank(ranges[i].folder, position);
    }
    return kNoTreeId;
}
