// The model's batches: adding, moving, updating and removing folders and users, and
// expanding and collapsing folders.
#include "roomweb/channeltree/lumochanneltreemodel.h"

#include <vector>

#include "roomweb/host/channelaccess.h"
#include "roomweb/host/nameids.h"

namespace {

// Storage of dropped users kept: enough for a batch of users leaving before a batch
// arriving, about 170 kB at most.
constexpr size_t kSpareUsers = 1024;

// 0 names the root and kNoTreeId nothing: neither is a folder or a user of a batch.
bool isAbsent(UID_T id) {
    return id == 0 || id == kNoTreeId;
}

bool isRootId(UID_T id) {
    return id == 0 || id == kNoTreeId;
}

// Whether an update bag marks a property that places a user among its siblings.
bool marksSortKey(IPropBagWrapper* bag, bool rankOrder) {
    if (rankOrder)
        return bag->isChanged(nameid::dwRank) != 0;
    for (const NAME_ID* id : {&nameid::dwVipChannelTop, &nameid::dwVipJifen, &nameid::dwSortValue,
                              &nameid::strNickname, &nameid::dwRole, &nameid::dwUinfoJifen}) {
        if (bag->isChanged(*id))
            return true;
    }
    return false;
}

LumoChannelTreeNodeItem* asUser(LumoChannelTreeItem* item) {
    return static_cast<LumoChannelTreeNodeItem*>(item);
}

LumoChannelTreeFolderItem* asFolder(LumoChannelTreeItem* item) {
    return static_cast<LumoChannelTreeFolderItem*>(item);
}

}  // namespace

