// Operations on two ordered child lists next to plain sorted vectors kept by the same
// rule, and what must hold after each. Shared by the differential test and the fuzz
// target, which draw the operations from a random generator and from the fuzzer's bytes.
#pragma once

#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "roomweb/channeltree/lumochanneltreeitem.h"

namespace childlistops {

using Item = LumoChannelTreeItem;

// A child's key in the list: its order's upper bits, so that many children that differ
// tie on their keys and the search asks them.
inline childlist::Key orderKey(uint32_t order) {
    return {order >> 3, 0};
}

// A list ordered by each child's order, ascending, a new child after those it ties with.
// The owner releases what is left.
struct OrderedList {
    Item owner{QStringLiteral("owner"), 0, LumoChannelTreeItem::FolderFlag, 0};
    std::vector<Item*> expected;

    void place(Item* item) {
        const uint32_t key = item->order();
        owner.insertChildAt(owner.childList().findSlot(orderKey(key),
                                                       [key](LumoChannelTreeItem* sibling) {
                                                           return sibling->order() > key;
                                                       }),
                            item, orderKey(key));
        expected.insert(std::upper_bound(expected.begin(), expected.end(), key,
                                         [](uint32_t k, const Item* e) { return k < e->order(); }),
                        item);
    }
    void take(Item* item) {
        owner.detachChild(item);
        expected.erase(std::find(expected.begin(), expected.end(), item));
    }

    // Walks the whole list: the nodes' links, counts, sizes, firsts and first keys, then
    // the items in order with their keys. Empty when all holds.
    std::string breach() const {
        if (!owner.childList().isConsistent())
            return "a node's links or counts are wrong";
        if (owner.childCount() != int(expected.size())) {
            return std::to_string(owner.childCount()) + " children, " +
                   std::to_string(expected.size()) + " expected";
        }
        size_t i = 0;
        for (childlist::Position p = owner.childList().first(); p.atItem();
             p = childlist::List::next(p), ++i) {
            if (i >= expected.size() || p.item() != expected[i] || p.item()->parent() != &owner)
                return "another child at " + std::to_string(i);
            if (p.key() != orderKey(p.item()->order()))
                return "another key at " + std::to_string(i);
        }
        return i == expected.size() ? std::string() : "the walk ended at " + std::to_string(i);
    }
};

// The operations, chosen by weight out of 100 by the caller's mix.
struct Mix {
    uint32_t place, remove, move;  // cumulative: below `place` places, and so on
};
inline constexpr Mix kGrowing{70, 78, 90};
inline constexpr Mix kShrinking{10, 60, 80};

// One operation on `a`, moving into `b`; `below(n)` gives a number in [0, n). Runs of
// placements and removals let a short input reach lists of thousands. Empty when the
// ranks and indexes asked answered right; the lists are checked by the caller.
template <typename Below>
std::string apply(OrderedList& a, OrderedList& b, const Mix& mix, Below&& below, UID_T& nextId) {
    const auto pick = [&below](const std::vector<Item*>& v) {
        return v[below(uint32_t(v.size()))];
    };
    const uint32_t op = below(100);
    if (a.expected.empty() || op < mix.place) {
        // Few distinct orders: many ties. A run now and then.
        const uint32_t run = below(16) == 0 ? 1 + below(256) : 1;
        uint32_t order = below(600);
        for (uint32_t i = 0; i < run; ++i, order = (order * 37 + 11) % 600)
            a.place(new Item(QString(), nextId++, 0, order));
    } else if (op < mix.remove) {
        const uint32_t run = below(16) == 0 ? 1 + below(256) : 1;
        for (uint32_t i = 0; i < run && !a.expected.empty(); ++i) {
            Item* gone = pick(a.expected);
            a.take(gone);
            delete gone;
        }
    } else if (op < mix.move) {
        Item* moved = pick(a.expected);
        a.take(moved);
        b.place(moved);
    } else if (op < mix.move + (100 - mix.move) / 2) {
        const uint32_t k = below(uint32_t(a.expected.size()));
        const int index = a.expected[k]->indexInParent();
        if (index != int(k))
            return "the child at " + std::to_string(k) + " says " + std::to_string(index);
    } else {
        const int k = int(below(uint32_t(a.expected.size() + 2))) - 1;
        const bool inside = k >= 0 && size_t(k) < a.expected.size();
        if (a.owner.child(k) != (inside ? a.expected[size_t(k)] : nullptr))
            return "another child at index " + std::to_string(k);
    }
    return {};
}

}  // namespace childlistops
