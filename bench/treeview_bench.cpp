// The tree views' window runs over a channel of 100,000 members of the stand-in client, all
// in one expanded sub-channel, with the window 30 rows high. Each run is measured against
// two bounds. The bare bounds read the rows, and build only the rows that came in:
//
// - the new view's scroll step (setScrollInfo by three rows, then updateTreeView(50)),
//   next to reading the same 130 rows with itemAtRow, writing their ids as 16-digit
//   hexadecimal into a reserved QByteArray, and filling the three rows that came into
//   the inner window with buildTreeViewUserInfo and mapping them;
// - the same run when nothing changed, next to the row reads alone;
// - the older view's collect (its timer's run) of 200 unchanged rows of the client's native
//   tree, next to reading those rows from the native model (item, id, flags, level) as the
//   collect reads them.
//
// The fair bounds (`_vsFairBound`) add what every run must do for each user of the window
// whose display data it keeps, whatever the view keeps of it: the same row reads, then
// the user's record looked up, the fields a row is compared on read through the client's
// typed getters, the nick colour asked of the channel window and the speaking query asked
// of the voice information, each compared in place with what the last run read
// (bench/fairuserrows.h). A user new to the window is read whole and mapped instead; the
// collect's bound, like the collect, splits the rows into users only when they change.
// The channel window records every colour request it gets; both sides ask the same
// window, so the recording weighs on both alike, and its log is emptied between rounds,
// untimed. Goals against the fair bounds: a scroll step at most 1.5x, an unchanged step
// at most 1.2x, the older view's collect at most 1.5x.
//
// Members are the stand-in's quick users: their records answer fields without lookups by
// name. Nicks have the form "user12345678", one member in seven is a manager.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QSharedPointer>
#include <QTimerEvent>
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <random>
#include <vector>

#include "bench/fairuserrows.h"
#include "bench/qtapplication.h"
#include "bench/sidebyside.h"
#include "client/testing.h"
#include "gexfw/framewindow.h"
#include "gexfw/hptreewidget.h"
#include "gexfw/testing.h"
#include "roomweb/channeltree/lumochanneltreenewview.h"
#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"
#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"
#include "roomweb/channeltree/views/lumochanneltreeview.h"
#include "roomweb/channeltree/views/lumochannelviews.h"
#include "roomweb/host/comservice.h"

namespace ct = client::testing;

namespace {

constexpr uint32_t kTopSid = 88001;
constexpr uint32_t kRoom = 88002;
constexpr int kMembers = 100000;
constexpr uint64_t kFirstUid = 1000000;
constexpr int kViewCount = 30;
constexpr uint kOverScan = 50;
constexpr qint64 kInner = 5;  // rows of display data around the window (updateTreeView)
constexpr int kStepRows = 3;  // a wheel notch
constexpr size_t kSteps = 100;
constexpr int kStartRow = 50000;
// The older view's native tree: a page window of 100 rows from row 1000 collects 200.
constexpr int kNativeUsers = 4000;
constexpr int kNativeFirst = 1000;
constexpr uint32_t kNativeCount = 100;

// The channel and both views, made once and kept to the end of the program.
struct Channel {
    const bool application = (bench::ensureApplication(), true);  // before the widgets
    ct::Client client;
    comptr<ct::ChannelWindow> window = ct::make<ct::ChannelWindow>();
    GexFrameWindow frame;
    QObject channelObject;
    LumoChannelTreeNewView* view = nullptr;  // the channel object's
    LumoChannelTreeNewViewPrivate* d = nullptr;
    LumoChannelViews* views = nullptr;  // the channel object's
    QSharedPointer<LumoChannelTreeView> older;
    GexHPTreeWidget* native = new GexHPTreeWidget;  // the frame's
    int olderTimer = 0;

