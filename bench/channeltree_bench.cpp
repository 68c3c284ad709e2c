// The channel tree model with a million users in one folder, next to GNU pb_ds's
// order-statistics tree over the same sort keys and comparison: inserting (placement
// included), removing and moving a user, one entry per batch, and finding the item at a
// row and the row of an item. With 100k users, inserting, removing and moving next to a
// sorted std::vector with binary-search insert and erase.
//
// Bags are the client's, so the benchmark brings its own: fields read without lookups.
// Users arrive in random order of their keys: 1% channel-top VIPs, about half of the
// others low users, nicknames of the form "user12345678".
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/benchbag.h"
#include "bench/sidebyside.h"
#include "roomweb/channeltree/lumochanneltreemodel.h"
#include "roomweb/host/nameids.h"

namespace {

class UserBag final : public bench::BenchBag {
public:
    UserBag(std::wstring nick, uint32_t top, uint32_t sortValue, uint32_t vipJifen,
            uint32_t uinfoJifen, uint32_t role)
        : m_nick(std::move(nick)),
          m_top(top),
          m_sortValue(sortValue),
          m_vipJifen(vipJifen),
          m_uinfoJifen(uinfoJifen),
          m_role(role) {}

private:
    // A number field counts as present when it is not 0.
    bool number(const NAME_ID& id, uint64_t& value) const override {
        if (id == nameid::dwVipChannelTop)
            value = m_top;
        else if (id == nameid::dwSortValue)
            value = m_sortValue;
        else if (id == nameid::dwVipJifen)
            value = m_vipJifen;
        else if (id == nameid::dwUinfoJifen)
            value = m_uinfoJifen;
        else if (id == nameid::dwRole)
            value = m_role;
        else
            value = 0;
        return value != 0;
    }
    const wchar_t* text(const NAME_ID& id) const override {
        return id == nameid::strNickname ? m_nick.c_str() : nullptr;
    }

    std::wstring m_nick;
    uint32_t m_top, m_sortValue, m_vipJifen, m_uinfoJifen, m_role;
};

// The bounds' element: the model's sort key holding its text, ties broken by arrival as
// the model places them (pb_ds keeps each key once). 40 bytes, as the plain key is.
struct Key {
    QString text;
    bool low;
    uint32_t vipChannelTop, sortValue, vipJifen, rank;
    uint64_t arrival;

    UserSortKey view() const {
        UserSortKey key;
        key.low = low;
        key.vipChannelTop = vipChannelTop;
        key.sortValue = sortValue;
        key.vipJifen = vipJifen;
        key.rank = rank;
        key.text = QStringView(text);
        return key;
    }
};
struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
        const int c = compareUserKeys(a.view(), b.view(), false);
        return c != 0 ? c < 0 : a.arrival < b.arrival;
    }
};
using OrderTree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, KeyLess, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;

// A sorted vector with binary-search insert and erase.
struct SortedVector {
    std::vector<Key> keys;
    void insert(const Key& key) {
        keys.insert(std::upper_bound(keys.begin(), keys.end(), key, KeyLess()), key);
    }
    void erase(const Key& key) {
        keys.erase(std::lower_bound(keys.begin(), keys.end(), key, KeyLess()));
    }
};

struct User {
    UID_T uid;
    std::unique_ptr<UserBag> bag;
    Key key;
    LumoChannelTreeModel::Entries entry;  // the user alone, as a batch
};

constexpr UID_T kFolderA = 1001;
constexpr UID_T kFolderB = 1002;
constexpr size_t kBatch = 1000;
constexpr int kRounds = 30;

std::vector<User> makeUsers(UID_T firstUid, size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<User> users(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t r = rng();
        const uint32_t top = r % 100 == 0 ? 1 : 0;
        const uint32_t sortValue = top ? rng() % 1000 : 0;
        const uint32_t vipJifen = rng() % 100000;
        const uint32_t uinfoJifen = rng() % 120;
        const uint32_t role = r % 7 == 0 ? 100 : 25;
        wchar_t nick[32];
        std::swprintf(nick, 32, L"user%08u", unsigned(rng() % 100000000));
        User& u = users[i];
        u.uid = firstUid + i;
        u.bag = std::make_unique<UserBag>(nick, top, sortValue, vipJifen, uinfoJifen, role);
        const UserSortKey sort = UserSortKey::read(u.bag.get());
        u.key = Key{LumoChannelTreeNodeItem::text(u.bag.get()),
                    sort.low,
                    sort.vipChannelTop,
                    sort.sortValue,
                    sort.vipJifen,
                    sort.rank,
                    u.uid};
        u.entry = {{u.uid, comptr<IPropBagWrapper>(u.bag.get())}};
    }
    return users;
}

