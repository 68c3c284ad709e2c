// The new tree view's window runs: the rows in and around the page's window as ids and
// info words, compared pairwise with the last ones sent, and the display data of the
// users and sub-channels that changed. fetchItems sends channel maps with viewChanged;
// updateTreeView publishes them on the channel-info object for viewChanged2.
//
// Arithmetic on rows is signed: a window past the end of the rows, or a tree shorter than
// the window, gives empty ranges rather than wrapped ones.
#include <algorithm>
#include <climits>
#include <vector>

#include "roomweb/channeltree/lumochanneltreenewview.h"
#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"
#include "roomweb/channeltree/treewindowrows.h"
#include "roomweb/core/boundary.h"

namespace {

// Over-scans above this are ignored.
constexpr uint kMostOverScan = 10000;
// Rows of display data around the window: fetchItems, updateTreeView.
constexpr qint64 kFetchInner = 50;
constexpr qint64 kUpdateInner = 5;
// Channel maps (or published channels) sent at most per run.
constexpr int kMostChannels = 200;

// The info word of a row: the item's flags without the sort-key bit, its depth above.
quint64 infoWord(const LumoChannelTreeModel& model, const LumoChannelTreeItem* item) {
    return quint64(item->flags() & ~uint32_t(LumoChannelTreeItem::SortKeyChangedFlag)) |
           (quint64(uint32_t(model.depthOf(item))) << 16);
}

uint toUint(qint64 value) {
    return uint(std::clamp<qint64>(value, 0, UINT_MAX));
}

}  // namespace

QByteArray LumoChannelTreeNewView::idAndInfos(const QList<quint64>& rows, int digits) {
    if (rows.isEmpty())
        return QByteArrayLiteral("0");
    static const char kHex[] = "0123456789abcdef";
    // Written in place: a value takes at most 16 digits, or `digits` when that is more.
    QByteArray out(rows.size() * std::max(16, digits), Qt::Uninitialized);
    char* at = out.data();
    char buffer[16];
    for (quint64 value : rows) {
        int n = 0;
        do {
            buffer[n++] = kHex[value & 0xF];
            value >>= 4;
        } while (value != 0);
        for (int pad = n; pad < digits; ++pad)
            *at++ = '0';
        while (n > 0)
            *at++ = buffer[--n];
    }
    out.truncate(int(at - out.data()));
    return out;
}

QList<quint64> LumoChannelTreeNewView::_collectRows(const Window& window, bool sortChannels) {
    const LumoChannelTreeModel& model = d->model();
    const qint64 count = std::max<qint64>(0, window.end - window.begin);
    QList<quint64> rows = m_lastRows;
    if (rows.size() > 2 * count)
        rows.erase(rows.begin() + int(2 * count), rows.end());
    QSet<UID_T> inRange;
    for (qint64 row = window.begin; row < window.end; ++row) {
        const LumoChannelTreeItem* item = model.itemAtRow(int(row));
        if (!item)
            continue;
        const bool channel = item->hasFlag(LumoChannelTreeItem::FolderFlag);
        const quint64 id = item->id();
        const quint64 info = infoWord(model, item);
        if (channel)
            inRange.insert(id);
        if (treewindow::setRowPair(rows, int(2 * (row - window.begin)), id, info) && channel)
            m_dirtyChannels.insert(id);
    }
    m_windowUsers.clear();
    m_windowChannels.clear();
    for (qint64 row = std::max(window.innerBegin, window.begin); row < window.innerEnd; ++row) {
        const int j = int(2 * (row - window.begin));
        if (j + 1 >= rows.size())
            break;
        if (rows[j + 1] & LumoChannelTreeItem::FolderFlag) {
            m_windowChannels.append(rows[j]);
            m_dirtyChannels.remove(rows[j]);
        } else {
            m_windowUsers.append(rows[j]);
        }
    }
    std::sort(m_windowUsers.begin(), m_windowUsers.end());
    if (sortChannels)
        std::sort(m_windowChannels.begin(), m_windowChannels.end());
    m_dirtyChannels.intersect(inRange);
    return rows;
}

