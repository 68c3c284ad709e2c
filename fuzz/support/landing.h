// Where a call on a path really lands: the oracle of the targets whose promise is that a
// page's path stays inside a folder. It walks the path as the kernel does, apart from the
// system's own code, so that a check and this answer can disagree.
#pragma once

#include <QString>
#include <QStringList>

class LinkedFolder;

namespace fuzz {

// A folder with links that lead inside, outside and nowhere (tests/support/linkedfolder.h),
// inside a temporary folder that lives as long as the process, its inside folder named
// `name`; made on the first call for that name. A failure to make it ends the run.
const LinkedFolder& linkedFolder(const QString& name);

// The place a file call on `path` reaches: the text up to its first zero (what a C string
// carries), '/' between the parts, relative to the current folder unless it starts with
// '/'. Every link on the way is followed, the last part too, whether or not its target
// exists (a write through a link that leads nowhere makes that target); ".." goes up from
// where the walk stands. Empty when the links loop.
QString landing(const QString& path);
// Whether `path` is `folder` or lies below it, both as landing gives them.
bool isAtOrBelow(const QString& path, const QString& folder);
// Whether `path` lies strictly below `folder`.
bool isBelow(const QString& path, const QString& folder);
// Whether the last part of `path` (up to its first zero) is a link.
bool endsInLink(const QString& path);
// Whether `relative` is made of plain names ('/' between them: letters, digits, '_', '-'
// and '.', at most 32, neither "." nor "..") of which the first is none of `links`: a path
// that every check must let through below its folder.
bool isPlainBelow(const QString& relative, const QStringList& links);

}  // namespace fuzz
