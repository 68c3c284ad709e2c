// The channel tree model with a million users in one folder, and with ten thousand, next
// to GNU pb_ds's order-statistics tree over the same sort keys, each holding its text
// inside as the model's users do, and the same comparison: inserting (placement
// included), removing and moving a user, one entry per batch, and finding the item at a
// row and the row of an item. With 100k users, inserting, removing and moving next to a
// sorted std::vector of 40-byte keys and one of pointers to the keys, both with
// binary-search insert and erase.
//
// Bags are the client's, so the benchmark brings its own: fields read without lookups.
// Users arrive in random order of their keys: 1% channel-top VIPs, about half of the
// others low users, nicknames of the form "user12345678".
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <functional>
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

// The bounds' elements: the model's sort key holding its text, ties broken by arrival as
// the model places them (pb_ds keeps each key once), compared as the model compares.
// Key keeps its text in a QString (40 bytes, the text in a block of its own); InlineKey
// keeps it inside, as the model keeps a user's short text.
template <typename Self>
struct KeyBase {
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
        key.text = static_cast<const Self*>(this)->textView();
        return key;
    }
    void setNumbers(const UserSortKey& key, uint64_t arrivalOrder) {
        low = key.low;
        vipChannelTop = key.vipChannelTop;
        sortValue = key.sortValue;
        vipJifen = key.vipJifen;
        rank = key.rank;
        arrival = arrivalOrder;
    }
    bool operator<(const Self& other) const {
        const int c = compareUserKeys(view(), other.view(), false);
        return c != 0 ? c < 0 : arrival < other.arrival;
    }
};
struct Key : KeyBase<Key> {
    QString text;
    QStringView textView() const { return QStringView(text); }
};
struct InlineKey : KeyBase<InlineKey> {
    static constexpr int kUnits = 16;  // as many as the model keeps inside a user
    char16_t text[kUnits];
    uint8_t length;
    QStringView textView() const { return QStringView(text, length); }
};

struct User {
    UID_T uid;
    std::unique_ptr<UserBag> bag;
    Key key;
    InlineKey inlineKey;
    LumoChannelTreeModel::Entries entry;  // the user alone, as a batch
};

// The bounds, each given the user whose key it holds.
struct OrderTree {
    __gnu_pbds::tree<InlineKey, __gnu_pbds::null_type, std::less<InlineKey>,
                     __gnu_pbds::rb_tree_tag, __gnu_pbds::tree_order_statistics_node_update>
        keys;
    void insert(const User& u) { keys.insert(u.inlineKey); }
    void erase(const User& u) { keys.erase(u.inlineKey); }
};

// A sorted vector of 40-byte keys, with binary-search insert and erase.
struct SortedVector {
    std::vector<Key> keys;
    void insert(const User& u) {
        keys.insert(std::upper_bound(keys.begin(), keys.end(), u.key), u.key);
    }
    void erase(const User& u) { keys.erase(std::lower_bound(keys.begin(), keys.end(), u.key)); }
};

// A sorted vector of pointers to the users' inline keys: it moves 8 bytes an element, and
// a comparison reads the key where the user keeps it, as the model's does.
struct SortedPointerVector {
    std::vector<const InlineKey*> keys;
    static bool less(const InlineKey* a, const InlineKey* b) { return *a < *b; }
    void insert(const User& u) {
        keys.insert(std::upper_bound(keys.begin(), keys.end(), &u.inlineKey, less), &u.inlineKey);
    }
    void erase(const User& u) {
        keys.erase(std::lower_bound(keys.begin(), keys.end(), &u.inlineKey, less));
    }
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
        const QString text = LumoChannelTreeNodeItem::text(u.bag.get());
        u.key.setNumbers(sort, u.uid);
        u.inlineKey.setNumbers(sort, u.uid);
        u.key.text = text;
        u.inlineKey.length = uint8_t(std::min<int>(text.size(), InlineKey::kUnits));
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), u.inlineKey.length,
                    u.inlineKey.text);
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
           uint64_t(u.key.text.at(0).unicode()) + uint64_t(u.inlineKey.text[0]);
}