QList<quint64> LumoChannelTreeNewView::_rowsToSend(QList<quint64> rows, bool moved) {
    if (!moved && rows == m_lastRows)
        return {};
    m_lastRows = rows;
    return rows;
}

// A user row goes to the page only when it changes, and is kept only to compare the next
// run's with: of an unchanged row, what is not compared is not read again.
QVariantList LumoChannelTreeNewView::_userInfos() {
    using Row = LumoChannelTreeNewViewUserInfo;
    UserRowSources& sources = UserRowSources::forRun(m_userSources);
    const auto fill = [&](UID_T uid, Row& row, const Row* before) {
        return Row::refresh(uid, row, before, sources);
    };
    QVariantList maps = treewindow::refreshRows(m_windowUsers, m_userRecords[0], m_userRecords[1],
                                                fill, &Row::VariantConvertor::toVariantMap);
    std::swap(m_userRecords[0], m_userRecords[1]);
    return maps;
}

// The inner window's channels, then (when asked) dirty channels up to the run's limit; the
// rows of both become the previous rows, in ascending sid order, so that an unchanged
// channel is not sent again.
QVariantList LumoChannelTreeNewView::_channelInfos(bool withDirty) {
    using Row = LumoChannelTreeNewViewChannelInfo;
    const ModelChannelRowSources sources(d->model());
    const auto fill = [&](UID_T sid, Row& row, const Row* before) {
        return Row::fill(sid, row, before, sources);
    };
    std::vector<Row>& previous = m_channelRecords[0];
    std::vector<Row>& current = m_channelRecords[1];
    QVariantList maps = treewindow::refreshRows(m_windowChannels, previous, current, fill,
                                                &Row::VariantConvertor::toVariantMap);
    if (withDirty) {
        QList<UID_T> dirty = m_dirtyChannels.values();
        std::sort(dirty.begin(), dirty.end());
        for (UID_T sid : dirty) {
            if (maps.size() >= kMostChannels)
                break;
            m_dirtyChannels.remove(sid);
            size_t cursor = 0;
            current.emplace_back();
            if (fill(sid, current.back(), treewindow::previousRow(previous, cursor, sid)))
                maps.append(Row::VariantConvertor::toVariantMap(current.back()));
        }
        std::sort(current.begin(), current.end(),
                  [](const Row& a, const Row& b) { return a.sid < b.sid; });
    }
    std::swap(previous, current);
    return maps;
}

void LumoChannelTreeNewView::fetchItems(uint overScanCount) {
    lumo::guarded("LumoChannelTreeNewView::fetchItems", [&] {
        if (overScanCount > kMostOverScan)
            return;
        const qint64 a = overScanCount;
        const bool moved = d->begin() != m_lastBegin || d->topIndex() != m_lastTopIndex;
        const qint64 top = d->topIndex();
        const qint64 shown = d->viewCount();
        const qint64 total = d->total();
        Window window;
        window.innerBegin = std::max<qint64>(0, top - kFetchInner);
        window.begin = std::max<qint64>(0, top - a);
        window.innerEnd = std::min(total, top + shown + kFetchInner);
        window.end = std::min(total, top + shown + a);
        QList<quint64> rows = _collectRows(window, true);
        const QVariantList userInfos = _userInfos();
        // Dirty channels go on the first run after the caches were cleared and on every
        // fourth after it.
        const QVariantList channelInfos = _channelInfos(m_fetchCount++ % 4 == 0);
        rows = _rowsToSend(rows, moved);
        if (rows.isEmpty() && userInfos.isEmpty() && channelInfos.isEmpty())
            return;
        emit viewChanged(toUint(d->topIndex()), toUint(d->begin()), toUint(d->total()),
                         idAndInfos(rows, 8), userInfos, channelInfos);
        m_lastBegin = d->begin();
        m_lastTopIndex = d->topIndex();
    });
}

