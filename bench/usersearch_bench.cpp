// The channel user search's local search in a channel of 100,000 members of the
// stand-in client, the keyword typed keystroke by keystroke, next to a plain
// case-insensitive substring scan of the same nicks held in memory. Goal: each search
// within 3 times the scan and under 16 ms. The same keystrokes after the client's user
// table told of a change, when the search reads every row of the table again, are shown
// beside them (no goal of their own).
//
// Nicks have 2 to 8 characters: three in four are Chinese (one character in four of them
// with several readings), the rest mixed Latin letters, digits and Chinese; half the
// members have a public number of 6 to 9 digits.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <random>
#include <string>
#include <vector>

#include "bench/qtapplication.h"
#include "bench/sidebyside.h"
#include "client/testing.h"
#include "client/usertable.h"
#include "roomweb/channeltree/search/lumochannelusersearch.h"
#include "roomweb/channeltree/search/pinyintables.h"
#include "roomweb/host/comservice.h"

namespace {

constexpr int kMembers = 100000;
const char16_t* const kKeywords[] = {u"z",       u"zh",       u"zha", u"zhan", u"zhang", u"zhangs",
                                     u"zhangsa", u"zhangsan", u"zs",  u"xian", u"2345"};

struct Channel {
    client::testing::Client client;
    QObject channel;
    comptr<IKZComRoot> root;
    std::unique_ptr<LumoChannelUserSearch> search;
    QStringList nicks;

    Channel() {
        bench::ensureApplication();
        client = client::testing::ClientBuilder().channel(88001).subChannel(88002).install();
        std::vector<char16_t> single;
        std::vector<char16_t> several;
        for (int i = 0; i < kHanziCount; ++i) {
            const uint32_t entry = kHanziPinyin[i];
            if (entry)
                ((entry >> 10) ? several : single).push_back(char16_t(kHanziFirst + i));
        }
        std::mt19937 random(41);
        auto below = [&random](size_t n) { return size_t(random() % n); };
        const char16_t latin[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::vector<client::testing::ChannelUserList::QuickUser> users;
        for (int m = 0; m < kMembers; ++m) {
            const size_t length = 2 + below(7);
            const bool chinese = below(4) != 0;
            std::u16string nick;
            for (size_t i = 0; i < length; ++i) {
                if (chinese || below(10) < 3) {
                    const std::vector<char16_t>& from = below(4) == 0 ? several : single;
                    nick += from[below(from.size())];
                } else {
                    nick += latin[below(62)];
                }
            }
            client::testing::ChannelUserList::QuickUser user;
            user.uid = 1000000 + uint64_t(m);
            user.nickname.assign(nick.begin(), nick.end());
            user.lumoId = below(2) ? 100000 + below(999900000) : 0;
            users.push_back(user);
            nicks << QString::fromStdU16String(nick);
        }
        client.users->addQuickUsers(users);
        root = com_service::getComRoot();
        search = std::make_unique<LumoChannelUserSearch>(&channel, root.get());
        // The search keeps what it read of each member until the client's user table tells
        // of a change: the first search of the channel reads them all, the keystrokes after
        // it do not.
        search->searchByKeyword(QStringLiteral("w"));
    }
    static Channel& instance() {
        static Channel* channel = new Channel();  // kept to the end of the program
        return *channel;
    }
};

// The bound: the nicks held in memory scanned for the keyword.
void scanNicks(const Channel& c, const QString& keyword) {
    int hits = 0;
    for (const QString& nick : c.nicks)
        hits += nick.contains(keyword, Qt::CaseInsensitive) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
}

void BM_UserSearchKeystroke_vsSubstringScan(benchmark::State& state) {
    Channel& c = Channel::instance();
    const QString keyword = QString::fromUtf16(kKeywords[state.range(0)]);
    state.SetLabel(keyword.toStdString());
    bench::sideBySide(
        state, 1, [&] { c.search->searchByKeyword(keyword); }, [&] { scanNicks(c, keyword); });
}
BENCHMARK(BM_UserSearchKeystroke_vsSubstringScan)
    ->DenseRange(0, int(sizeof kKeywords / sizeof kKeywords[0]) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A change notice before each keystroke: every row of the table is read again, the nicks
// themselves unchanged.
void BM_UserSearchKeystrokeAfterTableNotice_vsSubstringScan(benchmark::State& state) {
    Channel& c = Channel::instance();
    const QString keyword = QString::fromUtf16(kKeywords[state.range(0)]);
    state.SetLabel(keyword.toStdString());
    const comptr<client::testing::RowSet> none = client::testing::make<client::testing::RowSet>();
    bench::sideBySide(
        state, 1,
        [&] {
            c.client.users->deliverUserTable(2, none.get());
            c.search->searchByKeyword(keyword);
        },
        [&] { scanNicks(c, keyword); });
}
BENCHMARK(BM_UserSearchKeystrokeAfterTableNotice_vsSubstringScan)
    ->Arg(0)
    ->Arg(4)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
