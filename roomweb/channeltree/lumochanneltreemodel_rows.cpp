// The model's rows: the ranges rebuilt after each change, row and item lookups, depths,
// counts, the current row and the anchor.
#include <algorithm>
#include <vector>

#include "roomweb/channeltree/lumochanneltreemodel.h"

namespace {

// Records a rebuild reserves room for.
constexpr int kReservedRanges = 5010;

// Counts the ancestors strictly between the item and the root, so a child of the root has depth 0;
// for root→A→B→user the walk visits B and A and gives 2. The walk also stops at a null parent, so
// an item outside the tree gets the count of the ancestors it has.
int depthBelowRoot(const LumoChannelTreeItem* item, const LumoChannelTreeItem* root) {
    int depth = 0;
    for (const LumoChannelTreeItem* p = item->parent(); p && p != root; p = p->parent())
        ++depth;
    return depth;
}

}  // namespace

// The stale flag is cleared before anything else, and the generation goes up on every rebuild,
// even one that ends early. Range indexes stored on folders that this rebuild does not reach then
// stop counting. A missing or collapsed root leaves no records, so rowCount() is 0 and every
// lookup misses.
void LumoChannelTreeModel::rebuildRanges() const {
    m_rangesStale = false;
    m_ranges.clear();
    m_ranges.reserve(kReservedRanges);
    ++m_rangeGeneration;
    if (!m_root || !m_root->hasFlag(LumoChannelTreeItem::ExpandedFlag))
        return;

    // Folders reached through expanded folders, in display order (pre-order), without
    // recursion. A frame is an expanded folder whose sub-folders are being walked.
    std::vector<RangeFrame>& frames = m_rangeFrames;
    frames.clear();
    int32_t end = 0;  // last position used so far
    // A folder's record starts at `position`. When the folder is expanded, the record first spans
    // the folder's users, which are its first children. The folder's sub-folders are then walked
    // through a pushed frame. Example: an expanded root with two users and one collapsed folder F
    // gives root 0..2, then F at 3..3. Once F is done, the root's lastPos becomes 3.
    auto enter = [&](LumoChannelTreeItem* folder, int32_t position) {
        const int index = m_ranges.size();
        m_ranges.append(RowRange{folder, position, position});
        if (folder != m_root.get())
            static_cast<LumoChannelTreeFolderItem*>(folder)->setRangeIndex(index,
                                                                           m_rangeGeneration);
        end = position;
        if (!folder->hasFlag(LumoChannelTreeItem::ExpandedFlag))
            return;
        // Users come first among the children, the folders after them.
        const int32_t users = folder->userChildCount();
        const childlist::Position firstFolder = users < folder->childCount()
                                                    ? folder->childList().positionAt(users)
                                                    : childlist::Position();
        end += users;
        m_ranges[index].lastPos = end;
        frames.push_back(RangeFrame{index, firstFolder});
    };

    enter(m_root.get(), 0);
    while (!frames.empty()) {
        RangeFrame& frame = frames.back();
        if (frame.nextFolder.atItem()) {
            LumoChannelTreeItem* folder = frame.nextFolder.item();
            // The frame is advanced before `enter`, because push_back inside `enter` can
            // reallocate `frames` and leave `frame` dangling.
            frame.nextFolder = childlist::List::next(frame.nextFolder);
            enter(folder, end + 1);  // may grow `frames`: `frame` is not used after
        } else {
            // All sub-folders are done, so this folder's span grows over every position they used.
            // A parent's lastPos therefore covers its whole visible subtree.
            m_ranges[frame.range].lastPos = end;
            frames.pop_back();
        }
    }
}

int LumoChannelTreeModel::rowCount() const {
    updateRanges();
    // Rows are positions 1..lastPos of the root, so the root's lastPos is also the row count.
    return m_ranges.isEmpty() ? 0 : m_ranges.first().lastPos;
}

LumoChannelTreeItem* LumoChannelTreeModel::itemAtRow(int row) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    // Records are appended in pre-order with growing firstPos, which lets upper_bound search them.
    // The root's record at index 0 is left out of the search and used only as the fallback.
    const int32_t position = row + 1;
    // The last record after the root's that starts at or before the position.
    auto after =
        std::upper_bound(m_ranges.cbegin() + 1, m_ranges.cend(), position,
                         [](int32_t p, const RowRange& range) { return p < range.firstPos; });
    const RowRange& range = after == m_ranges.cbegin() + 1 ? m_ranges.first() : *(after - 1);
    // A position past the span of the record found gives null.
    if (position > range.lastPos)
        return nullptr;
    // k is 0 for the folder's own row; otherwise it picks child k - 1. That child can only be a
    // user: a sub-folder's row starts a record of its own, and upper_bound would have picked that
    // record.
    const int32_t k = position - range.firstPos;
    if (k == 0)
        return range.folder;
    return range.folder->child(k - 1);
}