// Opened by every batch, expand and collapse; scopes nest, the outermost one counts.
// Opening remembers the item at the current row by id; closing after a change marks the
// row ranges out of date, puts the current row back on that item and re-anchors when the
// anchor user went (both rebuild the ranges first, where there is such an item or anchor).
class LumoChannelTreeModel::ChangeScope {
public:
    explicit ChangeScope(LumoChannelTreeModel* model) : m_model(model) {
        if (m_model->m_scopeDepth++ > 0)
            return;
        m_model->m_changes = 0;
        if (LumoChannelTreeItem* item = m_model->itemAtRow(m_model->m_currentRow)) {
            m_remembered = true;
            m_id = item->id();
            m_flags = item->flags();
        }
    }
    ~ChangeScope() {
        if (--m_model->m_scopeDepth > 0 || m_model->m_changes == 0)
            return;
        m_model->m_rangesStale = true;
        const LumoChannelTreeItem* item = m_remembered ? m_model->lookup(m_id, m_flags) : nullptr;
        m_model->m_currentRow = m_model->rowOfItem(item);
        if (m_model->m_reanchor) {
            m_model->m_reanchor = false;
            m_model->setAnchorRow(m_model->m_reanchorRow);
        }
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    LumoChannelTreeModel* m_model;
    bool m_remembered = false;
    UID_T m_id = 0;
    uint32_t m_flags = 0;
};

LumoChannelTreeModel::LumoChannelTreeModel(QObject* parent)
    : QObject(parent), m_counter(std::make_unique<LumoChannelTreeFolderCounter>()) {}

LumoChannelTreeModel::~LumoChannelTreeModel() {
    for (void* storage : m_spareUsers)
        LumoChannelTreeNodeItem::freeStorage(storage);
}

void* LumoChannelTreeModel::takeUserStorage() {
    if (m_spareUsers.empty())
        return LumoChannelTreeNodeItem::allocateStorage();
    void* storage = m_spareUsers.back();
    m_spareUsers.pop_back();
    return storage;
}

void LumoChannelTreeModel::giveUserStorage(void* storage) {
    if (!storage)
        return;
    if (m_spareUsers.size() == kSpareUsers) {
        LumoChannelTreeNodeItem::freeStorage(storage);
        return;
    }
    if (m_spareUsers.capacity() == 0)
        m_spareUsers.reserve(kSpareUsers);
    m_spareUsers.push_back(storage);
}

LumoChannelTreeItem* LumoChannelTreeModel::parentFolder(UID_T parentSid) const {
    return isRootId(parentSid) ? m_root.get() : m_folders.value(parentSid);
}

LumoChannelTreeItem* LumoChannelTreeModel::lookup(UID_T id, uint32_t flags) const {
    return (flags & LumoChannelTreeItem::FolderFlag) ? m_folders.value(id) : m_users.value(id);
}

// Folders stand after every user, in descending order; a new one goes after its ties.
void LumoChannelTreeModel::placeFolder(LumoChannelTreeItem* parent,
                                       LumoChannelTreeFolderItem* folder) {
    const uint32_t order = folder->order();
    const childlist::Key key = folderListKey(order);
    const childlist::Position gap =
        parent->childList().findSlot(key, [order](LumoChannelTreeItem* sibling) {
            return sibling->hasFlag(LumoChannelTreeItem::FolderFlag) && sibling->order() < order;
        });
    parent->insertChildAt(gap, folder, key);
}

childlist::Position LumoChannelTreeModel::findUserGap(const LumoChannelTreeItem* parent,
                                                      const LumoChannelTreeNodeItem* user,
                                                      const childlist::Key& listKey) const {
    const UserSortKey& key = user->sortKey();
    const bool rankOrder = m_rankOrder;
    return parent->childList().findSlot(listKey, [&key, rankOrder](LumoChannelTreeItem* sibling) {
        return sibling->hasFlag(LumoChannelTreeItem::FolderFlag) ||
               compareUserKeys(asUser(sibling)->sortKey(), key, rankOrder) > 0;
    });
}

void LumoChannelTreeModel::placeUser(LumoChannelTreeItem* parent, LumoChannelTreeNodeItem* user) {
    const childlist::Key listKey = userListKey(user->sortKey(), m_rankOrder);
    parent->insertChildAt(findUserGap(parent, user, listKey), user, listKey);
}

void LumoChannelTreeModel::setRankOrder(bool rankOrder) {
    if (rankOrder == m_rankOrder)
        return;
    m_rankOrder = rankOrder;
    // Nobody moves, but every user's key follows the new rule, so that a placement asks
    // the users it passes what it asked them before.
    m_folders.forEach(
        [rankOrder](UID_T, LumoChannelTreeItem* folder) { folder->rekeyChildren(rankOrder); });
}

void LumoChannelTreeModel::addFolders(UID_T parentSid, const Entries& entries) {
    if (entries.isEmpty())
        return;
    ChangeScope scope(this);
    if (!m_root) {
        m_root.reset(new LumoChannelTreeItem(
            QStringLiteral("DummyRoot"), 0,
            LumoChannelTreeItem::FolderFlag | LumoChannelTreeItem::ExpandedFlag, 0));
    }
    LumoChannelTreeItem* parent = parentFolder(parentSid);
    if (!parent)
        return;
    const UID_T counterParent = parent == m_root.get() ? 0 : parentSid;
    const uint32_t topSid = currentSid();
    for (const Entry& entry : entries) {
        if (isAbsent(entry.first))
            continue;
        m_counter->addFolder(counterParent, entry.first);
        if (m_folders.contains(entry.first))
            continue;
        LumoChannelTreeFolderItem* folder =
            LumoChannelTreeFolderItem::create(entry.first, entry.second, topSid);
        if (!folder)
            continue;
        placeFolder(parent, folder);
        m_folders.insert(entry.first, folder);
        ++m_changes;
    }
}

void LumoChannelTreeModel::addUsers(UID_T parentSid, const Entries& entries, bool place) {
    if (!m_folders.contains(parentSid))
        return;
    ChangeScope scope(this);
    for (const Entry& entry : entries)
        addUserInScope(parentSid, entry.first, entry.second, place, true);
}

LumoChannelTreeItem* LumoChannelTreeModel::addUser(UID_T parentSid, UID_T uid,
                                                   comptr<IPropBagWrapper> bag, bool place) {
    ChangeScope scope(this);
    return addUserInScope(parentSid, uid, std::move(bag), place, true);
}

LumoChannelTreeItem* LumoChannelTreeModel::addUserInScope(UID_T parentSid, UID_T uid,
                                                          comptr<IPropBagWrapper> bag, bool place,
                                                          bool likelyNew, PreparedUser* prepared) {
    if (isAbsent(uid) || isAbsent(parentSid))
        return nullptr;
    // Both tables are large: their lines load while a user that is probably new is made
    // and its gap found, instead of one after the other. A user made for nothing goes back.
    m_counter->prefetchItem(parentSid, uid);
    m_users.prefetch(uid);
    LumoChannelTreeItem* folder = place ? m_folders.value(parentSid) : nullptr;
    PreparedUser early;
    if (!prepared && folder && likelyNew) {
        early = prepareUser(folder, uid, bag);
        prepared = &early;
    }
    LumoChannelTreeItem* user = folder ? m_users.value(uid) : nullptr;
    m_counter->addItem(parentSid, uid);
    if (!folder) {
        if (prepared)
            discardPrepared(*prepared);
        return nullptr;
    }
    if (user && user->parent() == folder) {
        if (prepared)
            discardPrepared(*prepared);
        if (asUser(user)->sortKey().text.isEmpty()) {
            dropUser(user);
            ++m_changes;
            return nullptr;
        }
        if (user->hasFlag(LumoChannelTreeItem::SortKeyChangedFlag)) {
            folder->detachChild(user);
            placeUser(folder, asUser(user));
            ++m_changes;
        }
        return user;
    }
    // New, or a move: the user leaves the old folder, its count included, and comes back
    // as a new item. The old folder's list is another than this one's: the gap holds.
    if (user)
        removeUser(user->parent()->id(), uid);
    if (!prepared) {
        early = prepareUser(folder, uid, std::move(bag));
        prepared = &early;
    }
    return placePrepared(folder, uid, *prepared);
}

LumoChannelTreeModel::PreparedUser LumoChannelTreeModel::prepareUser(LumoChannelTreeItem* folder,
                                                                     UID_T uid,
                                                                     comptr<IPropBagWrapper> bag) {
    PreparedUser prepared;
    prepared.tried = true;
    void* storage = takeUserStorage();
    if (!storage)
        return prepared;
    prepared.user =
        LumoChannelTreeNodeItem::createIn(storage, uid, std::move(bag), &prepared.emptyNickname);
    if (!prepared.user->sortKey().text.isEmpty()) {
        prepared.key = userListKey(prepared.user->sortKey(), m_rankOrder);
        prepared.gap = findUserGap(folder, prepared.user, prepared.key);
    }
    return prepared;
}

void LumoChannelTreeModel::discardPrepared(PreparedUser& prepared) {
    if (prepared.user)
        giveUserStorage(prepared.user->destroy());
    prepared = PreparedUser();
}

LumoChannelTreeItem* LumoChannelTreeModel::placePrepared(LumoChannelTreeItem* folder, UID_T uid,
                                                         PreparedUser& prepared) {
    LumoChannelTreeNodeItem* user = prepared.user;
    if (!user)
        return nullptr;
    if (prepared.emptyNickname)
        LumoChannelTreeNodeItem::logEmptyNickname();
    if (user->sortKey().text.isEmpty()) {
        discardPrepared(prepared);
        return nullptr;
    }
    m_users.insert(uid, user);
    if (!folder->hasChildren() && m_allExpanded && folder->canExpand())
        folder->setFlag(LumoChannelTreeItem::ExpandedFlag);
    folder->insertChildAt(prepared.gap, user, prepared.key);
    prepared = PreparedUser();
    ++m_changes;
    return user;
}

void LumoChannelTreeModel::dropUser(LumoChannelTreeItem* user) {
    if (m_anchor.set && !(m_anchor.flags & LumoChannelTreeItem::FolderFlag) &&
        m_anchor.id == user->id()) {
        // Re-anchored once the scope has rebuilt the rows, to what then stands at its row.
        m_reanchor = true;
        m_reanchorRow = m_anchor.row;
        m_anchor = Anchor{false, 0, 0, 0};
    }
    LumoChannelTreeItem* folder = user->parent();
    m_users.remove(user->id());
    folder->detachChild(user);
    giveUserStorage(asUser(user)->destroy());
    if (!folder->hasChildren())
        folder->clearFlag(LumoChannelTreeItem::ExpandedFlag);
}

bool LumoChannelTreeModel::removeUser(UID_T parentSid, UID_T uid) {
    if (isAbsent(uid) || isAbsent(parentSid))
        return false;
    m_counter->prefetchItem(parentSid, uid);
    m_users.prefetch(uid);
    // The user's lines are asked for as soon as the table names it, to load while the
    // counter counts.
    LumoChannelTreeItem* user = m_users.value(uid);
    if (user)
        childlist::prefetchLines(user, asUser(user) + 1);
    m_counter->removeItem(parentSid, uid);
    LumoChannelTreeItem* folder = m_folders.value(parentSid);
    if (!folder || !user || user->parent() != folder)
        return false;
    dropUser(user);
    ++m_changes;
    return true;
}

bool LumoChannelTreeModel::removeFolder(UID_T parentSid, UID_T sid) {
    if (isAbsent(sid))
        return false;
    m_counter->removeFolder(isRootId(parentSid) ? 0 : parentSid, sid);
    LumoChannelTreeItem* folder = m_folders.value(sid);
    if (!folder)
        return false;
    std::vector<LumoChannelTreeItem*> pending{folder};
    while (!pending.empty()) {
        LumoChannelTreeItem* item = pending.back();
        pending.pop_back();
        if (!item->hasFlag(LumoChannelTreeItem::FolderFlag)) {
            m_users.remove(item->id());
            continue;
        }
        m_folders.remove(item->id());
        for (childlist::Position p = item->childList().first(); p.atItem();
             p = childlist::List::next(p))
            pending.push_back(p.item());
    }
    folder->parent()->detachChild(folder);
    folder->release();
    ++m_changes;
    return true;
}

void LumoChannelTreeModel::moveUsers(UID_T fromSid, const Entries& entries, UID_T toSid) {
    ChangeScope scope(this);
    LumoChannelTreeItem* to = isAbsent(toSid) ? nullptr : m_folders.value(toSid);
    for (const Entry& entry : entries) {
        const UID_T uid = entry.first;
        // Between two folders the user is made for the target ahead of the removal, while
        // the lines the removal reads load: the removal leaves the target's list as it is.
        // Only in kept storage: the pool is asked only where the removal gives none back.
        PreparedUser prepared;
        if (to && fromSid != toSid && !isAbsent(uid) && !m_spareUsers.empty()) {
            m_users.prefetch(uid);
            m_counter->prefetchItem(fromSid, uid);
            prepared = prepareUser(to, uid, entry.second);
        }
        removeUser(fromSid, uid);
        addUserInScope(toSid, uid, entry.second, true, true, prepared.tried ? &prepared : nullptr);
    }
}

void LumoChannelTreeModel::removeFolders(UID_T parentSid, const Entries& entries) {
    ChangeScope scope(this);
    for (const Entry& entry : entries)
        removeFolder(parentSid, entry.first);
}

void LumoChannelTreeModel::removeUsers(UID_T parentSid, const Entries& entries) {
    ChangeScope scope(this);
    for (const Entry& entry : entries)
        removeUser(parentSid, entry.first);
}

void LumoChannelTreeModel::updateFolders(const Entries& entries) {
    ChangeScope scope(this);
    for (const Entry& entry : entries) {
        LumoChannelTreeFolderItem* folder = asFolder(m_folders.value(entry.first));
        if (!folder)
            continue;
        const bool hadBag = folder->hasBag();
        folder->setBag(entry.second);
        if (hadBag && !folder->isTopChannel() && entry.second &&
            entry.second->isChanged(nameid::dwSubChannelOrder)) {
            folder->rereadOrder();
            LumoChannelTreeItem* parent = folder->parent();
            parent->detachChild(folder);
            placeFolder(parent, folder);
        }
        ++m_changes;
    }
}

void LumoChannelTreeModel::updateUsers(const Entries& entries) {
    ChangeScope scope(this);
    for (const Entry& entry : entries) {
        const UID_T uid = entry.first;
        LumoChannelTreeNodeItem* user = asUser(m_users.value(uid));
        if (!user)
            continue;
        if (user->bag() || entry.second) {
            user->setBag(entry.second);
            // Placed again below only when marked; its key follows either way.
            user->parent()->setChildKey(user, userListKey(user->sortKey(), m_rankOrder));
        }
        // Without a new bag nothing says a key changed: the user keeps its place.
        if (entry.second && marksSortKey(entry.second.get(), m_rankOrder))
            user->setFlag(LumoChannelTreeItem::SortKeyChangedFlag);
        addUserInScope(user->parent()->id(), uid, entry.second, true, false);
        ++m_changes;
        if (LumoChannelTreeItem* still = m_users.value(uid))
            still->clearFlag(LumoChannelTreeItem::SortKeyChangedFlag);
    }
}

void LumoChannelTreeModel::collapseAllFolders() {
    ChangeScope scope(this);
    // The root is not in the table: it stays expanded, or no row would be left.
    m_folders.forEach([](UID_T, LumoChannelTreeItem* folder) {
        folder->clearFlag(LumoChannelTreeItem::ExpandedFlag);
    });
    m_allExpanded = false;
    ++m_changes;
}

void LumoChannelTreeModel::collapseFolder(UID_T sid) {
    ChangeScope scope(this);
    if (LumoChannelTreeItem* folder = m_folders.value(sid)) {
        folder->clearFlag(LumoChannelTreeItem::ExpandedFlag);
        ++m_changes;
    }
}

void LumoChannelTreeModel::expandAllFolders() {
    ChangeScope scope(this);
    const TreeExpandContext context = TreeExpandContext::query();
    m_folders.forEach([&context](UID_T, LumoChannelTreeItem* folder) {
        if (folder->hasChildren() && asFolder(folder)->canExpand(context))
            folder->setFlag(LumoChannelTreeItem::ExpandedFlag);
    });
    m_allExpanded = true;
    ++m_changes;
}

void LumoChannelTreeModel::expandFolder(UID_T sid) {
    ChangeScope scope(this);
    if (LumoChannelTreeItem* folder = m_folders.value(sid)) {
        for (LumoChannelTreeItem* item = folder; item; item = item->parent())
            item->setFlag(LumoChannelTreeItem::ExpandedFlag);
        ++m_changes;
    }
}
