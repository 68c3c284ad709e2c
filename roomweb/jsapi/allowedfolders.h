// The folders where pages may have files written or read by path: the user's application-
// data folder and the two temporary folders (the client's and the system's).
#pragma once

#include <QString>
#include <QStringList>

class LumoUtilityApi;

namespace utility_detail {

// True when `path` lies in one of `folders` or below one: the absolute folder that holds
// the path ("." and ".." resolved) equals a folder or begins with one followed by a
// separator; case counts. Empty folders allow nothing.
bool isPathAllowed(const QString& path, const QStringList& folders);

// The Utility's "appdata", "temp" and "systemp" folders, in this order, each without one
// trailing separator.
QStringList allowedFolders(LumoUtilityApi& utility);

}  // namespace utility_detail
