#include "roomweb/core/realpath.h"

#include <QDir>
#include <QFileInfo>

#include "roomweb/core/logrecord.h"

namespace lumo {

namespace {

const char* const kTag = "path";

// The index of the first character that no file's path may hold; -1 when there is none.
int firstUnnameable(const QString& path) {
    static const QString kReserved = QStringLiteral("\"*<>?|");
    for (int i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.unicode() < 0x20 || kReserved.contains(c))
            return i;
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return i;
    }
    return -1;
}

bool isLink(const QFileInfo& info) {
    return info.isSymLink() || info.isJunction();
}

// A root ("/", "C:/") keeps its separator in canonical form; other folders do not.
bool isBelow(const QString& real, const QString& folder) {
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return real.size() > prefix.size() && real.startsWith(prefix);
}

// Whether one of `folders`, in its real location, holds the real location `real`: below
// it, or at it when `itself` counts.
bool heldBy(const QString& real, const QStringList& folders, bool itself) {
    if (real.isEmpty())
        return false;
    for (const QString& folder : folders) {
        const QString realFolder = realPath(folder);
        if (realFolder.isEmpty())
            continue;
        if ((itself && real == realFolder) || isBelow(real, realFolder))
            return true;
    }
    return false;
}

bool nameable(const QString& path) {
    const int at = firstUnnameable(path);
    if (at < 0)
        return true;
    LUMO_LOG(kTag, 1)
        << "refused, a character that no file's path may hold (U+"
        << QString::number(path.at(at).unicode(), 16).rightJustified(4, QLatin1Char('0'))
        << ") after: " << path.left(at);
    return false;
}

}  // namespace

bool isNameablePath(const QString& path) {
    return firstUnnameable(path) < 0;
}

QString absoluteCleanPath(const QString& path) {
    if (path.isEmpty())
        return QString();
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Qt takes a path that starts with ':' for one of its embedded resources.
    if (slashed.startsWith(QLatin1Char(':')))
        slashed.prepend(QLatin1String("./"));
    return QDir::cleanPath(QDir::current().absoluteFilePath(slashed));
}

QString realPath(const QString& path) {
    if (!isNameablePath(path))
        return QString();
    const QString clean = absoluteCleanPath(path);
    if (clean.isEmpty())
        return QString();
    QString existing = clean;
    QStringList missing;
    // A link that leads nowhere does not exist but stops the walk: its canonical form is
    // empty, and so is the answer.
    for (QFileInfo info(existing); !info.exists() && !isLink(info); info.setFile(existing)) {
        const QString parent = info.path();
        if (parent == existing)
            return clean;
        missing.prepend(info.fileName());
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    return missing.isEmpty()
               ? canonical
               : QDir::cleanPath(canonical + QLatin1Char('/') + missing.join(QLatin1Char('/')));
}

QString pathInFolders(const QString& path, const QStringList& folders, PathUse use) {
    if (path.isEmpty() || !nameable(path))
        return QString();
    const QString clean = absoluteCleanPath(path);
    if (use == PathUse::Change && isLink(QFileInfo(clean)))
        return QString();
    return heldBy(realPath(clean), folders, false) ? clean : QString();
}

QString folderInFolders(const QString& folder, const QStringList& folders) {
    if (folder.isEmpty() || !nameable(folder))
        return QString();
    const QString clean = absoluteCleanPath(folder);
    return heldBy(realPath(clean), folders, true) ? clean : QString();
}

}  // namespace lumo
