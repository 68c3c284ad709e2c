// Users per sub-channel and per sub-channel subtree, counted from the channel's user
// events apart from the item tree: it also counts users that the tree does not show.
// A user raises the count of its folder and of at most eight ancestors above it (the
// root's entry is never counted); the total covers every folder. GUI thread only.
#pragma once

#include <QHash>
#include <QSet>
#include <QVector>
#include <cstdint>

#include "roomweb/channeltree/idtable.h"
#include "roomweb/channeltree/lumochanneltreeitem.h"

class LumoChannelTreeFolderCounter {
public:
    struct FolderCount {
        UID_T parent = kNoTreeId;  // kNoTreeId for the root entry
        uint64_t count = 0;        // users in this folder and below it
        IdTable<bool> users;       // users directly in this folder
    };

    // Holds the root's entry, key 0.
    LumoChannelTreeFolderCounter();

    // A new folder under `parent`; a known one moves there with its users' counts. Folders
    // already recorded under a new one (their parent came later) count into it from then.
    void addFolder(UID_T parent, UID_T sid);
    void addItem(UID_T sid, UID_T uid);
    void removeItem(UID_T sid, UID_T uid);
    // Drops the folder with every folder below it and the counts of all their users.
    void removeFolder(UID_T parent, UID_T sid);

    // Asks for the memory addItem or removeItem of the user will read.
    void prefetchItem(UID_T sid, UID_T uid) const;

    // kNoTreeId gives the total; an unknown folder 0.
    uint64_t count(UID_T sid, bool recursive) const;
    uint64_t total() const { return m_total; }
    const QHash<UID_T, FolderCount>& entries() const { return m_entries; }

private:
    // The folder and every recorded folder below it (by the entries' parents), parents
    // first; each once, also where the parents form a cycle.
    QVector<UID_T> subtree(UID_T sid) const;
    // Takes the users of every folder below `top` (top included) out of their chains
    // while `change` alters the links, and puts them back along the new chains after.
    template <typename Change>
    void relinkCounts(const QVector<UID_T>& below, Change&& change);
    // Adds or takes n from the counts of the folder's chain.
    void raiseChain(UID_T sid, uint64_t n);
    void lowerChain(UID_T sid, uint64_t n);
    uint64_t directUsers(UID_T sid) const;

    QHash<UID_T, FolderCount> m_entries;
    // The entries by parent (also parents without an entry of their own).
    QHash<UID_T, QSet<UID_T>> m_children;
    uint64_t m_total = 0;
};
