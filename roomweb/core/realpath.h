// Where a path that a page or a peer names really lands in the file system, and the one
// test that keeps such a path inside some folders. Every check that guards a file goes
// through here, so that the check and the call agree: the text is cut nowhere (a zero
// would end it where the file system reads it), links and junctions on the way are
// followed, and both the path and the folders are compared in their real form, so that
// a file inside a folder is found under any spelling the file system takes for it.
// Any thread: nothing here holds state.
#pragma once

#include <QString>
#include <QStringList>

namespace lumo {

// How a checked path is used. A change (a write, a new file or folder, a deletion) acts
// on the last part itself, so for it a last part that is a link is refused, wherever the
// link leads; a read follows such a link, and its target decides.
enum class PathUse { Read, Change };

// Whether every character of `path` may stand in a file's path on the client's
// platforms: no zero (a C string ends there) or other control character, none of
// " * < > ? |, and no unpaired surrogate (no file-system encoding keeps one).
bool isNameablePath(const QString& path);

// `path` with '\' read as '/', made absolute against the current folder, "." and ".."
// resolved as text; links are not followed. A path is a file's, never one of Qt's
// embedded resources (":/..."). Empty for an empty path.
QString absoluteCleanPath(const QString& path);

// Where `path` lands: its clean form with every link on the way followed. The longest
// part that exists is made canonical and the parts still to be made are appended as they
// are. Empty when the path is empty or not nameable, or when a link on the way leads
// nowhere (a write through it would make its target, wherever that is).
QString realPath(const QString& path);

// The clean form of `path` when it lands strictly inside one of `folders` (below the
// folder's own real location), under the rule of `use`; otherwise empty. A folder is
// never inside itself, whatever the spelling; an empty or unnameable folder holds
// nothing. A path that is not nameable is refused with a log line before any test.
QString pathInFolders(const QString& path, const QStringList& folders, PathUse use);
// The clean form of `folder` when it is one of `folders` or lands inside one, links
// followed as for a read; otherwise empty.
QString folderInFolders(const QString& folder, const QStringList& folders);

}  // namespace lumo
