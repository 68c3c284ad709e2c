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

// The file a capture goes to, and in `usable` whether it may be written there. An empty
// `savePath` gives `defaultName` in `folder`, usable unless `folder` is empty (then the
// path is empty too). Any other path is given back as it is, usable when it passes the
// allowed-folder test of the pages' folders (pagefolders.h) or lies under `folder`.
QString capturePath(const QString& savePath, const QString& folder, const QString& defaultName,
                    bool& usable);
// The result of a capture that may not be written: {"ret": false, "path": path}.
QVariantMap refusedCapture(const QString& path);

}  // namespace lumo
