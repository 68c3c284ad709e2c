// The child list as a sequence: random insertions and takes against a std::vector, with
// every node's links, counts and sizes and every child index checked after each step;
// and as an ordered list: placing, removing, moving, ranking and indexing against a
// plain sorted vector.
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

}  // namespace