// The client hands its rows over as they arrive, and a bound is given the key at hand: both
// are in the cache when used. What a round will use is read after the round before.
uint64_t warm(const User& u) {
    const auto& entry = u.entry.first();
    IPropBagWrapper* bag = entry.second.get();
    const wchar_t* nick = bag->getString(nameid::strNickname);
    return entry.first + UserSortKey::read(bag).sortValue + uint64_t(nick[0]) +
           uint64_t(u.key.text.at(0).unicode());
}

template <typename UserAt>
void warmRound(size_t round, UserAt&& userAt) {
    uint64_t sum = 0;
    for (size_t op = round * kBatch; op < (round + 1) * kBatch; ++op)
        sum += warm(userAt(op));
    benchmark::DoNotOptimize(sum);
}

// Distinct users of `users`, in random order.
std::vector<const User*> pick(const std::vector<User>& users, size_t count, uint32_t seed) {
    std::vector<const User*> all;
    for (const User& u : users)
        all.push_back(&u);
    std::mt19937 rng(seed);
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(std::min(count, all.size()));
    return all;
}

// The model with every user in folder A (expanded) and folder B empty, next to a bound
// holding the same keys.
template <typename Bound>
struct Channel {
    std::vector<User> users;
    LumoChannelTreeModel model;
    Bound boundA, boundB;

    explicit Channel(size_t count) : users(makeUsers(1, count, 7)) {
        model.addFolders(0, {{kFolderA, {}}, {kFolderB, {}}});
        for (const User& u : users) {
            model.addUsers(kFolderA, u.entry, true);
            boundA.insert(u.key);
        }
        model.expandFolder(kFolderA);
    }
};

// Made once and shared: every benchmark leaves it as it found it.
Channel<OrderTree>& millionUsers() {
    static Channel<OrderTree> channel(1'000'000);
    return channel;
}

template <typename Bound>
void insertUsers(benchmark::State& state, Channel<Bound>& c) {
    const std::vector<User> extra = makeUsers(10'000'000, kBatch * (kRounds + 1), 11);
    const auto userAt = [&](size_t op) -> const User& { return extra[op]; };
    warmRound(0, userAt);
    bench::sideBySideRounds(
        state, kBatch, [&](size_t op) { c.model.addUsers(kFolderA, extra[op].entry, true); },
        [&](size_t op) { c.boundA.insert(extra[op].key); },
        [&](size_t round) {
            for (size_t op = round * kBatch; op < (round + 1) * kBatch; ++op) {
                c.model.removeUsers(kFolderA, extra[op].entry);
                c.boundA.erase(extra[op].key);
            }
            warmRound(round + 1, userAt);
        });
}

template <typename Bound>
void removeUsers(benchmark::State& state, Channel<Bound>& c) {
    const std::vector<const User*> gone = pick(c.users, kBatch * (kRounds + 1), 5);
    const auto userAt = [&](size_t op) -> const User& { return *gone[op]; };
    warmRound(0, userAt);
    bench::sideBySideRounds(
        state, kBatch, [&](size_t op) { c.model.removeUsers(kFolderA, gone[op]->entry); },
        [&](size_t op) { c.boundA.erase(gone[op]->key); },
        [&](size_t round) {
            for (size_t op = round * kBatch; op < (round + 1) * kBatch; ++op) {
                c.model.addUsers(kFolderA, gone[op]->entry, true);
                c.boundA.insert(gone[op]->key);
            }
            warmRound(round + 1, userAt);
        });
}

