/*
 * Resolves the client's named folders through the shell, the client's own path library and Qt. It
 * builds the lists of folders that pages may touch and passes path checks on to realpath. Nothing
 * is cached: each call asks the system again.
 */
#include "roomweb/core/pagefolders.h"

#include <shlobj.h>
#include <windows.h>

#include <QDir>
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

}  // namespace

// "appdata" is only made when the roaming folder is known: appending to an empty one
// would name a folder at the root of the drive.
QString clientFolder(const QString& name) {
    if (name == QLatin1String("appdata")) {
        const QString roaming = lumo::shellFolder(CSIDL_APPDATA);
        if (roaming.isEmpty())
            return QString();
        // The parts join with '/', for example "<roaming>/kyzel/<client name>". The native form
        // then turns these into backslashes.
        const QString folder = joinPath({roaming, QStringLiteral("kyzel"),
                                         QString::fromStdWString(AppDataPath::applicationName())});
        // The trailing separator added here is the one that withoutTrailingSeparator removes for
        // the folder lists.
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
    return absoluteCleanPath(path);
}

QString allowedFilePath(const QString& path, const QStringList& roots, PathUse use) {
    return pathInFolders(path, roots, use);
}

QString allowedFolderPath(const QString& folder, const QStringList& roots) {
    return folderInFolders(folder, roots);
}

}  // namespace lumo
