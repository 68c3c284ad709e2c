#include "roomweb/channeltree/childnode.h"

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
    if (to)
        to->parent = parent;
}

void recount(ChildNode* node) {
    node->size = size(node->left) + size(node->right) + 1;
}

// A side of a node, as a pointer to its link: the code below is written once for both
// sides and their mirror images.
using Side = ChildNode* ChildNode::*;

Side otherSide(Side side) {
    return side == &ChildNode::left ? &ChildNode::right : &ChildNode::left;
}

// What a side adds to a balance: -1 for the left, +1 for the right.
int weight(Side side) {
    return side == &ChildNode::left ? -1 : +1;
}

// Single rotation that moves x down to its `down` side, its child on the other side
// rising. The rising child takes the old top's size; the old top is recounted. When the
// rising child was balanced the old top ends leaning to the far side and the new top to
// the near side; otherwise both end balanced.
ChildNode* rotate(ChildNode*& root, ChildNode* x, Side down) {
    const Side up = otherSide(down);
    ChildNode* y = x->*up;
    x->*up = y->*down;
    if (y->*down)
        (y->*down)->parent = x;
    replaceChild(root, x->parent, x, y);
    y->*down = x;
    x->parent = y;
    y->size = x->size;
    recount(x);
    const int s = weight(up);
    if (y->balance == 0) {
        x->balance = s;
        y->balance = -s;
    } else {
        x->balance = 0;
        y->balance = 0;
    }
    return y;
}

// Double rotation that moves x down to its `down` side: the grandchild z on the inner
// side rises and takes the old top's size; the two others are recounted.
ChildNode* rotateDouble(ChildNode*& root, ChildNode* x, Side down) {
    const Side up = otherSide(down);
    ChildNode* y = x->*up;
    ChildNode* z = y->*down;
    x->*up = z->*down;
    if (z->*down)
        (z->*down)->parent = x;
    y->*down = z->*up;
    if (z->*up)
        (z->*up)->parent = y;
    replaceChild(root, x->parent, x, z);
    z->*down = x;
    x->parent = z;
    z->*up = y;
    y->parent = z;
    z->size = x->size;
    recount(x);
    recount(y);
    const int s = weight(up);
    x->balance = z->balance == s ? -s : 0;
    y->balance = z->balance == -s ? s : 0;
    z->balance = 0;
    return z;
}

// After `node` was linked as a leaf: walks up while subtrees grew taller.
void retraceInsert(ChildNode*& root, ChildNode* node) {
    for (ChildNode* parent = node->parent; parent; node = parent, parent = node->parent) {
        const Side grew = parent->left == node ? &ChildNode::left : &ChildNode::right;
        const int s = weight(grew);
        if (parent->balance == -s) {
            parent->balance = 0;
            return;
        }
        if (parent->balance == 0) {
            parent->balance = s;
            continue;
        }
        // It leaned to the side that grew: it goes down to the other side.
        if (node->balance == -s)
            rotateDouble(root, parent, otherSide(grew));
        else
            rotate(root, parent, otherSide(grew));
        return;
    }
}

// After the `shrank` subtree of `node` lost one level of height: walks up while subtrees
// grew shorter.
void retraceErase(ChildNode*& root, ChildNode* node, Side shrank) {
    while (node) {
        ChildNode* parent = node->parent;
        const Side at = parent && parent->left == node ? &ChildNode::left : &ChildNode::right;
        const int s = weight(shrank);
        if (node->balance == 0) {
            node->balance = -s;
            return;
        }
        if (node->balance == -s) {
            // It leaned away from the side that shrank: it goes down to that side.
            const int siblingBalance = (node->*otherSide(shrank))->balance;
            if (siblingBalance == s)
                rotateDouble(root, node, shrank);
            else
                rotate(root, node, shrank);
            if (siblingBalance == 0)
                return;
        } else {
            node->balance = 0;
        }
        shrank = at;
        node = parent;
    }
}

}  // namespace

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

void unlink(ChildNode*& root, ChildNode* node) {
    ChildNode* retraceFrom;
    Side shrank;
    if (node->left && node->right) {
        // The in-order predecessor leaves its place (its left child, if any, moves up)
        // and takes over the node's place, links, balance and size.
        ChildNode* pred = rightmost(node->left);
        if (pred->parent == node) {
            retraceFrom = pred;
            shrank = &ChildNode::left;
        } else {
            retraceFrom = pred->parent;
            shrank = &ChildNode::right;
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
        shrank = retraceFrom && retraceFrom->left == node ? &ChildNode::left : &ChildNode::right;
        replaceChild(root, node->parent, node, child);
    }
    for (ChildNode* p = retraceFrom; p; p = p->parent)
        --p->size;
    retraceErase(root, retraceFrom, shrank);
    node->parent = node->left = node->right = nullptr;
    node->size = 1;
    node->balance = 0;
}

}  // namespace childlist
