// The child list of a tree item: an AVL tree of ChildNode in display order, each node
// carrying the size of its subtree, so that the child at an index, the index of a child,
// an insertion and a removal all cost O(log n) for lists of a million children.
//
// A node lives inside the item it holds (an item is in at most one list), so walking a
// list touches the item's sort keys without a second pointer hop. Nodes are linked and
// unlinked, never copied: a node's item never changes.
#pragma once

#include <cstdint>

class LumoChannelTreeItem;

// The fields a descent reads (item, left, right) come last, next to the item's own sort
// fields that follow the node inside the item.
struct ChildNode {
    ChildNode* parent = nullptr;
    int32_t size = 1;     // nodes in the subtree rooted here
    int32_t balance = 0;  // height(right) - height(left), -1..+1 between operations
    LumoChannelTreeItem* item = nullptr;
    ChildNode* left = nullptr;
    ChildNode* right = nullptr;
};

namespace childlist {

inline int32_t size(const ChildNode* node) {
    return node ? node->size : 0;
}

// The node at in-order index k, or null when k is outside 0..size(root)-1.
ChildNode* select(ChildNode* root, int32_t k);
// The in-order index of a linked node.
int32_t rank(const ChildNode* node);

ChildNode* first(ChildNode* root);
ChildNode* last(ChildNode* root);
ChildNode* next(ChildNode* node);
ChildNode* previous(ChildNode* node);

// Where a descent ended: the new node becomes the `left` or right child of `parent`
// (the list root when parent is null).
struct Slot {
    ChildNode* parent = nullptr;
    bool left = false;
};

// Asks for the lines a descent reads of a node: its item and child links and the item's
// sort fields that follow the node (a user's short text included), 96 bytes in all.
inline void prefetch(const ChildNode* node) {
    const char* p = reinterpret_cast<const char*>(&node->item);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 48);
    __builtin_prefetch(p + 95);
}

// The slot in front of the first node for which after(item) holds, descending once from
// the root: on a list ordered by the rule that `after` asks, that is after every node the
// new one ties with. Reads only the nodes on the path.
template <typename After>
Slot findSlot(ChildNode* root, After&& after) {
    Slot slot;
    for (ChildNode* node = root; node;) {
        // Both children are fetched while this node's comparison waits on memory.
        if (node->left)
            prefetch(node->left);
        if (node->right)
            prefetch(node->right);
        slot.parent = node;
        slot.left = after(node->item);
        node = slot.left ? node->left : node->right;
    }
    return slot;
}

// The slot directly before `before`, or after the last node when it is null.
Slot slotBefore(ChildNode* root, ChildNode* before);

// Links a detached node into the slot and rebalances. `root` is the list's root link.
void link(ChildNode*& root, const Slot& slot, ChildNode* node);
// Unlinks a node and rebalances; the node comes back detached (no links, size 1).
void unlink(ChildNode*& root, ChildNode* node);

}  // namespace childlist
