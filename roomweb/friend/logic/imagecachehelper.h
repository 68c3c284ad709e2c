// The friend module's cache of web pictures: one folder for head photos ("imheadphoto",
// shared with the channel's avatar) and one of its own ("razaruzizid") in the client's
// cache, each file named by the hash of its address with the address's extension. Nothing
// is kept; GUI thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace logic::ImageCacheHelper {

// The extension of the address's last segment, the dot included and any query cut off:
// ".png" for ".../b.png?x=1". Only one to eight ASCII letters or digits make an
// extension (what else may follow a dot has no place in a file name); otherwise, and
// without a dot, none.
QString fileExtension(const QString& url);
// The cache folder, made when missing.
QString cacheDir(bool headPhoto);
// The hash text of the address's Latin-1 bytes.
QString hashName(const QString& url);
// The cache file of the address; empty for an empty address.
QString cacheFilePath(const QString& url, bool headPhoto);
// Writes `data` into `localFile` (replacing what it held) and gives the file back; empty
// when either text is empty or the file cannot be written (logged).
QString saveCacheFile(const QByteArray& data, const QString& url, const QString& localFile);

}  // namespace logic::ImageCacheHelper
