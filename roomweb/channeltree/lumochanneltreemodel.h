// The channel tree as the channel pages show it: the top channel, its sub-channels
// (folders) and their users in display order, an expanded state per folder, and the
// flat numbering of the rows that are visible when the tree is drawn as a list.
//
// The new tree view owns one model and feeds it from the client's channel events in
// batches; it asks for the item at a row, the row of an item, the visible row count and
// the user counts. Each batch, expand and collapse runs in a change scope: at its end
// the current row follows its item, and the row ranges are rebuilt once, when rows are
// next asked for (a run of batches that nobody reads in between rebuilds them once).
//
// Owns the root (and so every item), the lookup tables and the folder counter. GUI
// thread only; no signals.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QVector>
#include <memory>
#include <vector>

#include "roomweb/channeltree/idtable.h"
#include "roomweb/channeltree/lumochanneltreefoldercounter.h"
#include "roomweb/channeltree/lumochanneltreeitem.h"

// The span of positions a folder reached through expanded folders occupies. Position 0
// is the root, row r is position r + 1; a collapsed folder spans its own position.
struct RowRange {
    LumoChannelTreeItem* folder = nullptr;
    int32_t firstPos = 0;
    int32_t lastPos = 0;
};

class LumoChannelTreeModel : public QObject {
    Q_OBJECT
public:
    using Entry = QPair<UID_T, comptr<IPropBagWrapper>>;
    using Entries = QList<Entry>;

    explicit LumoChannelTreeModel(QObject* parent = nullptr);
    ~LumoChannelTreeModel() override;

    // Batches. Ids 0 and kNoTreeId name the root (as a parent) and are skipped as entries.
    void addFolders(UID_T parentSid, const Entries& entries);
    void addUsers(UID_T parentSid, const Entries& entries, bool place);
    // Counts the user in the folder; with `place` also shows it there: a new user, a move
    // from another folder, or a re-sort after a sort key changed. The item or null.
    LumoChannelTreeItem* addUser(UID_T parentSid, UID_T uid, comptr<IPropBagWrapper> bag,
                                 bool place);
    void moveUsers(UID_T fromSid, const Entries& entries, UID_T toSid);
    void removeFolders(UID_T parentSid, const Entries& entries);
    void removeUsers(UID_T parentSid, const Entries& entries);
    void updateFolders(const Entries& entries);
    void updateUsers(const Entries& entries);

    void collapseAllFolders();
    void collapseFolder(UID_T sid);
    void expandAllFolders();
    void expandFolder(UID_T sid);
    bool allExpanded() const { return m_allExpanded; }

    int rowCount() const;
    LumoChannelTreeItem* itemAtRow(int row) const;
    // -1 for null, for the root, and for an item under a collapsed folder.
    int rowOfItem(const LumoChannelTreeItem* item) const;
    const QVector<RowRange>& ranges() const {
        updateRanges();
        return m_ranges;
    }

    LumoChannelTreeItem* root() const { return m_root.get(); }
    LumoChannelTreeItem* folderItem(UID_T sid) const { return m_folders.value(sid); }
    LumoChannelTreeItem* userItem(UID_T uid) const { return m_users.value(uid); }
    QString folderText(UID_T sid) const;
    bool folderHasChildren(UID_T sid) const;
    int folderDepth(UID_T sid) const;
    int userDepth(UID_T uid) const;
    // The depth of an item of the model, as folderDepth or userDepth of its id gives it.
    int depthOf(const LumoChannelTreeItem* item) const;
    int userCount(UID_T sid, bool recursive) const;

    int currentRow() const { return m_currentRow; }
    int setCurrentFolder(UID_T sid);
    int setCurrentUser(UID_T uid);
    int setCurrentItem(const LumoChannelTreeItem* item);

    // Remembers the item at a row (by id); anchorRow() gives that item's row now.
    void setAnchorRow(int row);
    int anchorRow();

    // The rule that placements follow from now on; users already placed stay where they
    // are.
    void setRankOrder(bool rankOrder);
    bool rankOrder() const { return m_rankOrder; }

    const LumoChannelTreeFolderCounter& counter() const { return *m_counter; }

private:
    class ChangeScope;
    struct ItemDeleter {
        void operator()(LumoChannelTreeItem* item) const { item->release(); }
    };
    // The item the anchor names: looked up by id, never held by pointer.
    struct Anchor {
        bool set = false;
        UID_T id = 0;
        int32_t row = -1;
        uint32_t flags = 0;
    };