int LumoChannelTreeModel::rowOfItem(const LumoChannelTreeItem* item) const {
    if (!item)
        return -1;
    updateRanges();
    if (m_ranges.isEmpty())
        return -1;
    if (item->hasFlag(LumoChannelTreeItem::FolderFlag)) {
        const int index = rangeIndexOf(item);
        // Index 0 is the root's record and -1 means no current record, so both give -1. Otherwise
        // the row is firstPos - 1.
        return index > 0 ? m_ranges[index].firstPos - 1 : -1;
    }
    // A user under a collapsed folder has no row; its index would name another row.
    const LumoChannelTreeItem* folder = item->parent();
    if (!folder || !folder->hasFlag(LumoChannelTreeItem::ExpandedFlag))
        return -1;
    const int index = rangeIndexOf(folder);
    // The user's position is firstPos + 1 + indexInParent, and the row is one less than that. For
    // example, a folder at firstPos 3 puts its first user at position 4, which is row 3.
    return index > 0 ? m_ranges[index].firstPos + item->indexInParent() : -1;
}

int LumoChannelTreeModel::rangeIndexOf(const LumoChannelTreeItem* folder) const {
    // The root is no LumoChannelTreeFolderItem and has no stored index, so it is answered without
    // the cast.
    if (folder == m_root.get())
        return -1;
    return static_cast<const LumoChannelTreeFolderItem*>(folder)->rangeIndex(m_rangeGeneration);
}

QString LumoChannelTreeModel::folderText(UID_T sid) const {
    const LumoChannelTreeItem* folder = m_folders.value(sid);
    return folder ? folder->text() : QString();
}

bool LumoChannelTreeModel::folderHasChildren(UID_T sid) const {
    const LumoChannelTreeItem* folder = m_folders.value(sid);
    return folder && folder->hasChildren();
}

int LumoChannelTreeModel::folderDepth(UID_T sid) const {
    const LumoChannelTreeItem* folder = m_folders.value(sid);
    return folder ? depthBelowRoot(folder, m_root.get()) : 0;
}

int LumoChannelTreeModel::userDepth(UID_T uid) const {
    const LumoChannelTreeItem* user = m_users.value(uid);
    return user ? depthBelowRoot(user, m_root.get()) : 0;
}

int LumoChannelTreeModel::depthOf(const LumoChannelTreeItem* item) const {
    return depthBelowRoot(item, m_root.get());
}

int LumoChannelTreeModel::userCount(UID_T sid, bool recursive) const {
    // The counter's result is narrowed to int.
    return static_cast<int>(m_counter->count(sid, recursive));
}

int LumoChannelTreeModel::setCurrentFolder(UID_T sid) {
    return setCurrentItem(m_folders.value(sid));
}

int LumoChannelTreeModel::setCurrentUser(UID_T uid) {
    return setCurrentItem(m_users.value(uid));
}

int LumoChannelTreeModel::setCurrentItem(const LumoChannelTreeItem* item) {
    // Stores -1 when the item is null or has no visible row.
    m_currentRow = rowOfItem(item);
    return m_currentRow;
}

void LumoChannelTreeModel::setAnchorRow(int row) {
    // The anchor keeps the id and flags, not the pointer, so lookup() can find the item again
    // after rows shift. A row with no item clears the anchor and sets its row to 0.
    const LumoChannelTreeItem* item = itemAtRow(row);
    if (item)
        m_anchor = Anchor{true, item->id(), row, item->flags()};
    else
        m_anchor = Anchor{false, 0, 0, 0};
}

int LumoChannelTreeModel::anchorRow() {
    // Only a set anchor whose item can still be found updates the row, and it updates to -1 if the
    // item is now hidden. Otherwise the last stored row is returned.
    if (m_anchor.set) {
        if (const LumoChannelTreeItem* item = lookup(m_anchor.id, m_anchor.flags))
            m_anchor.row = rowOfItem(item);
    }
    return m_anchor.row;
}
