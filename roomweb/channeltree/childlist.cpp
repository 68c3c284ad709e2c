#include "roomweb/channeltree/childlist.h"

#include <algorithm>
#include <utility>

#include "roomweb/channeltree/lumochanneltreeitem.h"

namespace childlist {

ChildSlot& slotOf(LumoChannelTreeItem* item) {
    return item->m_slot;
}

namespace {

// A node other than the root holds at least this many entries; below it, it takes
// entries from a neighbour or merges with it. Splits leave half, so a node that just
// split or merged is far from both limits and a list that grows and shrinks by a few
// items does not split and merge the same nodes over and over.
constexpr int32_t kMinFill = kFanout / 4;

// Nodes given back, kept for the next split: a warm list allocates nothing. The list's
// items are used on one thread, so each thread keeps its own.
constexpr int kSpareNodes = 64;

struct Spares {
    Leaf* leaves = nullptr;   // linked through `next`
    Inner* inners = nullptr;  // linked through `parent`
    int leafCount = 0;
    int innerCount = 0;
    bool closed = false;  // the thread is ending: nodes freed later go straight back

    ~Spares() {
        closed = true;
        while (Leaf* leaf = leaves) {
            leaves = leaf->next;
            delete leaf;
        }
        while (Inner* inner = inners) {
            inners = inner->parent;
            delete inner;
        }
    }
};

thread_local Spares spares;

Leaf* newLeaf() {
    Leaf* leaf = spares.leaves;
    if (!leaf)
        return new Leaf;
    spares.leaves = leaf->next;
    --spares.leafCount;
    leaf->parent = nullptr;
    leaf->count = 0;
    leaf->next = nullptr;
    return leaf;
}

Inner* newInner() {
    Inner* inner = spares.inners;
    if (!inner) {
        inner = new Inner;
        inner->leaf = false;
        return inner;
    }
    spares.inners = inner->parent;
    --spares.innerCount;
    inner->parent = nullptr;
    inner->count = 0;
    return inner;
}

void freeNode(Node* node) {
    if (node->leaf) {
        Leaf* leaf = static_cast<Leaf*>(node);
        if (spares.closed || spares.leafCount == kSpareNodes) {
            delete leaf;
            return;
        }
        leaf->next = spares.leaves;
        spares.leaves = leaf;
        ++spares.leafCount;
    } else {
        Inner* inner = static_cast<Inner*>(node);
        if (spares.closed || spares.innerCount == kSpareNodes) {
            delete inner;
            return;
        }
        inner->parent = spares.inners;
        spares.inners = inner;
        ++spares.innerCount;
    }
}

Leaf* asLeaf(Node* node) {
    return static_cast<Leaf*>(node);
}

Inner* asInner(Node* node) {
    return static_cast<Inner*>(node);
}

LumoChannelTreeItem* firstItem(const Node* node) {
    return node->leaf ? static_cast<const Leaf*>(node)->items[0]
                      : static_cast<const Inner*>(node)->firsts[0];
}

const Key& firstKey(const Node* node) {
    return node->leaf ? static_cast<const Leaf*>(node)->keys[0]
                      : static_cast<const Inner*>(node)->firstKeys[0];
}

// Sets the first item and key of child i from the child itself.
void takeFirst(Inner* parent, int32_t i) {
    parent->firsts[i] = firstItem(parent->children[i]);
    parent->firstKeys[i] = firstKey(parent->children[i]);
}

int32_t total(const Node* node) {
    if (node->leaf)
        return node->count;
    const Inner* inner = static_cast<const Inner*>(node);
    int32_t sum = 0;
    for (int32_t i = 0; i < inner->count; ++i)
        sum += inner->sizes[i];
    return sum;
}

int32_t childIndex(const Inner* parent, const Node* child) {
    return int32_t(std::find(parent->children, parent->children + parent->count, child) -
                   parent->children);
}

int32_t itemIndex(const Leaf* leaf, const LumoChannelTreeItem* item) {
    return int32_t(std::find(leaf->items, leaf->items + leaf->count, item) - leaf->items);
}

// Asks for what finding an item in its leaf and walking up from there read: the leaf's
// items (and keys, where entries will shift) and its parent's sizes and children. The
// parent link is read from the leaf's first line, which the first request brings.
void prefetchUp(const Leaf* leaf, bool withKeys) {
    prefetchLines(leaf, withKeys ? static_cast<const void*>(leaf + 1) : leaf->keys);
    if (const Inner* parent = leaf->parent)
        prefetchLines(parent, parent->firsts);
}

// After the first item below `node` changed: the firsts above it follow.
void refreshFirst(Node* node) {
    while (Inner* parent = node->parent) {
        const int32_t i = childIndex(parent, node);
        takeFirst(parent, i);
        if (i != 0)
            return;
        node = parent;
    }
}

void addToSizes(Node* node, int32_t delta) {
    for (; node->parent; node = node->parent)
        node->parent->sizes[childIndex(node->parent, node)] += delta;
}

// Entries of a node of either kind: a leaf's items (each item's slot names its leaf) or
// an inner node's children with their sizes, firsts and first keys (each child's parent link names
// the node). The helpers below keep those back links right.

// Copies n entries from `from` at fi to `to` at ti, two different nodes of one kind; the
// counts are the caller's.
void copyEntries(Node* from, int32_t fi, Node* to, int32_t ti, int32_t n) {
    if (from->leaf) {
        Leaf* src = asLeaf(from);
        Leaf* dst = asLeaf(to);
        std::copy(src->items + fi, src->items + fi + n, dst->items + ti);
        std::copy(src->keys + fi, src->keys + fi + n, dst->keys + ti);
        for (int32_t i = ti; i < ti + n; ++i)
            slotOf(dst->items[i]).leaf = dst;
        return;
    }
    Inner* src = asInner(from);
    Inner* dst = asInner(to);
    std::copy(src->children + fi, src->children + fi + n, dst->children + ti);
    std::copy(src->sizes + fi, src->sizes + fi + n, dst->sizes + ti);
    std::copy(src->firsts + fi, src->firsts + fi + n, dst->firsts + ti);
    std::copy(src->firstKeys + fi, src->firstKeys + fi + n, dst->firstKeys + ti);
    for (int32_t i = ti; i < ti + n; ++i)
        dst->children[i]->parent = dst;
}

// Moves the entries from `at` on by n places to the right, opening a gap of n entries.
void openGap(Node* node, int32_t at, int32_t n) {
    if (node->leaf) {
        Leaf* leaf = asLeaf(node);
        std::copy_backward(leaf->items + at, leaf->items + leaf->count,
                           leaf->items + leaf->count + n);
        std::copy_backward(leaf->keys + at, leaf->keys + leaf->count, leaf->keys + leaf->count + n);
    } else {
        Inner* inner = asInner(node);
        std::copy_backward(inner->children + at, inner->children + inner->count,
                           inner->children + inner->count + n);
        std::copy_backward(inner->sizes + at, inner->sizes + inner->count,
                           inner->sizes + inner->count + n);
        std::copy_backward(inner->firsts + at, inner->firsts + inner->count,
                           inner->firsts + inner->count + n);
        std::copy_backward(inner->firstKeys + at, inner->firstKeys + inner->count,
                           inner->firstKeys + inner->count + n);
    }
    node->count += n;
}

// Drops the n entries from `at` on, closing the gap.
void closeGap(Node* node, int32_t at, int32_t n) {
    if (node->leaf) {
        Leaf* leaf = asLeaf(node);
        std::copy(leaf->items + at + n, leaf->items + leaf->count, leaf->items + at);
        std::copy(leaf->keys + at + n, leaf->keys + leaf->count, leaf->keys + at);
    } else {
        Inner* inner = asInner(node);
        std::copy(inner->children + at + n, inner->children + inner->count, inner->children + at);
        std::copy(inner->sizes + at + n, inner->sizes + inner->count, inner->sizes + at);
        std::copy(inner->firsts + at + n, inner->firsts + inner->count, inner->firsts + at);
        std::copy(inner->firstKeys + at + n, inner->firstKeys + inner->count,
                  inner->firstKeys + at);
    }
    node->count -= n;
}

Node* newNodeLike(const Node* node) {
    return node->leaf ? static_cast<Node*>(newLeaf()) : static_cast<Node*>(newInner());
}

void splitNode(Node*& root, Node* node);

// Hangs `right` directly after `left` in left's parent (a new root when left is the
// root), with the number of items below each.
void attachRight(Node*& root, Node* left, Node* right, int32_t leftSize, int32_t rightSize) {
    Inner* parent = left->parent;
    if (!parent) {
        Inner* top = newInner();
        top->leafChildren = left->leaf;
        top->count = 2;
        top->children[0] = left;
        top->children[1] = right;
        top->sizes[0] = leftSize;
        top->sizes[1] = rightSize;
        left->parent = right->parent = top;
        takeFirst(top, 0);
        takeFirst(top, 1);
        root = top;
        return;
    }
    if (parent->count == kFanout) {
        splitNode(root, parent);
        parent = left->parent;
    }
    const int32_t i = childIndex(parent, left);
    openGap(parent, i + 1, 1);
    parent->children[i + 1] = right;
    parent->sizes[i + 1] = rightSize;
    takeFirst(parent, i + 1);
    parent->sizes[i] = leftSize;
    right->parent = parent;
}

// Moves the upper half of a full node to a new node after it.
void splitNode(Node*& root, Node* node) {
    Node* right = newNodeLike(node);
    if (!node->leaf)
        asInner(right)->leafChildren = asInner(node)->leafChildren;
    const int32_t half = node->count / 2;
    const int32_t moved = node->count - half;
    copyEntries(node, half, right, 0, moved);
    right->count = moved;
    node->count = half;
    if (node->leaf) {
        asLeaf(right)->next = asLeaf(node)->next;
        asLeaf(node)->next = asLeaf(right);
    }
    attachRight(root, node, right, total(node), total(right));
}

}  // namespace

List::List(List&& other) noexcept
    : m_root(std::exchange(other.m_root, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

List::~List() {
    freeNodes(m_root);
}

void List::freeNodes(Node* node) {
    if (!node)
        return;
    if (!node->leaf) {
        Inner* inner = asInner(node);
        for (int32_t i = 0; i < inner->count; ++i)
            freeNodes(inner->children[i]);
    }
    freeNode(node);
}

Leaf* List::firstLeaf() const {
    Node* node = m_root;
    while (node && !node->leaf)
        node = asInner(node)->children[0];
    return asLeaf(node);
}

LumoChannelTreeItem* List::at(int32_t k) const {
    if (k < 0 || k >= m_size)
        return nullptr;
    return positionAt(k).item();
}

Position List::positionAt(int32_t k) const {
    Node* node = m_root;
    if (!node)
        return {};
    while (!node->leaf) {
        const Inner* inner = asInner(node);
        int32_t i = 0;
        // Past the end: the last child.
        while (i + 1 < inner->count && k >= inner->sizes[i]) {
            k -= inner->sizes[i];
            ++i;
        }
        node = inner->children[i];
        // An inner child's sizes and children, all at once; a leaf is read at one index.
        if (!inner->leafChildren)
            prefetchLines(node, asInner(node)->firsts);
    }
    return {asLeaf(node), k};
}

Position List::next(Position p) {
    if (p.index + 1 < p.leaf->count)
        return {p.leaf, p.index + 1};
    return {p.leaf->next, 0};
}

int32_t List::indexOf(const LumoChannelTreeItem* item) const {
    const Leaf* leaf = slotOf(const_cast<LumoChannelTreeItem*>(item)).leaf;
    if (!leaf)
        return -1;
    prefetchUp(leaf, false);
    int32_t index = itemIndex(leaf, item);
    for (const Node* node = leaf; node->parent; node = node->parent) {
        const Inner* parent = node->parent;
        const int32_t i = childIndex(parent, node);
        for (int32_t t = 0; t < i; ++t)
            index += parent->sizes[t];
    }
    return index;
}

void List::insert(Position p, LumoChannelTreeItem* item, const Key& key) {
    if (!m_root) {
        Leaf* leaf = newLeaf();
        m_root = leaf;
        p = {leaf, 0};
    }
    Leaf* leaf = p.leaf;
    int32_t at = p.index;
    if (leaf->count == kFanout) {
        splitNode(m_root, leaf);
        if (at > leaf->count) {
            at -= leaf->count;
            leaf = leaf->next;
        }
    }
    openGap(leaf, at, 1);
    leaf->items[at] = item;
    leaf->keys[at] = key;
    slotOf(item).leaf = leaf;
    addToSizes(leaf, +1);
    if (at == 0)
        refreshFirst(leaf);
    ++m_size;
}

void List::setKey(LumoChannelTreeItem* item, const Key& key) {
    Leaf* leaf = slotOf(item).leaf;
    const int32_t at = itemIndex(leaf, item);
    leaf->keys[at] = key;
    if (at == 0)
        refreshFirst(leaf);
}

Key List::refreshFirstKeys(Node* node) {
    if (!node->leaf) {
        Inner* inner = asInner(node);
        for (int32_t i = 0; i < inner->count; ++i)
            inner->firstKeys[i] = refreshFirstKeys(inner->children[i]);
    }
    return firstKey(node);
}

void List::erase(LumoChannelTreeItem* item) {
    Leaf* leaf = slotOf(item).leaf;
    prefetchUp(leaf, true);
    const int32_t at = itemIndex(leaf, item);
    closeGap(leaf, at, 1);
    slotOf(item).leaf = nullptr;
    --m_size;
    addToSizes(leaf, -1);
    if (at == 0 && leaf->count > 0)
        refreshFirst(leaf);

    // Up from the leaf while nodes run short.
    for (Node* node = leaf;;) {
        Inner* parent = node->parent;
        if (!parent) {
            if (node->leaf && node->count == 0) {
                freeNode(node);
                m_root = nullptr;
            } else if (!node->leaf && node->count == 1) {
                m_root = asInner(node)->children[0];
                m_root->parent = nullptr;
                freeNode(node);
            }
            return;
        }
        if (node->count >= kMinFill)
            return;
        // The pair of the node and its right neighbour, or its left one for the last.
        const int32_t i = childIndex(parent, node);
        const int32_t l = i + 1 < parent->count ? i : i - 1;
        Node* left = parent->children[l];
        Node* right = parent->children[l + 1];
        if (left->count + right->count <= kFanout) {
            copyEntries(right, 0, left, left->count, right->count);
            left->count += right->count;
            if (left->leaf)
                asLeaf(left)->next = asLeaf(right)->next;
            parent->sizes[l] += parent->sizes[l + 1];
            closeGap(parent, l + 1, 1);
            freeNode(right);
            refreshFirst(left);
            node = parent;
            continue;
        }
        // Too many for one node: the two share them evenly.
        const int32_t keep = (left->count + right->count) / 2;
        if (left->count < keep) {
            const int32_t n = keep - left->count;
            copyEntries(right, 0, left, left->count, n);
            left->count += n;
            closeGap(right, 0, n);
        } else {
            const int32_t n = left->count - keep;
            openGap(right, 0, n);
            copyEntries(left, keep, right, 0, n);
            left->count = keep;
        }
        parent->sizes[l] = total(left);
        parent->sizes[l + 1] = total(right);
        refreshFirst(left);
        refreshFirst(right);
        return;
    }
}

namespace {

// The subtree's depth (leaves are 1), or -1 when a link, count, size or first is wrong.
// `chain` walks the leaves' links alongside: each leaf reached must be the next one.
int32_t checkNode(const Node* node, const Inner* parent, bool isRoot, const Leaf*& chain) {
    if (node->parent != parent || node->count < (isRoot ? 1 : kMinFill) || node->count > kFanout)
        return -1;
    if (node->leaf) {
        const Leaf* leaf = static_cast<const Leaf*>(node);
        if (leaf != chain)
            return -1;
        chain = leaf->next;
        for (int32_t i = 0; i < leaf->count; ++i) {
            if (slotOf(leaf->items[i]).leaf != leaf)
                return -1;
        }
        return 1;
    }
    const Inner* inner = static_cast<const Inner*>(node);
    if (isRoot && inner->count < 2)
        return -1;
    int32_t depth = 0;
    for (int32_t i = 0; i < inner->count; ++i) {
        const Node* child = inner->children[i];
        const int32_t d = checkNode(child, inner, false, chain);
        if (d < 0 || (depth && d != depth) || child->leaf != inner->leafChildren ||
            inner->sizes[i] != total(child) || inner->firsts[i] != firstItem(child) ||
            inner->firstKeys[i] != firstKey(child))
            return -1;
        depth = d;
    }
    return depth + 1;
}

}  // namespace

bool List::isConsistent() const {
    if (!m_root)
        return m_size == 0;
    const Leaf* chain = firstLeaf();
    return checkNode(m_root, nullptr, true, chain) > 0 && !chain && total(m_root) == m_size;
}

int32_t List::height() const {
    int32_t h = 0;
    for (const Node* node = m_root; node;
         node = node->leaf ? nullptr : static_cast<const Inner*>(node)->children[0])
        ++h;
    return h;
}

}  // namespace childlist