    Channel() {
        client = ct::ClientBuilder().channel(kTopSid).subChannel(kRoom).install();
        client.channel->current = ct::make<ct::PropBag>();
        client.channel->addSubChannel(kTopSid)
            .setUInt32(L"dwPid", 0xFFFFFFFFu)
            .setString(L"strName", L"Lobby");
        client.channel->addSubChannel(kRoom)
            .setUInt32(L"dwPid", kTopSid)
            .setString(L"strName", L"Room");
        std::mt19937 random(40);
        std::vector<ct::ChannelUserList::QuickUser> users(kMembers);
        QString nativeRows = QStringLiteral("3 %1 Room\n").arg(kRoom);
        for (int m = 0; m < kMembers; ++m) {
            wchar_t nick[32];
            std::swprintf(nick, 32, L"user%08u", unsigned(random() % 100000000));
            ct::ChannelUserList::QuickUser& user = users[size_t(m)];
            user.uid = kFirstUid + uint64_t(m);
            user.nickname = nick;
            user.role = m % 7 == 0 ? 100 : 25;
            user.pid = kRoom;
            if (m < kNativeUsers)
                nativeRows +=
                    QStringLiteral("  0 %1 %2\n").arg(user.uid).arg(QString::fromWCharArray(nick));
        }
        client.users->addQuickUsers(users);

        window->frame = &frame;
        ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", window);
        native->setObjectName(QStringLiteral("userListTree"));
        native->setParent(&frame);
        gexfw::testing::setNativeRows(native, nativeRows);
        gexfw::testing::setFirstVisibleRow(native, kNativeFirst);

        view = new LumoChannelTreeNewView(&channelObject);
        d = view->findChild<LumoChannelTreeNewViewPrivate*>();
        view->queryTreeView();
        view->expandFolder(kRoom);
        view->setViewCount(kViewCount);
        view->setScrollInfo(kStartRow, 0, false);
        view->updateTreeView(kOverScan);

        views = new LumoChannelViews(&channelObject, com_service::getComRoot().get());
        older = views->createChannelTreeView();
        older->setRange(uint32_t(kNativeFirst), kNativeCount);
        for (const auto& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(older.data()))
            olderTimer = timer.timerId;
        collect();
    }
    // The runs the benchmarks time: the new view's scroll step by three rows and its run
    // without a change, the older view's collect; and the scroll back, untimed.
    void scrollStep() {
        view->setScrollInfo(kStepRows, 0, false);
        view->updateTreeView(kOverScan);
    }
    void unchangedRun() {
        view->setScrollInfo(0, 0, false);
        view->updateTreeView(kOverScan);
    }
    void scrollBack() {
        view->setScrollInfo(-kStepRows * int(kSteps), 0, false);
        view->updateTreeView(kOverScan);
    }
    void collect() {
        QTimerEvent tick(olderTimer);
        QCoreApplication::sendEvent(older.data(), &tick);
    }

