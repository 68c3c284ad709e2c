/*
 * Keeps a parent's children in an AVL tree ordered by position, where each node's size counts its
 * whole subtree, so select and rank go from index to node and back in logarithmic steps. link and
 * unlink are the only changes. Each one adjusts the sizes along the path to the root and then
 * retraces heights; the rotations keep the sizes right, and the balances too (-1 means the left
 * side is taller, +1 the right). slotBefore picks the place where a new node lands just before a
 * given one, and link expects such a slot. next and previous walk in order through the parent
 * links.
 */
#include "roomweb/jsapi/channeltree/childnode.h"

namespace childlist {
namespace {

ChildNode* leftmost(ChildNode* node) {
    while (node->left)
        node = node->left;
    return node;
}

ChildNode* rightmost(ChildNode* node) {
    while (node->right)
        node = node->right;
    return node;
}

// Puts `to` where `from` hangs under `parent` (or at the root).
void replaceChild(ChildNode*& root, ChildNode* parent, ChildNode* from, ChildNode* to) {
    if (!parent)
        root = to;
    else if (parent->left == from)
        parent->left = to;
    else
        parent->right = to;
    // A null `to` just empties the slot, as unlink does when it removes a leaf.
    if (to)
        to->parent = parent;
}

// Correct only once both children's sizes are right, which is why the rotations recount the lower
// nodes and give the rising node the old top's size instead of recounting it.
void recount(ChildNode* node) {
    node->size = size(node->left) + size(node->right) + 1;
}

// Single rotations. The rising child takes the old top's size; the old top is recounted.
// With the rising child's balance c: 0 leaves the old top leaning to the far side and the
// new top to the near side, anything else leaves both balanced.
ChildNode* rotateLeft(ChildNode*& root, ChildNode* x) {
    ChildNode* y = x->right;
    x->right = y->left;
    if (y->left)
        y->left->parent = x;
    replaceChild(root, x->parent, x, y);
    y->left = x;
    x->parent = y;
    // The rising node now covers exactly the old top's subtree, so it copies that size before x is
    // recounted from its new children.
    y->size = x->size;
    recount(x);
    // On insert the rising child always leans outward, because the retrace only rotates after a
    // child has grown taller, so both nodes end balanced; a balanced rising child only occurs on
    // erase, where the subtree keeps its height.
    if (y->balance == 0) {
        x->balance = +1;
        y->balance = -1;
    } else {
        x->balance = 0;
        y->balance = 0;
    }
    return y;
}

ChildNode* rotateRight(ChildNode*& root, ChildNode* x) {
    ChildNode* y = x->left;
    x->left = y->right;
    if (y->right)
        y->right->parent = x;
    replaceChild(root, x->parent, x, y);
    y->right = x;
    x->parent = y;
    y->size = x->size;
    recount(x);
    if (y->balance == 0) {
        x->balance = -1;
        y->balance = +1;
    } else {
        x->balance = 0;
        y->balance = 0;
    }
    return y;
}

// Double rotations: the grandchild z rises and takes the old top's size.
ChildNode* rotateRightLeft(ChildNode*& root, ChildNode* x) {
    ChildNode* y = x->right;
    ChildNode* z = y->left;
    x->right = z->left;
    if (z->left)
        z->left->parent = x;
    y->left = z->right;
    if (z->right)
        z->right->parent = y;
    replaceChild(root, x->parent, x, z);
    z->left = x;
    x->parent = z;
    z->right = y;
    y->parent = z;
    z->size = x->size;
    recount(x);
    recount(y);
    // Worked example: if z leaned right (+1), its taller right part becomes y's left, so y ends
    // balanced, while x gets z's shorter left part and leans left (-1).
    x->balance = z->balance == +1 ? -1 : 0;
    y->balance = z->balance == -1 ? +1 : 0;
    z->balance = 0;
    return z;
}

ChildNode* rotateLeftRight(ChildNode*& root, ChildNode* x) {
    ChildNode* y = x->left;
    ChildNode* z = y->right;
    x->left = z->right;
    if (z->right)
        z->right->parent = x;
    y->right = z->left;
    if (z->left)
        z->left->parent = y;
    replaceChild(root, x->parent, x, z);
    z->right = x;
    x->parent = z;
    z->left = y;
    y->parent = z;
    z->size = x->size;
    recount(x);
    recount(y);
    x->balance = z->balance == -1 ? +1 : 0;
    y->balance = z->balance == +1 ? -1 : 0;
    z->balance = 0;
    return z;
}

// After `node` was linked as a leaf: walks up while subtrees grew taller.
void retraceInsert(ChildNode*& root, ChildNode* node) {
    // At each step node's subtree has just grown one level. A parent that leaned the other way
    // becomes balanced and its height is unchanged, so the walk stops. A balanced parent starts to
    // lean and passes the growth upward. A parent that already leaned this way is rotated, which
    // restores its old height, so the walk ends.
    for (ChildNode* parent = node->parent; parent; node = parent, parent = node->parent) {
        if (parent->left == node) {
            if (parent->balance == +1) {
                parent->balance = 0;
                return;
            }
            if (parent->balance == 0) {
                parent->balance = -1;
                continue;
            }
            // A child that leans away from the side it hangs on needs the double rotation: for
            // example, it is the parent's left child but its right side grew (+1).
            if (node->balance == +1)
                rotateLeftRight(root, parent);
            else
                rotateRight(root, parent);
            return;
        }
        if (parent->balance == -1) {
            parent->balance = 0;
            return;
        }
        if (parent->balance == 0) {
            parent->balance = +1;
            continue;
        }
        if (node->balance == -1)
            rotateRightLeft(root, parent);
        else
            rotateLeft(root, parent);
        return;
    }
}

// After the left (shrankLeft) or right subtree of `node` lost one level of height:
// walks up while subtrees grew shorter.
void retraceErase(ChildNode*& root, ChildNode* node, bool shrankLeft) {
    while (node) {
        // The parent and the side are read before any rotation; a rotation puts a new node into
        // the same slot, so these still say where the shrink goes next.
        ChildNode* parent = node->parent;
        const bool nodeIsLeft = parent && parent->left == node;
        if (shrankLeft) {
            // A balanced node now leans away from the shrunken side but keeps its height, so
            // nothing above it changes.
            if (node->balance == 0) {
                node->balance = +1;
                return;
            }
            if (node->balance == +1) {
                // The sibling's balance is read before the rotation changes it. A balanced sibling
                // leaves the rotated subtree as tall as before, so the walk stops; otherwise the
                // subtree lost a level and the shrink goes on upward.
                const int siblingBalance = node->right->balance;
                if (siblingBalance == -1)
                    rotateRightLeft(root, node);
                else
                    rotateLeft(root, node);
                if (siblingBalance == 0)
                    return;
            } else {
                // The node leaned toward the side that shrank, so it is now balanced but one level
                // shorter, and the walk continues.
                node->balance = 0;
            }
        } else {
            if (node->balance == 0) {
                node->balance = -1;
                return;
            }
            if (node->balance == -1) {
                const int siblingBalance = node->left->balance;
                if (siblingBalance == +1)
                    rotateLeftRight(root, node);
                else
                    rotateRight(root, node);
                if (siblingBalance == 0)
                    return;
            } else {
                node->balance = 0;
            }
        }
        shrankLeft = nodeIsLeft;
        node = parent;
    }
}

}  // namespace

// Walks down by subtree sizes: with k=5 and a left size of 3, the walk goes right with k=1. A
// negative or too-large k, or an empty list, gives null.
ChildNode* select(ChildNode* root, int32_t k) {
    if (k < 0 || k >= size(root))
        return nullptr;
    ChildNode* node = root;
    for (;;) {
        if (node->left)
            prefetch(node->left);
        if (node->right)
            prefetch(node->right);
        const int32_t leftSize = size(node->left);
        if (k == leftSize)
            return node;
        if (k < leftSize) {
            node = node->left;
        } else {
            k -= leftSize + 1;
            node = node->right;
        }
    }
}

// Counts the nodes before `node`: its left subtree, plus, for each ancestor reached from its right
// side, that ancestor and the ancestor's left subtree.
int32_t rank(const ChildNode* node) {
    int32_t index = size(node->left);
    for (; node->parent; node = node->parent) {
        if (node->parent->right == node)
            index += size(node->parent->left) + 1;
    }
    return index;
}

ChildNode* first(ChildNode* root) {
    return root ? leftmost(root) : nullptr;
}

ChildNode* last(ChildNode* root) {
    return root ? rightmost(root) : nullptr;
}

// Without a right subtree, the successor is the first ancestor reached from a left child; after
// the last node the result is null.
ChildNode* next(ChildNode* node) {
    if (node->right)
        return leftmost(node->right);
    while (node->parent && node->parent->right == node)
        node = node->parent;
    return node->parent;
}

ChildNode* previous(ChildNode* node) {
    if (node->left)
        return rightmost(node->left);
    while (node->parent && node->parent->left == node)
        node = node->parent;
    return node->parent;
}

// A null `before` appends after the last node, which is the root slot for an empty list. Otherwise
// the new node becomes before's left child if it has none, or else the right child of its in-order
// predecessor, which never has a right child.
Slot slotBefore(ChildNode* root, ChildNode* before) {
    Slot slot;
    if (!before) {
        slot.parent = last(root);
    } else if (!before->left) {
        slot.parent = before;
        slot.left = true;
    } else {
        slot.parent = rightmost(before->left);
    }
    return slot;
}

// Expects a slot made by slotBefore on the current tree. The node's old links are overwritten, one
// is added to every ancestor's size, and then the tree is rebalanced.
void link(ChildNode*& root, const Slot& slot, ChildNode* node) {
    node->left = node->right = nullptr;
    node->size = 1;
    node->balance = 0;
    node->parent = slot.parent;
    if (!slot.parent)
        root = node;
    else if (slot.left)
        slot.parent->left = node;
    else
        slot.parent->right = node;
    for (ChildNode* p = slot.parent; p; p = p->parent)
        ++p->size;
    retraceInsert(root, node);
}

// Sizes are lowered along the path from where a node actually left, before the retrace, because
// the rotations read those sizes.
void unlink(ChildNode*& root, ChildNode* node) {
    ChildNode* retraceFrom;
    bool shrankLeft;
    if (node->left && node->right) {
        // The in-order predecessor leaves its place (its left child, if any, moves up)
        // and takes over the node's place, links, balance and size.
        ChildNode* pred = rightmost(node->left);
        // When the predecessor is the node's own left child it keeps its left subtree and takes
        // the node's balance, so from its own view its left side shrank.
        if (pred->parent == node) {
            retraceFrom = pred;
            shrankLeft = true;
        } else {
            // Otherwise the predecessor's old parent has lost its right child, and the retrace
            // starts there.
            retraceFrom = pred->parent;
            shrankLeft = false;
            retraceFrom->right = pred->left;
            if (pred->left)
                pred->left->parent = retraceFrom;
            pred->left = node->left;
            node->left->parent = pred;
        }
        pred->right = node->right;
        node->right->parent = pred;
        replaceChild(root, node->parent, node, pred);
        pred->balance = node->balance;
        pred->size = node->size;
    } else {
        ChildNode* child = node->left ? node->left : node->right;
        retraceFrom = node->parent;
        shrankLeft = retraceFrom && retraceFrom->left == node;
        replaceChild(root, node->parent, node, child);
    }
    // This walk passes through the predecessor in its new place, so the size it copied from the
    // node also drops by one.
    for (ChildNode* p = retraceFrom; p; p = p->parent)
        --p->size;
    retraceErase(root, retraceFrom, shrankLeft);
    // The node is left as a lone leaf, ready to be linked again.
    node->parent = node->left = node->right = nullptr;
    node->size = 1;
    node->balance = 0;
}

}  // namespace childlist
