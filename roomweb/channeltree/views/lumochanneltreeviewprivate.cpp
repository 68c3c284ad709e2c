// The older tree view's collect of the native tree's rows and the native tree's geometry
// following the page's window. Row arithmetic is signed: a native tree shorter than its
// first row shown collects nothing rather than a wrapped count.
#include "roomweb/channeltree/views/lumochanneltreeviewprivate.h"

#include <QSizeF>
#include <algorithm>

#include "client/channelwindow.h"
#include "gexfw/framewindow.h"
#include "roomweb/channeltree/treewindowrows.h"
#include "roomweb/channeltree/views/lumochanneltreeview.h"
#include "roomweb/core/logrecord.h"

namespace {

// Period of the collect; init starts the timer with the view as receiver, so the ticks reach the
// view's timerEvent.
constexpr int kCollectMs = 100;
// Flag bits of a native folder row.
constexpr quint32 kNativeFolder = 0x11;

// Where the older view's channel rows come from: the native tree.
class NativeChannelRowSources final : public ChannelRowSources {
public:
    // Each answer falls back on a null pointer (empty name, no children, 0 users), and a negative
    // user count clamps to 0 before the unsigned cast. collect makes one per pass from the guarded
    // pointers, which read null once the native objects are gone.
    NativeChannelRowSources(const GexHPTreeWidget* tree, const GexHPTreeModel* model)
        : m_tree(tree), m_model(model) {}
    QString name(UID_T sid) const override {
        return m_model ? m_model->folderText(sid) : QString();
    }
    bool hasChildren(UID_T sid) const override { return m_model && m_model->hasChildren(sid); }
    uint32_t userCount(UID_T sid) const override {
        return m_tree ? uint32_t(std::max(0, m_tree->folderItemCount(sid, true))) : 0;
    }

private:
    const GexHPTreeWidget* m_tree;
    const GexHPTreeModel* m_model;
};

}  // namespace

LumoChannelTreeViewPrivate::LumoChannelTreeViewPrivate(LumoChannelViews* creator)
    : creator(creator) {}

LumoChannelTreeView* LumoChannelTreeViewPrivate::view() const {
    return static_cast<LumoChannelTreeView*>(q);
}

bool LumoChannelTreeViewPrivate::hugeChannel() const {
    return isHugeChannel(channelService<ILumoChannelInfomation>().get(), true);
}

void LumoChannelTreeViewPrivate::init() {
    comptr<ILumoChannelWindow> window = channelService<ILumoChannelWindow>();
    GexFrameWindow* frame = window ? window->getChannelFrameWindow() : nullptr;
    // Without the channel window, its frame or the tree named userListTree, nativeTree stays null:
    // every collect returns at once, yet the timer still starts.
    nativeTree =
        frame ? frame->findChild<GexHPTreeWidget*>(QStringLiteral("userListTree")) : nullptr;
    if (nativeTree) {
        QObject::connect(nativeTree.data(), &GexHPTreeWidget::sigSendGrapeRes, view(),
                         &LumoChannelTreeView::on_sigSendGrapeRes);
        nativeModel = nativeTree->model();
    }
    collect();
    timer.start(kCollectMs, view());
}

void LumoChannelTreeViewPrivate::collect() {
    if (!nativeTree)
        return;
    q->setTotal(uint(std::max(0, nativeTree->rowCount())));
    const qint64 first = std::max(0, nativeTree->firstVisibleRow());
    // The read window runs from kMargin rows above the first row shown to kMargin rows past the
    // page's window, cut at total and at kMostRows. First 120, count 30, total 1000: collectBegin
    // 70, end 200, n 130. First 100, total 40: collectBegin 50, end 40, and the negative 10 clamps
    // to n 0.
    collectBegin = uint32_t(first > kMargin ? first - kMargin : 0);
    const qint64 end = std::min<qint64>(total, qint64(count) + first + kMargin);
    const int n = int(std::clamp<qint64>(end - collectBegin, 0, kMostRows));
    begin = uint32_t(first);

    bool changed = false;
    // Pairs past the new window are dropped, which counts as a change.
    if (idAndInfos.size() > 2 * n) {
        idAndInfos.erase(idAndInfos.begin() + 2 * n, idAndInfos.end());
        changed = true;
    }
    for (int i = 0; i < n; ++i) {
        quint64 uid = 0;
        quint64 info = 0;
        // A row the native model does not give is (0, 0): the later rows keep their places.
        if (const GexHPTreeItem* item =
                nativeModel ? nativeModel->itemAtRow(int(collectBegin) + i) : nullptr) {
            uid = item->uid();
            const int level = item->testFlag(kNativeFolder) ? nativeModel->folderLevel(uid)
                                                            : nativeModel->itemLevel(uid);
            info = quint64(item->flag() & ~quint32(0x20)) | (quint64(uint32_t(level)) << 16);
        }
        // setRowPair comes before the or, so each pair is written even after a change has been
        // found.
        changed = treewindow::setRowPair(idAndInfos, 2 * i, uid, info) || changed;
    }
    // Ids are re-split only on a change: (0, 0) rows are skipped, any kNativeFolder bit in the
    // info word makes a channel, and both lists end sorted by id, not by row.
    if (changed) {
        userIds.clear();
        channelIds.clear();
        for (int j = 0; j + 1 < idAndInfos.size(); j += 2) {
            if (idAndInfos[j] == 0 && idAndInfos[j + 1] == 0)
                continue;
            if (idAndInfos[j + 1] & kNativeFolder)
                channelIds.append(idAndInfos[j]);
            else
                userIds.append(idAndInfos[j]);
        }
        std::sort(userIds.begin(), userIds.end());
        std::sort(channelIds.begin(), channelIds.end());
    }

    using UserRow = LumoChannelTreeNewViewUserInfo;
    UserRowSources& users = UserRowSources::forRun(userSources);
    const QVariantList userInfos = treewindow::refreshRows(
        userIds, userRecords[0], userRecords[1],
        [&](UID_T uid, UserRow& row, const UserRow* before) {
            return UserRow::fill(uid, row, before, users);
        },
        &LumoChannelTreeViewUserInfo::VariantConvertor::toVariantMap);
    // Index 0 is what userMaps, channelMaps and the next pass take as the rows last read; the swap
    // puts this pass's rows there.
    std::swap(userRecords[0], userRecords[1]);
    using ChannelRow = LumoChannelTreeNewViewChannelInfo;
    const NativeChannelRowSources sources(nativeTree, nativeModel);
    const QVariantList channelInfos = treewindow::refreshRows(
        channelIds, channelRecords[0], channelRecords[1],
        [&](UID_T sid, ChannelRow& row, const ChannelRow* before) {
            return ChannelRow::fill(sid, row, before, sources);
        },
        &LumoChannelTreeViewChannelInfo::VariantConvertor::toVariantMap);
    std::swap(channelRecords[0], channelRecords[1]);
    // Unchanged pairs go out as an empty list.
    emitView(changed ? idAndInfos : QList<quint64>(), userInfos, channelInfos);
}

