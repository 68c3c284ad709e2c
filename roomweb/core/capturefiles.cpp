/*
 * Decides where a page's screen capture is written and shapes the answers given back:
 * captureCacheFolder gives the default folder, capturePath picks the file to write, and the two
 * result builders report a refusal or the page's own path.
 */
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
                    QString& target) {
    if (savePath.isEmpty()) {
        // With no folder there is nowhere to put the default name, so both target and the returned
        // name are empty.
        target = folder.isEmpty() ? QString() : joinPath({folder, defaultName});
        return target;
    }
    // An empty folder allows nothing (allowedFilePath), so without an application-data
    // folder only the pages' own folders remain.
    target = allowedFilePath(savePath, pageFileFolders() << folder, PathUse::Change);
    return savePath;
}

QVariantMap refusedCapture(const QString& path) {
    return {{QStringLiteral("ret"), false}, {QStringLiteral("path"), path}};
}

QVariantMap capturedAs(QVariantMap saved, const QString& path) {
    saved[QStringLiteral("path")] = path;
    return saved;
}

}  // namespace lumo
