// Where a call on a path really lands: the oracle of the targets whose promise is that a
// page's path stays inside a folder. It walks the path as the kernel does, apart from the
// system's own code, so that a check and this answer can disagree.
#pragma once

#include <QString>

namespace fuzz {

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

}  // namespace fuzz
