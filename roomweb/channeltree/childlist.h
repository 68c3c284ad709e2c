// The child list of a tree item: a counted B+tree of item pointers in display order.
// Leaves hold up to 64 items side by side; an inner node holds up to 64 children with the
// number of items below each and the first item of each, so that the child at an index,
// the index of a child, an insertion and a removal touch a few nodes of a shallow tree
// (four levels for a million children) instead of one item per binary level.
//
// Every item in a list knows its leaf (ChildSlot), so that its index is found without a
// search. Nodes that empty out are kept for the next split, a few per thread, so that a
// warm list allocates nothing per operation.
//
// Beside each entry a node keeps the entry's key: 16 bytes that the owner derives from
// the item's sort fields under the rule in force, such that an item that goes before
// another never has the greater key and items that tie have equal keys. A search compares
// keys inside the node and reads an item only where keys tie, so that it rarely leaves the
// node for the item's own lines.
#pragma once

#include <cstdint>

class LumoChannelTreeItem;

namespace childlist {

constexpr int32_t kFanout = 64;

// An entry's key, compared as one unsigned 128-bit number, `hi` first.
struct Key {
    uint64_t hi = 0;
    uint64_t lo = 0;

    bool operator==(const Key& o) const { return hi == o.hi && lo == o.lo; }
    bool operator!=(const Key& o) const { return !(*this == o); }
    bool operator<(const Key& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
    bool operator>(const Key& o) const { return o < *this; }
};

struct Inner;

struct Node {
    Inner* parent = nullptr;
    int32_t count = 0;  // entries used
    bool leaf = true;
};

struct Leaf : Node {
    Leaf* next = nullptr;  // the leaf after this one in the list, null for the last
    LumoChannelTreeItem* items[kFanout];
    Key keys[kFanout];  // each item's key
};

struct Inner : Node {
    bool leafChildren = false;  // its children are leaves (all of them or none are)
    int32_t sizes[kFanout];     // items below each child
    Node* children[kFanout];
    LumoChannelTreeItem* firsts[kFanout];  // the first item below each child
    Key firstKeys[kFanout];                // and its key
};

// A place in a list: the item at `index` of `leaf`, or the gap before it. Valid until the
// list changes. A null leaf is the end of an empty list.
struct Position {
    Leaf* leaf = nullptr;
    int32_t index = 0;

    bool atItem() const { return leaf && index < leaf->count; }
    LumoChannelTreeItem* item() const { return leaf->items[index]; }
    const Key& key() const { return leaf->keys[index]; }
};

// What an item keeps of the list it is in: its leaf, null when detached.
struct ChildSlot {
    Leaf* leaf = nullptr;
};
ChildSlot& slotOf(LumoChannelTreeItem* item);

class List {
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    // Takes the other list's items over, leaving it empty.
    List(List&& other) noexcept;
    // Frees the nodes; the items are the owner's to release first (takeAll).
    ~List();

    int32_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // The item at index k, or null when k is outside 0..size()-1.
    LumoChannelTreeItem* at(int32_t k) const;
    // The gap before the item at index k; k == size() is the end, past the last item.
    // k must be within 0..size().
    Position positionAt(int32_t k) const;
    Position first() const { return positionAt(0); }
    // The item after p (p.atItem() must hold), or a position without an item.
    static Position next(Position p);

    // The index of an item in this list.
    int32_t indexOf(const LumoChannelTreeItem* item) const;

    // The gap in front of the first item for which after(item) holds, descending once
    // from the root: on a list ordered by the rule that `after` asks, that is after every
    // item the new one ties with. `key` is the new item's: an entry with a greater key
    // counts as after and one with a smaller key as not, and only an entry whose key
    // equals it is asked. Where every stored key is right for the rule that `after` asks
    // (see the top of this file), that is what asking every entry would answer, in any
    // order of the entries, so the gap is the same.
    template <typename After>
    Position findSlot(const Key& key, After&& after) const;
    // The same for a list whose entries all have the zero key.
    template <typename After>
    Position findSlot(After&& after) const {
        return findSlot(Key{}, after);
    }

