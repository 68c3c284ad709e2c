#include "roomweb/channel/recordname.h"

#include <algorithm>

#include "roomweb/core/realpath.h"

namespace lumo {

bool isPlainRecordName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String("..")) &&
           isNameablePath(name);
}

QString recordPathWithName(const QString& recordedPath, const QString& name) {
    const int cut = std::max(recordedPath.lastIndexOf(QLatin1Char('/')),
                             recordedPath.lastIndexOf(QLatin1Char('\\')));
    // The folder with its separator, so that a file at a root keeps its root ("/", "C:\\").
    const QString folder = cut < 0 ? QStringLiteral(".") : recordedPath.left(cut + 1);
    const QString path = cut < 0 ? name : recordedPath.left(cut) + QLatin1Char('/') + name;
    return pathInFolders(path, {folder}, PathUse::Change).isEmpty() ? QString() : path;
}

}  // namespace lumo
