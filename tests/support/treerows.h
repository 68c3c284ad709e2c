// The short text form of channel tree rows, for tests and the demonstration: one line
// per row, indented two spaces per level of depth, with the row's flags (hexadecimal),
// id and text:
//
//     3 88001 Lobby
//       0 50001 Morning Lark
//       1 88003 Games
//
// Kept apart from the test main so that programs other than tests can link it.
#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

namespace treerows {

struct Row {
    int depth = 0;
    uint32_t flags = 0;
    uint64_t id = 0;
    QString text;
};

QString text(const QVector<Row>& rows);

}  // namespace treerows