    // A new user made and its gap in the folder found ahead of the lookups that decide
    // whether it is kept, so that the tables' lines load meanwhile. Its log line waits
    // until it is kept. `tried` without `user`: the pool gave no room.
    struct PreparedUser {
        bool tried = false;
        bool emptyNickname = false;
        LumoChannelTreeNodeItem* user = nullptr;
        childlist::Key key;  // the user's key in the folder's list
        childlist::Position gap;
    };

    LumoChannelTreeItem* parentFolder(UID_T parentSid) const;
    LumoChannelTreeItem* lookup(UID_T id, uint32_t flags) const;
    void placeFolder(LumoChannelTreeItem* parent, LumoChannelTreeFolderItem* folder);
    void placeUser(LumoChannelTreeItem* parent, LumoChannelTreeNodeItem* user);
    // Where the user goes among the parent's children under the rule in force.
    childlist::Position findUserGap(const LumoChannelTreeItem* parent,
                                    const LumoChannelTreeNodeItem* user,
                                    const childlist::Key& listKey) const;
    // Makes the user in storage of its own and finds its gap; nothing is logged or shown
    // yet. The folder's list must not change before the user is placed or given back.
    PreparedUser prepareUser(LumoChannelTreeItem* folder, UID_T uid, comptr<IPropBagWrapper> bag);
    // Logs and shows the prepared user (the item or null), or gives its storage back.
    LumoChannelTreeItem* placePrepared(LumoChannelTreeItem* folder, UID_T uid,
                                       PreparedUser& prepared);
    void discardPrepared(PreparedUser& prepared);
    // Takes the user out of its folder and the tables and destroys it, keeping its storage
    // for the next user while there is room.
    void dropUser(LumoChannelTreeItem* user);
    // A user's storage: a dropped user's if one is kept, else the pool's (null when the
    // pool gives no room). Storage given back is kept while there is room.
    void* takeUserStorage();
    void giveUserStorage(void* storage);
    bool removeUser(UID_T parentSid, UID_T uid);
    bool removeFolder(UID_T parentSid, UID_T sid);
    // `likelyNew`: the user is probably new to the folder (an add or a move, not an update).
    // `prepared`: the user made ahead for this folder (prepareUser), or null.
    LumoChannelTreeItem* addUserInScope(UID_T parentSid, UID_T uid, comptr<IPropBagWrapper> bag,
                                        bool place, bool likelyNew,
                                        PreparedUser* prepared = nullptr);
    // Rebuilds the ranges when a change left them out of date.
    void updateRanges() const {
        if (m_rangesStale)
            rebuildRanges();
    }
    void rebuildRanges() const;
    // The index of the folder's record in the ranges; -1 without one (and for the root).
    int rangeIndexOf(const LumoChannelTreeItem* folder) const;

    // Declared first so that it goes last: the tables and ranges point into its tree.
    std::unique_ptr<LumoChannelTreeItem, ItemDeleter> m_root;
    IdTable<LumoChannelTreeItem*> m_folders;
    IdTable<LumoChannelTreeItem*> m_users;
    // The ranges follow the tree lazily (updateRanges), so the readers' const functions
    // may rebuild them.
    mutable QVector<RowRange> m_ranges;
    mutable bool m_rangesStale = false;
    // Each rebuild numbers its ranges anew; a folder's record index is valid only when
    // it carries the current number (so a rebuild touches no folder left behind).
    mutable uint64_t m_rangeGeneration = 0;
    // The rebuild's walk: expanded folders whose sub-folders are being walked. Kept to
    // reuse its storage.
    struct RangeFrame {
        int range;
        childlist::Position nextFolder;
    };
    mutable std::vector<RangeFrame> m_rangeFrames;
    std::unique_ptr<LumoChannelTreeFolderCounter> m_counter;
    // Storage of dropped users, for the next ones: users leaving and arriving (a move is
    // both) reuse it instead of going to the pool and back.
    std::vector<void*> m_spareUsers;
    Anchor m_anchor;
    int m_currentRow = -1;
    bool m_allExpanded = false;
    bool m_rankOrder = false;

    // Change scope state: nesting depth, changes counted, a re-anchor owed.
    int m_scopeDepth = 0;
    int m_changes = 0;
    bool m_reanchor = false;
    int m_reanchorRow = -1;
};
