#include "roomweb/core/capturefiles.h"

#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pagefolders.h"

namespace lumo {

QString captureCacheFolder(const QString& appData) {
    if (appData.isEmpty())
        return QString();
    return joinPath(
        {appData, QStringLiteral("kyzel"), QStringLiteral("lumo"), QStringLiteral("cache")});
}

QString capturePath(const QString& savePath, const QString& folder, const QString& defaultName,
                    bool& usable) {
    if (savePath.isEmpty()) {
        usable = !folder.isEmpty();
        return usable ? joinPath({folder, defaultName}) : QString();
    }
    // An empty folder allows nothing (allowedFilePath), so without an application-data
    // folder only the pages' own folders remain.
    usable = !allowedFilePath(savePath, pageFileFolders() << folder).isEmpty();
    return savePath;
}

QVariantMap refusedCapture(const QString& path) {
    return {{QStringLiteral("ret"), false}, {QStringLiteral("path"), path}};
}

}  // namespace lumo