template <typename UserAt>
void warmRound(size_t round, UserAt&& userAt) {
    uint64_t sum = 0;
    for (size_t op = round * kBatch; op < (round + 1) * kBatch; ++op)
        sum += warm(userAt(op));
    benchmark::DoNotOptimize(sum);
}

// Distinct users of `users`, in random order, `count` of them; where there are fewer users
// the order repeats, so that the users of one batch still differ.
std::vector<const User*> pick(const std::vector<User>& users, size_t count, uint32_t seed) {
    std::vector<const User*> all;
    for (const User& u : users)
        all.push_back(&u);
    std::mt19937 rng(seed);
    std::shuffle(all.begin(), all.end(), rng);
    std::vector<const User*> picked;
    for (size_t i = 0; i < count; ++i)
        picked.push_back(all[i % all.size()]);
    return picked;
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
            boundA.insert(u);
        }
        model.expandFolder(kFolderA);
    }
};

// Made once for each size and bound and shared: every benchmark leaves it as it found it.
template <typename Bound, size_t kUsers>
Channel<Bound>& channel() {
    static Channel<Bound> made(kUsers);
    return made;
}

template <typename Bound, size_t kUsers>
void insertUsers(benchmark::State& state) {
    Channel<Bound>& c = channel<Bound, kUsers>();
    const std::vector<User> extra = makeUsers(10'000'000, kBatch * (kRounds + 1), 11);
    const auto userAt = [&](size_t op) -> const User& { return extra[op]; };
    warmRound(0, userAt);
    bench::sideBySideRounds(
        state, kBatch, [&](size_t op) { c.model.addUsers(kFolderA, extra[op].entry, true); },
        [&](size_t op) { c.boundA.insert(extra[op]); },
        [&](size_t round) {
            for (size_t op = round * kBatch; op < (round + 1) * kBatch; ++op) {
                c.model.removeUsers(kFolderA, extra[op].entry);
                c.boundA.erase(extra[op]);
            }
            warmRound(round + 1, userAt);
        });
}

template <typename Bound, size_t kUsers>
void removeUsers(benchmark::State& state) {
    Channel<Bound>& c = channel<Bound, kUsers>();
    const std::vector<const User*> gone = pick(c.users, kBatch * (kRounds + 1), 5);
    const auto userAt = [&](size_t op) -> const User& { return *gone[op]; };
    warmRound(0, userAt);
    bench::sideBySideRounds(
        state, kBatch, [&](size_t op) { c.model.removeUsers(kFolderA, gone[op]->entry); },
        [&](size_t op) { c.boundA.erase(*gone[op]); },
        [&](size_t round) {
            for (size_t op = round * kBatch; op < (round + 1) * kBatch; ++op) {
                c.model.addUsers(kFolderA, gone[op]->entry, true);
                c.boundA.insert(*gone[op]);
            }
            warmRound(round + 1, userAt);
        });
}

template <typename Bound, size_t kUsers>
void moveUsers(benchmark::State& state) {
    Channel<Bound>& c = channel<Bound, kUsers>();
    const std::vector<const User*> moved = pick(c.users, kBatch * (kRounds + 1), 9);
    const auto userAt = [&](size_t op) -> const User& { return *moved[op]; };
    warmRound(0, userAt);
    bench::sideBySideRounds(
        state, kBatch, [&](size_t op) { c.model.moveUsers(kFolderA, moved[op]->entry, kFolderB); },
        [&](size_t op) {
            c.boundA.erase(*moved[op]);
            c.boundB.insert(*moved[op]);
        },
        [&](size_t round) {
            for (size_t op = round * kBatch; op < (round + 1) * kBatch; ++op) {
                c.model.moveUsers(kFolderB, moved[op]->entry, kFolderA);
                c.boundB.erase(*moved[op]);
                c.boundA.insert(*moved[op]);
            }
            warmRound(round + 1, userAt);
        });
}

