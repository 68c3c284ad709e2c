// The client's folders as pages name them, and the test that keeps a page's file access
// inside some of them. Page paths may use '\' or '/' as separators, as on Windows; the
// comparison is exact in case. GUI thread or any other: nothing here holds state.
#pragma once

#include <QString>
#include <QStringList>

#include "roomweb/core/realpath.h"

namespace lumo {

// One of the client's folders by its exact name: "appdata" (the user's roaming
// application-data folder, then "kyzel" and the client's name, with a trailing
// separator; empty when the system names no roaming folder), "log", "temp" (the
// client's temporary folder), "systemp" (the system's), "cache"; empty for any other.
QString clientFolder(const QString& name);

// The folders where pages may read, write and delete files: "appdata", "temp" and
// "systemp", each without one trailing separator.
QStringList pageFileFolders();
// Every folder of clientFolder, each without one trailing separator.
QStringList clientFolders();

// The absolute form of a page's path, '\' taken as a separator and "." and ".."
// resolved, written with '/'; links are not followed. A path is a file's, never one of
// Qt's embedded resources (":/..."). Empty for an empty path.
QString cleanPagePath(const QString& path);

// The cleaned form of `path` when it lands strictly inside one of `roots`, in their real
// locations (roomweb/core/realpath.h): links that exist on the way are followed, so a
// link inside a root that leads outside (or nowhere) counts as outside, and a path with
// a zero or another character that no file's path may hold is refused before any test.
// For a change (a write or a deletion) a last part that is a link is refused. A root is
// never inside itself; an empty root allows nothing.
QString allowedFilePath(const QString& path, const QStringList& roots,
                        PathUse use = PathUse::Change);
// The cleaned form of `folder` when it is one of `roots` or lies below one, by the same
// rules as for a read; otherwise empty.
QString allowedFolderPath(const QString& folder, const QStringList& roots);

}  // namespace lumo
