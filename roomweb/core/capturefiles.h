// Where the pages' silent screen captures are written: a page's own path only inside the
// folders where pages may have files or under the capture folder, else a name of the
// caller's in the capture folder. Nothing is kept; GUI thread.
#pragma once

#include <QString>
#include <QVariantMap>

namespace lumo {

// The client's cache below the application-data folder, "<appData>/kyzel/lumo/cache",
// where captures go by default; empty without an application-data folder.
QString captureCacheFolder(const QString& appData);

// The file a capture goes to as the page named it, and in `target` the file to write:
// empty when the capture may not be written. An empty `savePath` gives `defaultName` in
// `folder` (both empty when `folder` is). Any other path is given back as it is, and
// `target` is its checked form when it passes the allowed-folder test of the pages'
// folders (pagefolders.h) or lies under `folder`: the write goes where the check looked.
QString capturePath(const QString& savePath, const QString& folder, const QString& defaultName,
                    QString& target);
// The result of a capture that may not be written: {"ret": false, "path": path}.
QVariantMap refusedCapture(const QString& path);
// The result of a written capture as the page sees it: `saved` with "path" the page's own.
QVariantMap capturedAs(QVariantMap saved, const QString& path);

}  // namespace lumo