// Row r + 1 is the user at index r: row 0 is the folder.
template <size_t kUsers>
void itemAtRow(benchmark::State& state) {
    Channel<OrderTree>& c = channel<OrderTree, kUsers>();
    std::mt19937 rng(3);
    std::vector<int> rows(kBatch * 16);
    for (int& row : rows)
        row = int(rng() % c.users.size());
    bench::sideBySideRounds(
        state, kBatch,
        [&](size_t op) { benchmark::DoNotOptimize(c.model.itemAtRow(rows[op % rows.size()] + 1)); },
        [&](size_t op) {
            benchmark::DoNotOptimize(c.boundA.keys.find_by_order(size_t(rows[op % rows.size()])));
        },
        [](size_t) {});
}

template <size_t kUsers>
void rowOfItem(benchmark::State& state) {
    Channel<OrderTree>& c = channel<OrderTree, kUsers>();
    const std::vector<const User*> asked = pick(c.users, kBatch * 16, 4);
    std::vector<const LumoChannelTreeItem*> items;
    for (const User* u : asked)
        items.push_back(c.model.userItem(u->uid));
    bench::sideBySideRounds(
        state, kBatch,
        [&](size_t op) { benchmark::DoNotOptimize(c.model.rowOfItem(items[op % items.size()])); },
        [&](size_t op) {
            benchmark::DoNotOptimize(
                c.boundA.keys.order_of_key(asked[op % asked.size()]->inlineKey));
        },
        [](size_t) {});
}

constexpr size_t kMillion = 1'000'000;
constexpr size_t kTenThousand = 10'000;
constexpr size_t kHundredThousand = 100'000;

void add(const std::string& name, void (*run)(benchmark::State&), int iterations) {
    benchmark::RegisterBenchmark(name.c_str(), run)->Iterations(iterations)->UseManualTime();
}

// A million users next to pb_ds, and ten thousand users next to the same: how the model's
// time grows with the folder's size reads from path_ns of the two. At 100k users each
// vector operation moves half the vector: the model must be at least 50 times faster than
// the 40-byte keys' vector (ratio at most 0.02) and over 3 times faster than the
// pointers' (at most 0.3).
const bool registered = [] {
    add("BM_MillionUsers_Insert_vsPbdsTree", insertUsers<OrderTree, kMillion>, kRounds);
    add("BM_MillionUsers_Remove_vsPbdsTree", removeUsers<OrderTree, kMillion>, kRounds);
    add("BM_MillionUsers_Move_vsPbdsTree", moveUsers<OrderTree, kMillion>, kRounds);
    add("BM_MillionUsers_ItemAtRow_vsFindByOrder", itemAtRow<kMillion>, 200);
    add("BM_MillionUsers_RowOfItem_vsOrderOfKey", rowOfItem<kMillion>, 200);
    add("BM_TenThousandUsers_Insert_vsPbdsTree", insertUsers<OrderTree, kTenThousand>, kRounds);
    add("BM_TenThousandUsers_Remove_vsPbdsTree", removeUsers<OrderTree, kTenThousand>, kRounds);
    add("BM_TenThousandUsers_Move_vsPbdsTree", moveUsers<OrderTree, kTenThousand>, kRounds);
    add("BM_TenThousandUsers_ItemAtRow_vsFindByOrder", itemAtRow<kTenThousand>, 200);
    add("BM_TenThousandUsers_RowOfItem_vsOrderOfKey", rowOfItem<kTenThousand>, 200);
    constexpr size_t kH = kHundredThousand;
    add("BM_HundredThousandUsers_Insert_vsSortedVector", insertUsers<SortedVector, kH>, kRounds);
    add("BM_HundredThousandUsers_Remove_vsSortedVector", removeUsers<SortedVector, kH>, kRounds);
    add("BM_HundredThousandUsers_Move_vsSortedVector", moveUsers<SortedVector, kH>, kRounds);
    add("BM_HundredThousandUsers_Insert_vsSortedPointerVector",
        insertUsers<SortedPointerVector, kH>, kRounds);
    add("BM_HundredThousandUsers_Remove_vsSortedPointerVector",
        removeUsers<SortedPointerVector, kH>, kRounds);
    add("BM_HundredThousandUsers_Move_vsSortedPointerVector", moveUsers<SortedPointerVector, kH>,
        kRounds);
    return true;
}();

}  // namespace