    // Puts a detached item with its key into the gap p of this list.
    void insert(Position p, LumoChannelTreeItem* item, const Key& key = Key{});
    // Gives an item of this list a new key, where it stands.
    void setKey(LumoChannelTreeItem* item, const Key& key);
    // Gives every item the key keyOf(item) returns, where it stands.
    template <typename KeyOf>
    void rekey(KeyOf&& keyOf);
    // Takes an item out of this list; it comes back detached.
    void erase(LumoChannelTreeItem* item);

    // Empties the list, calling f(item) for every item in order once the item is detached
    // (its slot cleared) and the list no longer holds it.
    template <typename F>
    void takeAll(F&& f);

    // For the tests: checks every count, size, first item and key, parent and leaf link; false
    // when one is wrong.
    bool isConsistent() const;
    int32_t height() const;

private:
    Leaf* firstLeaf() const;
    void freeNodes(Node* node);
    // After the leaves' keys changed: every inner node's first keys follow.
    static Key refreshFirstKeys(Node* node);

    Node* m_root = nullptr;
    int32_t m_size = 0;
};

// Asks for the lines of a node that a search, an insertion or a removal reads: a leaf's
// items and keys, an inner node's sizes, children and first keys (its first items only
// matter on ties). All are requested at once, so that a node far in memory costs about
// one wait instead of one per step of a binary search or a scan.
inline void prefetchLines(const void* begin, const void* end) {
    for (const char* p = static_cast<const char*>(begin); p < end; p += 64)
        __builtin_prefetch(p);
}
// The child's kind is read from its parent, which is at hand, not from the child.
inline void prefetchChild(const Inner* parent, const Node* child) {
    if (parent->leafChildren) {
        const Leaf* leaf = static_cast<const Leaf*>(child);
        prefetchLines(leaf, leaf + 1);
        return;
    }
    const Inner* inner = static_cast<const Inner*>(child);
    prefetchLines(inner, inner->firsts);
    prefetchLines(inner->firstKeys, inner->firstKeys + kFanout);
}

// The first index in [lo, hi) for which the entry counts as after the new item (see
// List::findSlot), hi when none does. The node's lines were asked for as a whole when the
// descent chose it.
template <typename After>
int32_t firstAfter(LumoChannelTreeItem* const* items, const Key* keys, int32_t lo, int32_t hi,
                   const Key& key, After& after) {
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        const Key& k = keys[mid];
        if (k > key || (k == key && after(items[mid])))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

template <typename After>
Position List::findSlot(const Key& key, After&& after) const {
    Node* node = m_root;
    if (!node)
        return {};
    while (!node->leaf) {
        const Inner* inner = static_cast<const Inner*>(node);
        // The last child whose first item stands before the gap; the first child when
        // none does.
        node = inner->children[firstAfter(inner->firsts, inner->firstKeys, 1, inner->count, key,
                                          after) -
                               1];
        prefetchChild(inner, node);
    }
    Leaf* leaf = static_cast<Leaf*>(node);
    return {leaf, firstAfter(leaf->items, leaf->keys, 0, leaf->count, key, after)};
}

template <typename KeyOf>
void List::rekey(KeyOf&& keyOf) {
    for (Leaf* leaf = firstLeaf(); leaf; leaf = leaf->next) {
        for (int32_t i = 0; i < leaf->count; ++i)
            leaf->keys[i] = keyOf(leaf->items[i]);
    }
    if (m_root)
        refreshFirstKeys(m_root);
}

template <typename F>
void List::takeAll(F&& f) {
    Leaf* leaf = firstLeaf();
    // Detach each leaf's items before calling f, so that f may release them.
    Node* root = m_root;
    m_root = nullptr;
    m_size = 0;
    for (; leaf; leaf = leaf->next) {
        for (int32_t i = 0; i < leaf->count; ++i) {
            slotOf(leaf->items[i]).leaf = nullptr;
            f(leaf->items[i]);
        }
    }
    freeNodes(root);
}

}  // namespace childlist
