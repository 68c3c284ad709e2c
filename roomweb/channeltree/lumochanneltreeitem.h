// The items of the channel tree: the root, one folder per sub-channel (the top channel
// included) and one node per user. An item owns its children, kept in display order in
// an order-statistic child list (childlist.h); folder and user items come from the
// client's pool allocator and hold one reference on the client's property bag they show.
//
// Items are not QObjects and are used on the GUI thread only, by the model that owns
// them. Display texts and sort keys are read from the bag when it arrives and kept, so
// that placing an item among a million siblings reads no bag.
#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <cstdint>

#include "client/propbag.h"
#include "client/uid.h"
#include "kzbase/unk.h"
#include "roomweb/channeltree/childlist.h"

// The id with every bit set: no item.
inline constexpr UID_T kNoTreeId = ~UID_T(0);

class LumoChannelTreeItem {
public:
    enum Flag : uint32_t {
        FolderFlag = 0x1,          // a sub-channel or the root
        ExpandedFlag = 0x2,        // its children are shown
        SortKeyChangedFlag = 0x20  // to be re-placed among its siblings
    };

    // A plain item made on the ordinary heap (the root).
    LumoChannelTreeItem(const QString& text, UID_T id, uint32_t flags, uint32_t order);
    LumoChannelTreeItem(const LumoChannelTreeItem&) = delete;
    LumoChannelTreeItem& operator=(const LumoChannelTreeItem&) = delete;

    // Releases every child (and so the whole subtree) in child-list order.
    virtual ~LumoChannelTreeItem();
    // Destroys the item and gives its storage back where it came from.
    virtual void release();
    virtual QString text() const;
    // Whether expanding all folders, and a first user arriving while all folders are
    // expanded, may open this item.
    virtual bool canExpand() const;

    LumoChannelTreeItem* child(int index) const;
    int childCount() const { return m_children.size(); }
    // Users stand before folders among the children: this many come first.
    int userChildCount() const { return childCount() - m_folderChildren; }
    bool hasChildren() const { return !m_children.isEmpty(); }
    LumoChannelTreeItem* parent() const { return m_parent; }
    // -1 when detached.
    int indexInParent() const;
    uint32_t flags() const { return m_flags; }
    // Whether any bit of mask is set.
    bool hasFlag(uint32_t mask) const { return (m_flags & mask) != 0; }
    void setFlag(uint32_t mask) { m_flags |= mask; }
    void clearFlag(uint32_t mask) { m_flags &= ~mask; }
    UID_T id() const { return m_id; }
    uint32_t order() const { return m_order; }
    // A new reference on the item's bag; null for the root.
    virtual comptr<IPropBagWrapper> bag() const;

    // Inserts a detached item before the child at index, or appends it when index is -1
    // or not below childCount().
    void insertChild(int index, LumoChannelTreeItem* child);
    // Detaches the child at index and returns it; null for an index out of range.
    LumoChannelTreeItem* takeChild(int index);
    // Takes the child at index and releases it.
    void removeChild(int index);

    // For the model: the child list, insertion into a gap found by a descent (with the
    // child's key in the list), a child's new key, and detaching a known child without
    // looking its index up.
    const childlist::List& childList() const { return m_children; }
    void insertChildAt(const childlist::Position& gap, LumoChannelTreeItem* child,
                       const childlist::Key& key = childlist::Key{});
    void setChildKey(LumoChannelTreeItem* child, const childlist::Key& key) {
        m_children.setKey(child, key);
    }
    // Gives every child its key under the rule (userListKey, folderListKey).
    void rekeyChildren(bool rankOrder);
    void detachChild(LumoChannelTreeItem* child);

protected:
    // A pool item; its kind fills the text and order once its bag is known.
    LumoChannelTreeItem(UID_T id, uint32_t flags);

    // Laid out for a descent through a child list: the flags and the order come last,
    // so that with a user's sort key right behind them the fields one comparison reads
    // share a cache line or two.
    childlist::List m_children;
    LumoChannelTreeItem* m_parent = nullptr;
    int32_t m_folderChildren = 0;  // children that are folders: they stand last
    UID_T m_id;
    QString m_text;
    childlist::ChildSlot m_slot;  // where the item stands in its parent's list
    uint32_t m_flags;
    uint32_t m_order = 0;

private:
    friend childlist::ChildSlot& childlist::slotOf(LumoChannelTreeItem* item);
};

// What a folder's canExpand() asks of the client, asked once for a pass over all folders.
struct TreeExpandContext {
    uint32_t subSid = 0;  // the current sub-channel
    bool haveUserList = false;
    // The channel that the client's user list relates to the current sub-channel.
    uint32_t relatedChannel = 0;

    static TreeExpandContext query();
};

class LumoChannelTreeFolderItem final : public LumoChannelTreeItem {
public:
    // Order of the top channel among its siblings: before every sub-channel.
    static constexpr uint32_t kTopChannelOrder = 2147483647;

