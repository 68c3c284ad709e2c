/*
 * Reads the name of a module's folder as a version number and prints that number as text.
 */
#include "roomweb/core/componentversion.h"

#include "roomweb/core/lumoutils.h"

namespace {
constexpr quint32 kPlainVersions = 2100000000u;
}

QString moduleFolderName(HMODULE module) {
    const QString folder = QString::fromStdWString(lumoutils::GetModuleDir(module));
    int cut = folder.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        cut = folder.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QStringLiteral("0") : folder.mid(cut + 1);
}

quint32 moduleFolderNumber(HMODULE module) {
    return moduleFolderName(module).toUInt();
}

QString quarnVersionText(quint32 n) {
    if (n >= kPlainVersions)
        return QString::number(n);
    return QStringLiteral("%1.%2.%3.0").arg(n >> 16).arg((n >> 8) & 0xFF).arg(n & 0xFF);
}
