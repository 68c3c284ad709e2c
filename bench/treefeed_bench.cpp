// The new tree view's private part loading a channel from the client's notices: 2,000
// sub-channels in one added notice and 100,000 user rows in another, next to the model's
// bare addFolders and addUsers of the same entries (one addUsers per sub-channel, as the
// rows come grouped by sub-channel). Goal: ratio at most 2, medians of 15.
//
// Bags are the benchmark's own, fields read without lookups by name; the notices go
// through the stand-in client as the client raises them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchbag.h"
#include "bench/qtapplication.h"
#include "bench/sidebyside.h"
#include "client/testing.h"
#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"
#include "roomweb/host/nameids.h"

namespace {

constexpr uint32_t kTopSid = 88001;
constexpr uint32_t kFirstSid = 100000;
constexpr int kFolders = 2000;
constexpr int kUsers = 100000;

// A row with a few fields, found by a short scan.
class Row final : public bench::BenchBag {
public:
    Row& set(NAME_ID id, uint64_t value) {
        m_numbers.push_back({id, value});
        return *this;
    }
    Row& setText(NAME_ID id, std::wstring text) {
        m_textId = id;
        m_text = std::move(text);
        return *this;
    }

private:
    bool number(const NAME_ID& id, uint64_t& value) const override {
        for (const auto& entry : m_numbers) {
            if (entry.first == id) {
                value = entry.second;
                return true;
            }
        }
        return false;
    }
    const wchar_t* text(const NAME_ID& id) const override {
        return id == m_textId ? m_text.c_str() : nullptr;
    }

    std::vector<std::pair<NAME_ID, uint64_t>> m_numbers;
    NAME_ID m_textId = 0xFFFF;
    std::wstring m_text;
};

// The rows of a notice; owned by the benchmark.
class Rows final : public Data::IRowSet {
public:
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    bool QueryInterface(const char* const&, void**) override { return false; }
    uint32_t count() override { return uint32_t(rows.size()); }
    comptr<IPropBagWrapper> row(uint32_t index) override {
        return index < rows.size() ? comptr<IPropBagWrapper>(rows[index])
                                   : comptr<IPropBagWrapper>();
    }
    std::vector<IPropBagWrapper*> rows;
};

struct Channel {
    std::vector<std::unique_ptr<Row>> bags;
    Rows folderRows;
    Rows userRows;
    LumoChannelTreeModel::Entries folderEntries;
    std::vector<LumoChannelTreeModel::Entries> userEntries;  // by sub-channel

    Channel() : userEntries(kFolders) {
        for (int f = 0; f < kFolders; ++f) {
            const uint32_t sid = kFirstSid + uint32_t(f);
            auto& bag = *bags.emplace_back(std::make_unique<Row>());
            bag.set(nameid::dwSid, sid)
                .set(nameid::dwPid, kTopSid)
                .set(nameid::dwSubChannelOrder, uint32_t(f % 7))
                .setText(nameid::strName, L"Sub-channel " + std::to_wstring(f));
            folderRows.rows.push_back(&bag);
            folderEntries.append({sid, comptr<IPropBagWrapper>(&bag)});
        }
        for (int u = 0; u < kUsers; ++u) {
            const int f = u / (kUsers / kFolders);
            const uint64_t uid = 1000000 + uint64_t(u);
            auto& bag = *bags.emplace_back(std::make_unique<Row>());
            bag.set(nameid::dwUid, uid)
                .set(nameid::dwPid, kFirstSid + uint32_t(f))
                .set(nameid::dwUinfoJifen, uint32_t(u % 120))
                .setText(nameid::strNickname, L"user" + std::to_wstring(u * 7919 % kUsers));
            userRows.rows.push_back(&bag);
            userEntries[size_t(f)].append({uid, comptr<IPropBagWrapper>(&bag)});
        }
    }
};

void BM_TreeInitialLoad_vsBareModel(benchmark::State& state) {
    bench::ensureApplication();
    client::testing::Client client = client::testing::ClientBuilder().channel(kTopSid).install();
    client.channel->offersChannelTable = false;
    client.users->offersUserTable = false;
    static const Channel channel;
    auto& folderRows = const_cast<Rows&>(channel.folderRows);
    auto& userRows = const_cast<Rows&>(channel.userRows);
    bench::sideBySide(
        state, 1,
        [&] {
            QObject view;
            auto* d = new LumoChannelTreeNewViewPrivate(&view);
            d->init();
            client.channel->deliverChannelTable(0, &folderRows);
            client.users->deliverUserTable(0, &userRows);
            benchmark::DoNotOptimize(d->model().rowCount());
        },
        [&] {
            LumoChannelTreeModel model;
            model.addFolders(0, channel.folderEntries);
            for (int f = 0; f < kFolders; ++f)
                model.addUsers(kFirstSid + uint32_t(f), channel.userEntries[size_t(f)], true);
            benchmark::DoNotOptimize(model.rowCount());
        });
    client::testing::reset();
}
BENCHMARK(BM_TreeInitialLoad_vsBareModel)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
