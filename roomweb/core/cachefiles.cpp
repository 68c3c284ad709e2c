/*
 * Builds and creates files under the client's cache path: cacheFolder makes a named folder, and
 * avatarFile puts an address's hash name inside the imheadphoto folder.
 */
#include "roomweb/core/cachefiles.h"

#include <QDir>

#include "kzutility/appdatapath.h"
#include "kzutility/text.h"
#include "roomweb/core/lumoutils.h"

namespace lumo {

QString cacheFolder(const QString& name) {
    const QString folder = joinPath({QString::fromStdWString(AppDataPath::GetCachePath()), name});
    QDir().mkpath(folder);
    return folder;
}

QString urlHashName(const QString& url) {
    // Characters outside Latin-1 each become one byte before hashing, so addresses that differ
    // only there share a name.
    return QString::fromStdString(kzutility::text::getHashString(url.toLatin1().toStdString()));
}

QString avatarFile(const QString& url) {
    return joinPath({cacheFolder(QStringLiteral("imheadphoto")), urlHashName(url)});
}

}  // namespace lumo
