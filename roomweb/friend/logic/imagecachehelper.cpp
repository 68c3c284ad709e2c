/*
 * Builds the paths of cached web pictures and writes downloaded bytes into them. cacheFilePath
 * joins the folder from cacheDir with hashName of the address plus the checked extension from
 * fileExtension, and saveCacheFile fills whatever file the caller names. No state is kept between
 * calls.
 */
#include "roomweb/friend/logic/imagecachehelper.h"

#include <QFile>
#include <algorithm>

#include "roomweb/core/cachefiles.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/friend/constant/friendlog.h"

namespace logic::ImageCacheHelper {

namespace {

constexpr int kMaxExtension = 8;

bool isAsciiLetterOrDigit(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

}  // namespace

QString fileExtension(const QString& url) {
    QString segment = url;
    // Backslashes become slashes so that a Windows-style path also gives up its last segment.
    segment.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without any slash lastIndexOf gives -1, so mid(0) keeps the whole text as the segment.
    segment = segment.mid(segment.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    QString extension = segment.mid(dot);
    // The query is cut after the dot is found: "b.png?x=1" gives ".png?x=1", then ".png".
    const int query = extension.indexOf(QLatin1Char('?'));
    if (query >= 0)
        extension.truncate(query);
    // The count leaves out the dot: ".png" has 3 letters, and a lone "." has 0 and is refused.
    const int letters = extension.size() - 1;
    if (letters < 1 || letters > kMaxExtension ||
        !std::all_of(extension.cbegin() + 1, extension.cend(), isAsciiLetterOrDigit))
        return QString();
    return extension;
}

QString cacheDir(bool headPhoto) {
    return lumo::cacheFolder(headPhoto ? QStringLiteral("imheadphoto")
                                       : QStringLiteral("razaruzizid"));
}

QString hashName(const QString& url) {
    return lumo::urlHashName(url);
}

QString cacheFilePath(const QString& url, bool headPhoto) {
    if (url.isEmpty())
        return QString();
    return lumo::joinPath({cacheDir(headPhoto), hashName(url) + fileExtension(url)});
}

QString saveCacheFile(const QByteArray& data, const QString& url, const QString& localFile) {
    if (url.isEmpty() || localFile.isEmpty())
        return QString();
    QFile file(localFile);
    // Truncate keeps a shorter new body from leaving the tail of an older file behind it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        LUMO_LOG(mf::kFriendErrorTag, 1) << "saveCacheFile fail!code=" << int(file.error());
        return QString();
    }
    file.write(data);
    file.close();
    return localFile;
}

}  // namespace logic::ImageCacheHelper
