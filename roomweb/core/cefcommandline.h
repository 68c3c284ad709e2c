// Reading this process's command line (GetCommandLineW) the way CEF and the client write
// it. A key counts only where an argument starts: at the start of the line or after a
// space outside quotation marks, so a key inside a quoted path or a URL never matches.
// A value runs from behind its key to the next space or the end. Keys are case-sensitive.
#pragma once

#include <QString>

namespace cefcmd {

// The process's command line.
QString commandLine();
// Where `key` starts an argument of `line`; -1 when it does not.
int findKey(const QString& line, const QString& key);
// The text behind `key` up to the next space; empty when the key is absent, which
// `found` tells apart from an empty value.
QString valueOf(const QString& line, const QString& key, bool* found = nullptr);

}  // namespace cefcmd
