// What both tree views do with the rows of their window: the list of row pairs (an id and
// an info word per row) kept in step with the rows, and the display rows of the window's
// users and sub-channels refreshed against the rows sent before, so that only changed
// rows travel. GUI thread only.
#pragma once

#include <QList>
#include <QVariantList>
#include <cstddef>
#include <vector>

#include "client/uid.h"
#include "roomweb/channeltree/lumochanneltreechannelinfo.h"
#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"

namespace treewindow {

// Sets the pair at `j` (the row's index times 2) to (id, info); pairs missing before it
// are padded with (0, 0), so that later rows keep their places. True when it changed.
inline bool setRowPair(QList<quint64>& rows, int j, quint64 id, quint64 info) {
    if (j + 1 < rows.size() && rows[j] == id && rows[j + 1] == info)
        return false;
    while (rows.size() < j + 2)
        rows.append(0);
    rows[j] = id;
    rows[j + 1] = info;
    return true;
}

inline UID_T rowId(const LumoChannelTreeViewUserInfo& row) {
    return row.uid;
}
inline UID_T rowId(const LumoChannelTreeNewViewChannelInfo& row) {
    return row.sid;
}

// The row of `previous` (ascending ids) for `id`: the first whose id is not below it,
// found by a scan that only moves `cursor` forward.
template <typename Row>
const Row* previousRow(const std::vector<Row>& previous, size_t& cursor, UID_T id) {
    while (cursor < previous.size() && rowId(previous[cursor]) < id)
        ++cursor;
    return cursor < previous.size() ? &previous[cursor] : nullptr;
}

// Fills `current` with the rows of `ids` (ascending), each through
// fill(id, row, previous row or null), and answers map(row) of the rows that changed, in
// order. The caller then keeps `current` as the previous rows.
template <typename Row, typename Fill, typename Map>
QVariantList refreshRows(const QList<UID_T>& ids, const std::vector<Row>& previous,
                         std::vector<Row>& current, Fill&& fill, Map&& map) {
    current.resize(size_t(ids.size()));
    QVariantList maps;
    size_t cursor = 0;
    for (int i = 0; i < ids.size(); ++i) {
        Row& row = current[size_t(i)];
        if (fill(ids[i], row, previousRow(previous, cursor, ids[i])))
            maps.append(map(row));
    }
    return maps;
}

}  // namespace treewindow
