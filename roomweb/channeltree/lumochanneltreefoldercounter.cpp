/*
 * Counts users per folder in `m_entries`, where each entry has its parent link, its direct users
 * and a subtree count. `m_children` is the reverse index that `subtree` walks. Each user raises
 * the count of its folder and of up to eight ancestors through `raiseChain`, and `lowerChain`
 * takes it back. Arrivals and moves of folders go through `relinkCounts`, which takes a subtree's
 * users out of the old chains, relinks, then adds them along the new chains. `removeFolder` lowers
 * every count before erasing any entry, and `m_total` grows on each direct insertion whatever the
 * depth.
 */
#include "roomweb/channeltree/lumochanneltreefoldercounter.h"

#include <QVector>

#include "roomweb/core/logrecord.h"

namespace {

const char kTag[] = "RoomwebTree";
const char kPrefix[] = "People numbers statistic : ";
// Entries a user's count reaches, its own folder included.
constexpr int kChainLength = 9;

}  // namespace

LumoChannelTreeFolderCounter::LumoChannelTreeFolderCounter() {
    // The root entry's parent stays `kNoTreeId`, which ends every chain, so the root's own count
    // stays 0.
    m_entries.insert(0, FolderCount());
}

void LumoChannelTreeFolderCounter::addFolder(UID_T parent, UID_T sid) {
    auto it = m_entries.find(sid);
    if (it == m_entries.end()) {
        // Folders recorded under this sid before it came join its chain now.
        relinkCounts(subtree(sid), [&] {
            FolderCount entry;
            entry.parent = parent;
            m_entries.insert(sid, entry);
            m_children[parent].insert(sid);
        });
        return;
    }
    LUMO_LOG(kTag, 2) << kPrefix << "add folder not found, id = " << sid << "parent = " << parent;
    if (it->parent == parent)
        return;
    // The subtree is taken before relinking so that the moved folder's descendants are moved with
    // it.
    const QVector<UID_T> moved = subtree(sid);
    // A folder cannot move below itself: that would cut it and its users off the root.
    if (moved.contains(parent))
        return;
    // For example, a folder with 3 direct users and no subfolders moving from under A to under B:
    // A's chain loses 3, B's chain gains 3, and the folder's own count goes down and back up by 3.
    relinkCounts(moved, [&] {
        FolderCount& entry = m_entries[sid];
        m_children[entry.parent].remove(sid);
        entry.parent = parent;
        m_children[parent].insert(sid);
    });
}

template <typename Change>
void LumoChannelTreeFolderCounter::relinkCounts(const QVector<UID_T>& below, Change&& change) {
    // Each folder is lowered only by its direct users. Counts that came from deeper folders are
    // handled by those folders' own entries in `below`, because their chains pass through the same
    // ancestors.
    for (UID_T folder : below)
        lowerChain(folder, directUsers(folder));
    change();
    for (UID_T folder : below)
        raiseChain(folder, directUsers(folder));
}

uint64_t LumoChannelTreeFolderCounter::directUsers(UID_T sid) const {
    auto it = m_entries.constFind(sid);
    return it == m_entries.constEnd() ? 0 : uint64_t(it->users.size());
}

void LumoChannelTreeFolderCounter::addItem(UID_T sid, UID_T uid) {
    auto it = m_entries.find(sid);
    if (it == m_entries.end()) {
        LUMO_LOG(kTag, 2) << kPrefix << "add item's folder not found, id = " << uid
                          << "parent = " << sid;
        return;
    }
    if (it->users.contains(uid))
        return;
    it->users.insert(uid, true);
    // A uid already present returned above, so it counts once per folder. The same uid in two
    // folders adds to the total twice.
    ++m_total;
    raiseChain(sid, 1);
}

void LumoChannelTreeFolderCounter::removeItem(UID_T sid, UID_T uid) {
    auto it = m_entries.find(sid);
    if (it == m_entries.end()) {
        LUMO_LOG(kTag, 2) << kPrefix << "remove item's folder not found, id = " << uid
                          << "parent = " << sid;
        return;
    }
    // An unknown uid leaves every count unchanged.
    if (!it->users.remove(uid))
        return;
    // Keeps the unsigned total from wrapping below zero.
    if (m_total)
        --m_total;
    lowerChain(sid, 1);
}

