// The child list as a sequence: random insertions and takes against a std::vector,
// with every subtree size, balance and child index checked after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "roomweb/channeltree/lumochanneltreeitem.h"

namespace {

using Item = LumoChannelTreeItem;

std::unique_ptr<Item> plainItem(UID_T id) {
    return std::make_unique<Item>(QString::number(id), id, 0, 0);
}

// The subtree's height; checks its links, sizes and balances on the way.
int checkSubtree(const ChildNode* node, const ChildNode* parent, const Item* owner) {
    if (!node)
        return 0;
    EXPECT_EQ(node->parent, parent);
    EXPECT_EQ(node->item->parent(), owner);
    EXPECT_EQ(node->item->ownNode(), node);
    const int left = checkSubtree(node->left, node, owner);
    const int right = checkSubtree(node->right, node, owner);
    EXPECT_EQ(node->size, childlist::size(node->left) + childlist::size(node->right) + 1);
    EXPECT_EQ(node->balance, right - left);
    EXPECT_LE(std::abs(node->balance), 1);
    return std::max(left, right) + 1;
}

void expectSame(const Item& owner, const std::vector<Item*>& expected) {
    ASSERT_EQ(owner.childCount(), int(expected.size()));
    checkSubtree(owner.childList(), nullptr, &owner);
    int i = 0;
    for (ChildNode* node = childlist::first(owner.childList()); node;
         node = childlist::next(node)) {
        ASSERT_EQ(node->item, expected[size_t(i)]) << "at " << i;
        EXPECT_EQ(owner.child(i), expected[size_t(i)]);
        EXPECT_EQ(node->item->indexInParent(), i);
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
            EXPECT_EQ(taken->ownNode(), nullptr);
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

// Ascending and descending runs are the worst case for rotations.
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
    // A list of 1024 nodes is at most 1.44 log2(1025) high.
    int height = 0;
    for (const ChildNode* n = owner.childList(); n; n = n->balance > 0 ? n->right : n->left)
        ++height;
    EXPECT_LE(height, 14);
    while (owner.childCount() > 100) {
        owner.removeChild(owner.childCount() / 2);
        expected.erase(expected.begin() + ptrdiff_t(expected.size() / 2));
    }
    expectSame(owner, expected);
}

}  // namespace
