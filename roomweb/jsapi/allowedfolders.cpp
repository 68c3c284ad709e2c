/*
 * Decides whether a path may be used by comparing the absolute folder that holds it against the
 * Utility's three allowed folders.
 */
#include "roomweb/jsapi/allowedfolders.h"

#include <QDir>
#include <QFileInfo>

#include "roomweb/jsapi/lumoutilityapi.h"

namespace utility_detail {

bool isPathAllowed(const QString& path, const QStringList& folders) {
    if (path.isEmpty())
        return false;
    // Only the folder that holds the path is compared, so a file directly in an allowed folder
    // matches by equality: "/d/temp/x.txt" gives "/d/temp".
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    for (const QString& allowed : folders) {
        if (allowed.isEmpty())
            continue;
        const QString clean = QDir::cleanPath(allowed);
        if (folder == clean)
            return true;
        // The added separator keeps "/d/tempX" from matching "/d/temp".
        const QString prefix = clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
        if (folder.startsWith(prefix))
            return true;
    }
    return false;
}

QStringList allowedFolders(LumoUtilityApi& utility) {
    QStringList folders;
    for (const char* name : {"appdata", "temp", "systemp"}) {
        QString folder = utility.getAppPath(QString::fromLatin1(name));
        if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
            folder.chop(1);
        folders.append(folder);
    }
    return folders;
}

}  // namespace utility_detail