void LumoChannelTreeFolderCounter::removeFolder(UID_T parent, UID_T sid) {
    auto it = m_entries.find(sid);
    if (it == m_entries.end()) {
        LUMO_LOG(kTag, 2) << kPrefix << "remove folder not found, id = " << sid
                          << "parent = " << parent;
        return;
    }
    // An unknown `parent` is only logged. Removal still goes ahead unless the parent recorded in
    // the entry is unknown as well.
    if (!m_entries.contains(parent)) {
        LUMO_LOG(kTag, 2) << kPrefix << "remove parent folder not found, id = " << sid
                          << "parent = " << parent;
        if (!m_entries.contains(it->parent))
            return;
    }
    // Every count goes down before any entry goes, so that the chains still reach up.
    const QVector<UID_T> removed = subtree(sid);
    for (UID_T folder : removed) {
        const uint64_t users = directUsers(folder);
        m_total -= std::min(m_total, users);
        lowerChain(folder, users);
    }
    // Every child a removed folder has is itself in `removed`, so erasing these entries and their
    // child sets leaves no recorded folder under a missing one.
    for (UID_T folder : removed) {
        auto entry = m_entries.find(folder);
        if (entry == m_entries.end())
            continue;
        auto siblings = m_children.find(entry->parent);
        if (siblings != m_children.end()) {
            siblings->remove(folder);
            if (siblings->isEmpty())
                m_children.erase(siblings);
        }
        m_children.remove(folder);
        m_entries.erase(entry);
    }
}

void LumoChannelTreeFolderCounter::prefetchItem(UID_T sid, UID_T uid) const {
    auto it = m_entries.constFind(sid);
    if (it != m_entries.constEnd())
        it->users.prefetch(uid);
}

uint64_t LumoChannelTreeFolderCounter::count(UID_T sid, bool recursive) const {
    if (sid == kNoTreeId)
        return m_total;
    auto it = m_entries.constFind(sid);
    if (it == m_entries.constEnd())
        return 0;
    // The recursive count includes users up to eight levels below the folder, since each chain
    // covers only nine entries.
    return recursive ? it->count : uint64_t(it->users.size());
}

QVector<UID_T> LumoChannelTreeFolderCounter::subtree(UID_T sid) const {
    // Breadth-first over `m_children`, so parents precede their children; `seen` keeps a cycle of
    // parent links from looping forever.
    QVector<UID_T> folders{sid};
    QSet<UID_T> seen{sid};
    for (int i = 0; i < folders.size(); ++i) {
        auto children = m_children.constFind(folders[i]);
        if (children == m_children.constEnd())
            continue;
        for (UID_T child : *children) {
            if (!seen.contains(child)) {
                seen.insert(child);
                folders.append(child);
            }
        }
    }
    return folders;
}

void LumoChannelTreeFolderCounter::raiseChain(UID_T sid, uint64_t n) {
    if (n == 0)
        return;
    // For example, with a user in F, F's parent P and P's parent the root: F and P gain `n`, and
    // the root's `kNoTreeId` parent ends the walk.
    for (int i = 0; i < kChainLength; ++i) {
        auto it = m_entries.find(sid);
        // A missing entry also ends the walk; `addFolder` later brings such a chain's users up
        // through the newly added folder.
        if (it == m_entries.end() || it->parent == kNoTreeId)
            return;
        it->count += n;
        sid = it->parent;
    }
}

void LumoChannelTreeFolderCounter::lowerChain(UID_T sid, uint64_t n) {
    if (n == 0)
        return;
    for (int i = 0; i < kChainLength; ++i) {
        auto it = m_entries.find(sid);
        // Stops at the first zero count and leaves the ancestors above it as they are; the clamp
        // below keeps a count from wrapping.
        if (it == m_entries.end() || it->parent == kNoTreeId || it->count == 0)
            return;
        it->count -= std::min(it->count, n);
        sid = it->parent;
    }
}