// The over-scan is balanced: rows that do not exist above the window are taken below it,
// and the other way round.
void LumoChannelTreeNewView::updateTreeView(uint overScanCount) {
    lumo::guarded("LumoChannelTreeNewView::updateTreeView", [&] {
        if (overScanCount > kMostOverScan)
            return;
        const qint64 a = overScanCount;
        const bool moved = d->begin() != m_lastBegin || d->topIndex() != m_lastTopIndex;
        const qint64 top = d->topIndex();
        const qint64 shown = d->viewCount();
        const qint64 total = d->total();
        Window window;
        window.innerBegin = std::max<qint64>(0, top - kUpdateInner);
        window.innerEnd = std::min(total, top + shown + kUpdateInner);
        window.begin = std::max<qint64>(0, top - a);
        window.end = std::min(total, top + shown + a);
        const qint64 above = top - window.begin;
        const qint64 below = window.end - shown - top;
        if (!((above == a && below == a) || (window.begin == 0 && window.end == shown))) {
            if (above < a)
                window.end = std::min(total, top + shown + 2 * a - above);
            else if (below < a)
                window.begin = std::max<qint64>(0, top - (2 * a - below));
        }
        if (window.innerEnd < window.innerBegin || window.end < window.begin ||
            window.innerBegin < window.begin || window.innerEnd < window.begin)
            return;
        QList<quint64> rows = _collectRows(window, false);
        const QVariantList userInfos = _userInfos();
        const QList<qreal> ssids = _publishChannels();
        rows = _rowsToSend(rows, moved);
        if (rows.isEmpty() && userInfos.isEmpty() && ssids.isEmpty())
            return;
        emit viewChanged2(toUint(d->topIndex()), toUint(d->begin()), toUint(d->total()),
                          idAndInfos(rows, 16), userInfos, ssids);
        m_lastBegin = d->begin();
        m_lastTopIndex = d->topIndex();
    });
}

// Each channel's map goes on the channel-info object as "sid_<sid>" when it differs from
// the one there; the window's channels all, then dirty ones while fewer than 200 went.
// Sub-channels gone from the model lose theirs.
QList<qreal> LumoChannelTreeNewView::_publishChannels() {
    using Row = LumoChannelTreeNewViewChannelInfo;
    const LumoChannelTreeModel& model = d->model();
    const auto propertyName = [](UID_T sid) {
        return QByteArrayLiteral("sid_") + QByteArray::number(sid);
    };
    for (auto it = m_publishedChannels.begin(); it != m_publishedChannels.end();) {
        if (model.folderItem(*it)) {
            ++it;
            continue;
        }
        m_channelInfoObject->setProperty(propertyName(*it).constData(), QVariant());
        it = m_publishedChannels.erase(it);
    }
    const ModelChannelRowSources sources(model);
    QList<qreal> ssids;
    const auto publish = [&](UID_T sid) {
        Row row;
        if (!Row::fill(sid, row, nullptr, sources))
            return;
        const QVariantMap map = Row::VariantConvertor::toVariantMap(row);
        const QByteArray name = propertyName(sid);
        const QVariant published = m_channelInfoObject->property(name.constData());
        if (published.isValid() && published.toMap() == map)
            return;
        m_channelInfoObject->setProperty(name.constData(), map);
        m_publishedChannels.insert(sid);
        ssids.append(qreal(sid));
    };
    for (UID_T sid : m_windowChannels)
        publish(sid);
    if (ssids.size() >= kMostChannels)
        return ssids;
    QList<UID_T> dirty = m_dirtyChannels.values();
    std::sort(dirty.begin(), dirty.end());
    for (UID_T sid : dirty) {
        if (ssids.size() >= kMostChannels)
            break;
        m_dirtyChannels.remove(sid);
        publish(sid);
    }
    return ssids;
}