template <typename Bound>
void moveUsers(benchmark::State& state, Channel<Bound>& c) {
    const std::vector<const User*> moved = pick(c.users, kBatch * (kRounds + 1), 9);
    const auto userAt = [&](size_t op) -> const User& { return *moved[op]; };
    warmRound(0, userAt);
    bench::sideBySideRounds(
        state, kBatch, [&](size_t op) { c.model.moveUsers(kFolderA, moved[op]->entry, kFolderB); },
        [&](size_t op) {
            c.boundA.erase(moved[op]->key);
            c.boundB.insert(moved[op]->key);
        },
        [&](size_t round) {
            for (size_t op = round * kBatch; op < (round + 1) * kBatch; ++op) {
                c.model.moveUsers(kFolderB, moved[op]->entry, kFolderA);
                c.boundB.erase(moved[op]->key);
                c.boundA.insert(moved[op]->key);
            }
            warmRound(round + 1, userAt);
        });
}

void BM_MillionUsers_Insert_vsPbdsTree(benchmark::State& state) {
    insertUsers(state, millionUsers());
}
BENCHMARK(BM_MillionUsers_Insert_vsPbdsTree)->Iterations(kRounds)->UseManualTime();

void BM_MillionUsers_Remove_vsPbdsTree(benchmark::State& state) {
    removeUsers(state, millionUsers());
}
BENCHMARK(BM_MillionUsers_Remove_vsPbdsTree)->Iterations(kRounds)->UseManualTime();

void BM_MillionUsers_Move_vsPbdsTree(benchmark::State& state) {
    moveUsers(state, millionUsers());
}
BENCHMARK(BM_MillionUsers_Move_vsPbdsTree)->Iterations(kRounds)->UseManualTime();

// Row r + 1 is the user at index r: row 0 is the folder.
void BM_MillionUsers_ItemAtRow_vsFindByOrder(benchmark::State& state) {
    Channel<OrderTree>& c = millionUsers();
    std::mt19937 rng(3);
    std::vector<int> rows(kBatch * 16);
    for (int& row : rows)
        row = int(rng() % c.users.size());
    bench::sideBySideRounds(
        state, kBatch,
        [&](size_t op) { benchmark::DoNotOptimize(c.model.itemAtRow(rows[op % rows.size()] + 1)); },
        [&](size_t op) {
            benchmark::DoNotOptimize(c.boundA.find_by_order(size_t(rows[op % rows.size()])));
        },
        [](size_t) {});
}
BENCHMARK(BM_MillionUsers_ItemAtRow_vsFindByOrder)->Iterations(200)->UseManualTime();

void BM_MillionUsers_RowOfItem_vsOrderOfKey(benchmark::State& state) {
    Channel<OrderTree>& c = millionUsers();
    const std::vector<const User*> asked = pick(c.users, kBatch * 16, 4);
    std::vector<const LumoChannelTreeItem*> items;
    for (const User* u : asked)
        items.push_back(c.model.userItem(u->uid));
    bench::sideBySideRounds(
        state, kBatch,
        [&](size_t op) { benchmark::DoNotOptimize(c.model.rowOfItem(items[op % items.size()])); },
        [&](size_t op) {
            benchmark::DoNotOptimize(c.boundA.order_of_key(asked[op % asked.size()]->key));
        },
        [](size_t) {});
}
BENCHMARK(BM_MillionUsers_RowOfItem_vsOrderOfKey)->Iterations(200)->UseManualTime();

// At 100k users each bound operation moves half the vector: the model must be at least
// 100 times faster (ratio at most 0.01).
Channel<SortedVector>& hundredThousandUsers() {
    static Channel<SortedVector> channel(100'000);
    return channel;
}

void BM_HundredThousandUsers_Insert_vsSortedVector(benchmark::State& state) {
    insertUsers(state, hundredThousandUsers());
}
BENCHMARK(BM_HundredThousandUsers_Insert_vsSortedVector)->Iterations(kRounds)->UseManualTime();

void BM_HundredThousandUsers_Remove_vsSortedVector(benchmark::State& state) {
    removeUsers(state, hundredThousandUsers());
}
BENCHMARK(BM_HundredThousandUsers_Remove_vsSortedVector)->Iterations(kRounds)->UseManualTime();

void BM_HundredThousandUsers_Move_vsSortedVector(benchmark::State& state) {
    moveUsers(state, hundredThousandUsers());
}
BENCHMARK(BM_HundredThousandUsers_Move_vsSortedVector)->Iterations(kRounds)->UseManualTime();

}  // namespace
