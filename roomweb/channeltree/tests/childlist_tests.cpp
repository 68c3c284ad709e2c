// The child list as a sequence: random insertions and takes against a std::vector, with
// every node's links, counts and sizes and every child index checked after each step;
// as an ordered list: placing, removing, moving, ranking and indexing against a plain
// sorted vector; a search by keys against the same search asking every entry, on lists in
// no order; and the users' keys against the users' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "roomweb/channeltree/lumochanneltreeitem.h"
#include "roomweb/channeltree/tests/childlistops.h"

namespace {

using Item = LumoChannelTreeItem;

std::unique_ptr<Item> plainItem(UID_T id) {
    return std::make_unique<Item>(QString::number(id), id, 0, 0);
}

void expectSame(const Item& owner, const std::vector<Item*>& expected) {
    ASSERT_EQ(owner.childCount(), int(expected.size()));
    EXPECT_TRUE(owner.childList().isConsistent());
    int i = 0;
    for (childlist::Position p = owner.childList().first(); p.atItem();
         p = childlist::List::next(p)) {
        ASSERT_EQ(p.item(), expected[size_t(i)]) << "at " << i;
        EXPECT_EQ(owner.child(i), expected[size_t(i)]);
        EXPECT_EQ(p.item()->indexInParent(), i);
        EXPECT_EQ(p.item()->parent(), &owner);
        ++i;
    }
    EXPECT_EQ(i, int(expected.size()));
}

TEST(ChildListTest, RandomInsertsAndTakesMatchAVector) {
    Item owner(QStringLiteral("owner"), 0, LumoChannelTreeItem::FolderFlag, 0);
    std::vector<Item*> expected;
    std::vector<std::unique_ptr<Item>> detached;
    std::mt19937 rng(1234);
    UID_T nextId = 1;
    for (int step = 0; step < 6000; ++step) {
        SCOPED_TRACE(step);
        const int count = int(expected.size());
        // Grows towards a few hundred children, then hovers there.
        const bool insert = count == 0 || rng() % 100 < (count < 300 ? 65u : 50u);
        if (insert) {
            std::unique_ptr<Item> child;
            if (!detached.empty() && rng() % 3 == 0) {
                child = std::move(detached.back());
                detached.pop_back();
            } else {
                child = plainItem(nextId++);
            }
            // Out-of-range and -1 indexes append.
            const int index = int(rng() % uint32_t(count + 3)) - 1;
            const int at = index < 0 || index >= count ? count : index;
            expected.insert(expected.begin() + at, child.get());
            owner.insertChild(index, child.release());
        } else {
            const int index = int(rng() % uint32_t(count));
            Item* taken = owner.takeChild(index);
            ASSERT_EQ(taken, expected[size_t(index)]);
            EXPECT_EQ(taken->parent(), nullptr);
            EXPECT_EQ(taken->indexInParent(), -1);
            expected.erase(expected.begin() + index);
            detached.emplace_back(taken);
        }
        expectSame(owner, expected);
        if (HasFatalFailure())
            return;
    }
}

TEST(ChildListTest, OutOfRangeIndexesAnswerNothing) {
    Item owner(QStringLiteral("owner"), 0, LumoChannelTreeItem::FolderFlag, 0);
    EXPECT_FALSE(owner.hasChildren());
    EXPECT_EQ(owner.child(0), nullptr);
    EXPECT_EQ(owner.takeChild(0), nullptr);
    owner.insertChild(-1, plainItem(1).release());
    owner.insertChild(0, plainItem(2).release());
    // clang-format off
    const struct { int index; UID_T id; } rows[] = {
        {-1, 0},
        {0, 2},
        {1, 1},
        {2, 0},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        const Item* child = owner.child(row.index);
        EXPECT_EQ(child ? child->id() : 0, row.id);
    }
    EXPECT_EQ(owner.takeChild(5), nullptr);
    owner.removeChild(0);
    ASSERT_EQ(owner.childCount(), 1);
    EXPECT_EQ(owner.child(0)->id(), 1u);
}

// Ascending and descending runs fill one end of the list: nodes split there only.
TEST(ChildListTest, SortedRunsStayBalanced) {
    Item owner(QStringLiteral("owner"), 0, LumoChannelTreeItem::FolderFlag, 0);
    std::vector<Item*> expected;
    for (UID_T id = 1; id <= 512; ++id) {
        expected.push_back(plainItem(id).release());
        owner.insertChild(-1, expected.back());
    }
    for (UID_T id = 513; id <= 1024; ++id) {
        expected.insert(expected.begin(), plainItem(id).release());
        owner.insertChild(0, expected.front());
    }
    expectSame(owner, expected);
    // Nodes split in halves: 1024 children fill at most 64 leaves under one root.
    EXPECT_EQ(owner.childList().height(), 2);
    while (owner.childCount() > 100) {
        owner.removeChild(owner.childCount() / 2);
        expected.erase(expected.begin() + ptrdiff_t(expected.size() / 2));
    }
    expectSame(owner, expected);
}

TEST(ChildListTest, OrderedOperationsMatchASortedVector) {
    childlistops::OrderedList lists[2];
    std::mt19937 rng(4711);
    const auto below = [&rng](uint32_t n) { return n ? uint32_t(rng() % n) : 0u; };
    UID_T nextId = 1;
    // Grows the first list to thousands of children (three levels), then empties both,
    // so that leaves and inner nodes split, share and merge and the root comes and goes.
    constexpr int kGrowing = 1000;
    for (int step = 0; step < 3 * kGrowing; ++step) {
        SCOPED_TRACE(step);
        const bool second = below(4) == 0;
        childlistops::OrderedList& a = lists[second ? 1 : 0];
        childlistops::OrderedList& b = lists[second ? 0 : 1];
        const auto& mix = step < kGrowing ? childlistops::kGrowing : childlistops::kShrinking;
        ASSERT_EQ(childlistops::apply(a, b, mix, below, nextId), "");
        ASSERT_EQ(a.breach(), "");
        ASSERT_EQ(b.breach(), "");
        if (step == kGrowing) {
            EXPECT_EQ(lists[0].owner.childList().height(), 3);
        }
    }
    EXPECT_LE(lists[0].owner.childCount(), 100);
}

// Where a gap stands, counted in children before it.
int gapIndex(const Item& owner, const childlist::Position& p) {
    if (p.atItem())
        return p.item()->indexInParent();
    return p.index > 0 ? p.leaf->items[p.index - 1]->indexInParent() + 1 : owner.childCount();
}

// A search that compares keys must find the gap that asking every entry finds, also on a
// list in no order (as after the rule changed) and with many keys tied: two lists of the
// same shape, one with keys and one without, searched for the same orders.
TEST(ChildListTest, KeyedSearchFindsTheGapOfAskingEveryEntry) {
    Item keyed(QStringLiteral("keyed"), 0, LumoChannelTreeItem::FolderFlag, 0);
    Item plain(QStringLiteral("plain"), 0, LumoChannelTreeItem::FolderFlag, 0);
    std::mt19937 rng(99);
    for (UID_T id = 1; id <= 6000; ++id) {
        const uint32_t order = rng() % 400;
        const int index = int(rng() % uint32_t(keyed.childCount() + 1));
        keyed.insertChildAt(keyed.childList().positionAt(index), new Item(QString(), id, 0, order),
                            id % 2 ? childlistops::orderKey(order) : childlist::Key{});
        plain.insertChild(index, new Item(QString(), id, 0, order));
    }
    // Half the keys were left out: they come now, some as first children of their nodes.
    for (int i = 0; i < keyed.childCount(); ++i) {
        Item* child = keyed.child(i);
        keyed.setChildKey(child, childlistops::orderKey(child->order()));
    }
    ASSERT_TRUE(keyed.childList().isConsistent());
    ASSERT_EQ(keyed.childList().height(), 3);
    for (int probe = 0; probe < 4000; ++probe) {
        const uint32_t order = rng() % 420;
        const auto after = [order](LumoChannelTreeItem* sibling) {
            return sibling->order() > order;
        };
        const int withKeys =
            gapIndex(keyed, keyed.childList().findSlot(childlistops::orderKey(order), after));
        ASSERT_EQ(withKeys, gapIndex(plain, plain.childList().findSlot(after))) << order;
    }
}

UserSortKey randomUserKey(std::mt19937& rng, std::u16string& text) {
    static const char16_t units[] = {u'a',  u'b',   u'z',   0x01,   0x7f,   0x80,  0xff,
                                     0x100, 0x4e2d, 0xd800, 0xdfff, 0xfffe, 0xffff};
    UserSortKey key;
    key.low = rng() % 2;
    key.vipChannelTop = rng() % 3 == 0 ? rng() % 3 : 0;
    key.sortValue = rng() % 3 ? rng() % 3 : ~uint32_t(0) - rng() % 2;
    key.vipJifen = rng() % 3 ? rng() % 3 : ~uint32_t(0) - rng() % 2;
    key.rank = rng() % 4 ? rng() % 4 : ~uint32_t(0);
    // Long texts share long beginnings, so that some differ past the key's end.
    const size_t length = rng() % 4 == 0 ? 14 + rng() % 10 : rng() % 4;
    text.clear();
    for (size_t i = 0; i < length; ++i)
        text += i < 12 && length > 13 ? u'a' : units[rng() % (sizeof(units) / 2)];
    key.text = QStringView(text.data(), qsizetype(text.size()));
    return key;
}

// Under both rules: users in order have keys in order, tied users equal keys; folders
// stand above every user, a lower order higher.
TEST(ChildListTest, UserKeysKeepTheUsersOrder) {
    std::mt19937 rng(7);
    std::u16string textA, textB;
    int decided = 0;
    for (int i = 0; i < 200000; ++i) {
        const UserSortKey a = randomUserKey(rng, textA);
        const UserSortKey b = randomUserKey(rng, textB);
        for (const bool rankOrder : {false, true}) {
            const int c = compareUserKeys(a, b, rankOrder);
            const childlist::Key ka = userListKey(a, rankOrder);
            const childlist::Key kb = userListKey(b, rankOrder);
            ASSERT_FALSE(c < 0 && kb < ka) << i << " " << rankOrder;
            ASSERT_FALSE(c > 0 && ka < kb) << i << " " << rankOrder;
            ASSERT_FALSE(c == 0 && ka != kb) << i << " " << rankOrder;
            decided += c != 0 && ka != kb;
            ASSERT_LT(ka, folderListKey(0));
        }
    }
    // Most pairs in order are told apart by their keys alone.
    EXPECT_GT(decided, 200000);
    EXPECT_LT(folderListKey(5), folderListKey(4));
    // Names that differ in their last digit differ in their keys.
    std::u16string x = u"user12345678", y = u"user12345679";
    UserSortKey kx, ky;
    kx.text = QStringView(x.data(), qsizetype(x.size()));
    ky.text = QStringView(y.data(), qsizetype(y.size()));
    EXPECT_LT(userListKey(kx, false), userListKey(ky, false));
}

}  // namespace