    // Also empties the channel window's log of the colour requests it got, so that no
    // benchmark finds the last one's.
    static Channel& instance() {
        static Channel* channel = new Channel();
        channel->window->calls.clear();
        return *channel;
    }
};

// The rows of the window at `top`, their ids written as 16-digit hexadecimal; with
// `innerUsers`, the users of the rows around the window whose display data is kept are
// appended to it as they go by.
QByteArray readRows(const LumoChannelTreeModel& model, int top,
                    QList<UID_T>* innerUsers = nullptr) {
    static const char kHex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(int(2 * kOverScan + kViewCount) * 16);
    for (int row = top - int(kOverScan), end = top + kViewCount + int(kOverScan); row < end;
         ++row) {
        const LumoChannelTreeItem* item = model.itemAtRow(row);
        if (!item)
            continue;
        char digits[16];
        uint64_t id = item->id();
        if (innerUsers && row >= top - kInner && row < top + kViewCount + kInner &&
            !item->hasFlag(LumoChannelTreeItem::FolderFlag))
            innerUsers->append(id);
        for (int i = 15; i >= 0; --i, id >>= 4)
            digits[i] = kHex[id & 0xF];
        out.append(digits, 16);
    }
    return out;
}

// The first row shown after the scroll step `op` (counting on across batches), which
// starts from kStartRow in each batch.
int stepTop(size_t op) {
    return kStartRow + kStepRows * int(op % kSteps + 1);
}

void BM_TreeNewViewScrollStep_vsRowReads(benchmark::State& state) {
    Channel& c = Channel::instance();
    const LumoChannelTreeModel& model = c.d->model();
    const comptr<ct::ChannelUserList> users = c.client.users;
    bench::sideBySideRounds(
        state, kSteps, [&](size_t) { c.scrollStep(); },
        [&](size_t op) {
            const int top = stepTop(op);
            benchmark::DoNotOptimize(readRows(model, top));
            QVariantList maps;
            for (qint64 row = top + kViewCount + kInner - kStepRows;
                 row < top + kViewCount + kInner; ++row) {
                const LumoChannelTreeItem* item = model.itemAtRow(int(row));
                comptr<IPropBagWrapper> bag = users->getUserInfo(item->id());
                const std::unique_ptr<LumoChannelTreeViewUserInfo> info =
                    buildTreeViewUserInfo(bag.get());
                maps.append(LumoChannelTreeNewViewUserInfo::VariantConvertor::toVariantMap(*info));
            }
            benchmark::DoNotOptimize(maps);
        },
        [&](size_t) { c.scrollBack(); });
}
BENCHMARK(BM_TreeNewViewScrollStep_vsRowReads)->Iterations(20)->UseManualTime();

void BM_TreeNewViewUnchanged_vsRowReads(benchmark::State& state) {
    Channel& c = Channel::instance();
    const LumoChannelTreeModel& model = c.d->model();
    bench::sideBySide(
        state, kSteps, [&] { c.unchangedRun(); },
        [&] { benchmark::DoNotOptimize(readRows(model, kStartRow)); });
}
BENCHMARK(BM_TreeNewViewUnchanged_vsRowReads)->Iterations(20)->UseManualTime();

// The native rows the collect reads, from `first` on, as it reads them: the item, its id
// and flags, and its level from the native model by the id, as the client's model answers
// it. With `users`, the ids of user rows are appended to it.
uint64_t readNativeRows(const GexHPTreeModel* model, int first, QList<UID_T>* users = nullptr) {
    uint64_t sum = 0;
    for (int row = first; row < first + 200; ++row) {
        const GexHPTreeItem* item = model->itemAtRow(row);
        if (!item)
            continue;
        const bool folder = item->testFlag(0x11);
        const int level = folder ? model->folderLevel(item->uid()) : model->itemLevel(item->uid());
        sum += item->uid() + item->flag() + uint64_t(level);
        if (users && !folder)
            users->append(item->uid());
    }
    return sum;
}

void BM_TreeViewCollect_vsNativeRowReads(benchmark::State& state) {
    Channel& c = Channel::instance();
    const GexHPTreeModel* model = c.native->model();
    const int first = kNativeFirst - 50;  // the collect's rows above the first row shown
    bench::sideBySide(
        state, 10, [&] { c.collect(); },
        [&] { benchmark::DoNotOptimize(readNativeRows(model, first)); });
}
BENCHMARK(BM_TreeViewCollect_vsNativeRowReads)->Iterations(20)->UseManualTime();

// ---- Against the fair bounds ----

// Rows found changed by the bound, per operation: 0 for a run that changes nothing.
void countChanged(benchmark::State& state, size_t batch, int changed) {
    state.counters["bound_changed_per_op"] = double(changed) / double(state.iterations() * batch);
}

// The bound's run at `top`: the rows read, the inner window's users gathered and sorted
// (as every run of the view does), then refreshed.
QVariantList fairNewViewRun(const LumoChannelTreeModel& model, int top, bench::FairUserRows& users,
                            int& changed) {
    QList<UID_T> inner;
    benchmark::DoNotOptimize(readRows(model, top, &inner));
    std::sort(inner.begin(), inner.end());
    return users.refresh(inner, changed);
}

void BM_TreeNewViewScrollStep_vsFairBound(benchmark::State& state) {
    Channel& c = Channel::instance();
    const LumoChannelTreeModel& model = c.d->model();
    bench::FairUserRows users;
    int primed = 0;
    fairNewViewRun(model, kStartRow, users, primed);  // the users the view last read
    int changed = 0;
    bench::sideBySideRounds(
        state, kSteps, [&](size_t) { c.scrollStep(); },
        [&](size_t op) {
            benchmark::DoNotOptimize(fairNewViewRun(model, stepTop(op), users, changed));
        },
        [&](size_t) {
            c.scrollBack();
            fairNewViewRun(model, kStartRow, users, primed);
            c.window->calls.clear();
        });
    countChanged(state, kSteps, changed);
}
BENCHMARK(BM_TreeNewViewScrollStep_vsFairBound)->Iterations(20)->UseManualTime();

void BM_TreeNewViewUnchanged_vsFairBound(benchmark::State& state) {
    Channel& c = Channel::instance();
    const LumoChannelTreeModel& model = c.d->model();
    bench::FairUserRows users;
    int primed = 0;
    fairNewViewRun(model, kStartRow, users, primed);
    int changed = 0;
    bench::sideBySideRounds(
        state, kSteps, [&](size_t) { c.unchangedRun(); },
        [&](size_t) { benchmark::DoNotOptimize(fairNewViewRun(model, kStartRow, users, changed)); },
        [&](size_t) { c.window->calls.clear(); });
    countChanged(state, kSteps, changed);
}
BENCHMARK(BM_TreeNewViewUnchanged_vsFairBound)->Iterations(20)->UseManualTime();

// The collect splits and sorts the ids only after a change of the rows, so the bound
// gathers its users once.
void BM_TreeViewCollect_vsFairBound(benchmark::State& state) {
    Channel& c = Channel::instance();
    const GexHPTreeModel* model = c.native->model();
    const int first = kNativeFirst - 50;
    bench::FairUserRows users;
    QList<UID_T> ids;
    readNativeRows(model, first, &ids);
    std::sort(ids.begin(), ids.end());
    int primed = 0;
    users.refresh(ids, primed);
    int changed = 0;
    bench::sideBySideRounds(
        state, 10, [&](size_t) { c.collect(); },
        [&](size_t) {
            benchmark::DoNotOptimize(readNativeRows(model, first));
            benchmark::DoNotOptimize(users.refresh(ids, changed));
        },
        [&](size_t) { c.window->calls.clear(); });
    countChanged(state, 10, changed);
}
BENCHMARK(BM_TreeViewCollect_vsFairBound)->Iterations(20)->UseManualTime();

}  // namespace