    // A folder from the pool; null when the pool gives no room. `topSid` is the joined
    // channel's top sid.
    static LumoChannelTreeFolderItem* create(UID_T sid, comptr<IPropBagWrapper> bag,
                                             uint32_t topSid);
    void release() override;
    bool canExpand() const override;
    bool canExpand(const TreeExpandContext& context) const;
    comptr<IPropBagWrapper> bag() const override { return m_bag; }

    bool isTopChannel() const { return m_isTopChannel; }
    // The folder's record in the model's ranges, valid while `generation` is the one the
    // ranges were built in; -1 otherwise.
    int rangeIndex(uint64_t generation) const {
        return generation == m_rangeGeneration ? m_rangeIndex : -1;
    }
    void setRangeIndex(int index, uint64_t generation) {
        m_rangeIndex = index;
        m_rangeGeneration = generation;
    }
    bool hasBag() const { return static_cast<bool>(m_bag); }
    // A new bag; the text is read again, the order only by rereadOrder().
    void setBag(comptr<IPropBagWrapper> bag);
    void rereadOrder();

    // The display text a folder shows for a bag.
    static QString text(IPropBagWrapper* bag);
    using LumoChannelTreeItem::text;

private:
    LumoChannelTreeFolderItem(UID_T sid, comptr<IPropBagWrapper> bag, bool isTopChannel);
    ~LumoChannelTreeFolderItem() override = default;

    comptr<IPropBagWrapper> m_bag;
    bool m_isTopChannel;
    int32_t m_rangeIndex = -1;
    uint64_t m_rangeGeneration = 0;
};

// A user's place among its siblings, read from the user's bag: its numbers and a view of
// its display text, which the key's holder keeps. Users are ordered by compareUserKeys.
struct UserSortKey {
    bool low = true;  // few points and a plain role
    uint32_t vipChannelTop = 0;
    uint32_t sortValue = 0;
    uint32_t vipJifen = 0;
    uint32_t rank = 0;
    QStringView text;

    // The numbers of a bag (all 0, and low, without one); the text is left empty.
    static UserSortKey read(IPropBagWrapper* bag);
};

// Negative when a goes before b, positive when it goes after, 0 for a tie. With rankOrder
// users go by ascending "dwRank"; otherwise channel-top VIPs first (by sort value, then
// VIP points), then users who are not low, then by display text in UTF-16 code units.
int compareUserKeys(const UserSortKey& a, const UserSortKey& b, bool rankOrder);

// A user's key in its folder's child list: users that compareUserKeys puts in order
// never have keys in the other order, and users that tie have equal keys. It holds the
// numbers that rule compares and as much of the text as fits, 8 bits a unit below 0x80
// and 17 bits for others, so that most names differ inside it.
childlist::Key userListKey(const UserSortKey& key, bool rankOrder);
// A folder's key: above every user's, greater for a lower order.
childlist::Key folderListKey(uint32_t order);

class LumoChannelTreeNodeItem final : public LumoChannelTreeItem {
public:
    // A user from the pool; null when the pool gives no room.
    static LumoChannelTreeNodeItem* create(UID_T uid, comptr<IPropBagWrapper> bag);
    // The same in two steps: a user's storage from the pool (null when the pool gives no
    // room), then the user made in it (null for null storage). Storage not used goes back
    // through freeStorage.
    static void* allocateStorage();
    // With `emptyNickname`, a bag without a nickname sets it instead of logging: the maker
    // logs (logEmptyNickname) once it keeps the user.
    static LumoChannelTreeNodeItem* createIn(void* storage, UID_T uid, comptr<IPropBagWrapper> bag,
                                             bool* emptyNickname = nullptr);
    static void freeStorage(void* storage);
    void release() override;
    // Destroys the user and returns its storage, for createIn or freeStorage.
    void* destroy();
    comptr<IPropBagWrapper> bag() const override { return m_bag; }

    QString text() const override { return m_key.text.toString(); }
    // A new bag (null allowed); the text and sort keys are read again.
    void setBag(comptr<IPropBagWrapper> bag, bool* emptyNickname = nullptr);
    const UserSortKey& sortKey() const { return m_key; }

    // The display text a user shows for a bag.
    static QString text(IPropBagWrapper* bag);
    using TextBuffer = QVarLengthArray<char16_t, 64>;
    static void text(IPropBagWrapper* bag, TextBuffer& out, bool* emptyNickname = nullptr);
    // The line a bag with an absent or empty nickname logs.
    static void logEmptyNickname();

private:
    // Units of a display text kept in the item itself: most names fit, so that making a
    // user allocates nothing for its text and a comparison finds the text next to the
    // item's other sort fields. Longer texts are held in m_longText.
    static constexpr int kShortTextUnits = 16;

    LumoChannelTreeNodeItem(UID_T uid, comptr<IPropBagWrapper> bag, bool* emptyNickname);
    ~LumoChannelTreeNodeItem() override = default;

    UserSortKey m_key;  // its text views m_shortText or m_longText
    char16_t m_shortText[kShortTextUnits];
    QString m_longText;
    comptr<IPropBagWrapper> m_bag;
};