void LumoChannelTreeViewPrivate::queryFullUpdate() {
    // Sends every pair and row map, changed or not; it is left unsent only when the pairs and both
    // maps are empty and the window is as last emitted.
    emitView(idAndInfos, userMaps(), channelMaps());
}

void LumoChannelTreeViewPrivate::emitView(const QList<quint64>& ids, const QVariantList& userInfos,
                                          const QVariantList& channelInfos) {
    // The first call always emits. collectBegin is not compared: collect derives it and begin from
    // the same first row.
    if (m_emitted && begin == m_lastBegin && count == m_lastCount && total == m_lastTotal &&
        ids.isEmpty() && userInfos.isEmpty() && channelInfos.isEmpty())
        return;
    m_emitted = true;
    m_lastBegin = begin;
    m_lastCount = count;
    m_lastTotal = total;
    emit view()->viewChanged(collectBegin, begin, count, total, ids, userInfos, channelInfos);
}

// The maps of the rows last read; rows the client did not give are left out, as they are
// from the changes.
QVariantList LumoChannelTreeViewPrivate::userMaps() const {
    QVariantList maps;
    for (const auto& row : userRecords[0])
        if (row.bag)
            maps.append(LumoChannelTreeViewUserInfo::VariantConvertor::toVariantMap(row));
    return maps;
}

QVariantList LumoChannelTreeViewPrivate::channelMaps() const {
    QVariantList maps;
    for (const auto& row : channelRecords[0])
        if (row.bag)
            maps.append(LumoChannelTreeViewChannelInfo::VariantConvertor::toVariantMap(row));
    return maps;
}

QVariantMap LumoChannelTreeViewPrivate::viewInfo() const {
    QVariantList ids;
    for (quint64 value : idAndInfos)
        ids.append(QVariant::fromValue<qulonglong>(value));
    return {{QStringLiteral("collectBegin"), uint(collectBegin)},
            {QStringLiteral("begin"), uint(begin)},
            {QStringLiteral("count"), uint(count)},
            {QStringLiteral("total"), uint(total)},
            {QStringLiteral("idAndInfos"), ids},
            {QStringLiteral("userInfos"), userMaps()},
            {QStringLiteral("channelInfos"), channelMaps()}};
}

// ---- The native tree's geometry ----

void LumoChannelTreeViewPrivate::onRangeChanged(uint32_t, uint32_t oldCount) {
    if (!nativeTree)
        return;
    // The tree is sized to count rows and scrolled to begin: height 24, count 30 and begin 100
    // give 720 high with the slider at 2400. Nothing is collected here; the next tick reads the
    // moved window.
    const int height = nativeTree->itemHeight();
    if (count != oldCount)
        nativeTree->resize(QSizeF(nativeTree->width(), qreal(count) * height));
    nativeTree->scrollBar()->setSliderPosition(double(begin) * height);
    nativeTree->refresh(8, 0);
}

void LumoChannelTreeViewPrivate::onViewInfoChanged(int scrollRow, uint32_t oldCount) {
    changeViewInfo(scrollRow, oldCount);
}

void LumoChannelTreeViewPrivate::changeViewInfo(int scrollRow, uint32_t oldCount) {
    LUMO_LOG("ChannelTree", 1) << scrollRow;
    if (!nativeTree)
        return;
    // The first row is read before the height change and set back after it, so a new count keeps
    // the same first row.
    const int first = nativeTree->firstVisibleRow();
    const int height = nativeTree->itemHeight();
    if (count != oldCount) {
        nativeTree->setHeight(int(std::min<qint64>(qint64(count) * height, INT32_MAX)));
        nativeTree->scrollBar()->setSliderPosition(double(height) * first);
    }
    // scrollRow is relative to begin and stops at the top: begin 5 with scrollRow -8 gives row -3
    // and slider 0; begin 100 with scrollRow 3 at height 24 gives 2472.
    if (scrollRow != 0) {
        const qint64 row = qint64(begin) + scrollRow;
        nativeTree->scrollBar()->setSliderPosition(row <= 0 ? 0.0 : double(row) * height);
        nativeTree->refresh(3, 101);
    }
    // Collects at once rather than on the next tick; collect takes begin from the tree's first
    // visible row, not from scrollRow.
    collect();
}
