/*
 * Joins the rows into one text, a newline-ended line per row: indent, hexadecimal flags, id and
 * text.
 */
#include "tests/support/treerows.h"

namespace treerows {

QString text(const QVector<Row>& rows) {
    QString out;
    for (const Row& row : rows) {
        // Negative depth is clamped, giving no indent.
        out += QString(2 * qMax(row.depth, 0), QLatin1Char(' '));
        out += QString::number(row.flags, 16);
        out += QLatin1Char(' ');
        out += QString::number(row.id);
        out += QLatin1Char(' ');
        out += row.text;
        out += QLatin1Char('\n');
    }
    return out;
}

}  // namespace treerows
