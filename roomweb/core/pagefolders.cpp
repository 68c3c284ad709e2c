#include "roomweb/core/pagefolders.h"

#include <shlobj.h>
#include <windows.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "kzutility/appdatapath.h"
#include "roomweb/core/lumoutils.h"

namespace lumo {

namespace {

QString withoutTrailingSeparator(QString folder) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

// The cleaned path with every link that exists on it followed: the longest part that
// exists is made canonical and the rest appended. Empty for an empty path and when a
// link on the way leads nowhere.
QString resolvedPath(const QString& path) {
    const QString clean = cleanPagePath(path);
    if (clean.isEmpty())
        return QString();
    QString existing = clean;
    QStringList missing;
    for (QFileInfo info(existing); !info.exists() && !info.isSymLink(); info.setFile(existing)) {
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

bool isWithinRoots(const QString& resolvedFolder, const QStringList& roots) {
    if (resolvedFolder.isEmpty())
        return false;
    for (const QString& root : roots) {
        const QString resolvedRoot = resolvedPath(root);
        if (resolvedRoot.isEmpty())
            continue;
        if (resolvedFolder == resolvedRoot ||
            resolvedFolder.startsWith(resolvedRoot + QLatin1Char('/')))
            return true;
    }
    return false;
}

}  // namespace

// "appdata" is only made when the roaming folder is known: appending to an empty one
// would name a folder at the root of the drive.
QString clientFolder(const QString& name) {
    if (name == QLatin1String("appdata")) {
        const QString roaming = lumo::shellFolder(CSIDL_APPDATA);
        if (roaming.isEmpty())
            return QString();
        const QString folder = joinPath({roaming, QStringLiteral("kyzel"),
                                         QString::fromStdWString(AppDataPath::applicationName())});
        return QDir::toNativeSeparators(folder + QLatin1Char('/'));
    }
    if (name == QLatin1String("log"))
        return QString::fromStdWString(AppDataPath::GetLogPath());
    if (name == QLatin1String("temp"))
        return QString::fromStdWString(AppDataPath::GetTempPathW());
    if (name == QLatin1String("systemp"))
        return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (name == QLatin1String("cache"))
        return QString::fromStdWString(AppDataPath::GetCachePath());
    return QString();
}

QStringList pageFileFolders() {
    QStringList folders;
    for (const char* name : {"appdata", "temp", "systemp"})
        folders << withoutTrailingSeparator(clientFolder(QLatin1String(name)));
    return folders;
}

QStringList clientFolders() {
    QStringList folders;
    for (const char* name : {"appdata", "log", "temp", "systemp", "cache"})
        folders << withoutTrailingSeparator(clientFolder(QLatin1String(name)));
    return folders;
}

QString cleanPagePath(const QString& path) {
    if (path.isEmpty())
        return QString();
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Qt takes a path that starts with ':' for one of its embedded resources; a page
    // means a file.
    if (slashed.startsWith(QLatin1Char(':')))
        slashed.prepend(QLatin1String("./"));
    return QDir::cleanPath(QDir::current().absoluteFilePath(slashed));
}

QString allowedFilePath(const QString& path, const QStringList& roots) {
    const QString resolved = resolvedPath(path);
    if (resolved.isEmpty() || !isWithinRoots(QFileInfo(resolved).path(), roots))
        return QString();
    return cleanPagePath(path);
}

QString allowedFolderPath(const QString& folder, const QStringList& roots) {
    return isWithinRoots(resolvedPath(folder), roots) ? cleanPagePath(folder) : QString();
}

}  // namespace lumo
