// The names under which a page may have the client keep a recording. GUI thread or any.
#pragma once

#include <QString>

namespace lumo {

// A plain file name: not empty, neither "." nor "..", no separator of either kind, no
// ".." and no character that no file's path may hold (a zero first of all, which would
// end the name before it and leave the record folder itself), so that no page can place
// a recording outside the record folder.
bool isPlainRecordName(const QString& name);
// The path of a recording named `name` beside the recorded file `recordedPath`: its path
// up to the last separator (either kind, as the client wrote it), "/" and the name; the
// bare name when the path has no separator. Empty when that file would not land inside
// the recorded file's folder as a file to write (roomweb/core/realpath.h): a name that is
// a link there (or a junction) is refused, wherever it leads.
QString recordPathWithName(const QString& recordedPath, const QString& name);

}  // namespace lumo
