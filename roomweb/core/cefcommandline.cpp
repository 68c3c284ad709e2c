/*
 * Finds keys and their values on the process's command line, tracking quotation marks so that only
 * the starts of arguments are tested.
 */
#include "roomweb/core/cefcommandline.h"

#include <windows.h>

namespace cefcmd {

QString commandLine() {
    return QString::fromWCharArray(GetCommandLineW());
}

int findKey(const QString& line, const QString& key) {
    if (key.isEmpty())
        return -1;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        // quoted reflects only the marks before i, because the toggle below runs after this test;
        // in a "b c" --k=1 the space inside the quotes is passed over and --k= matches at 8.
        const bool argumentStart = i == 0 || (!quoted && line[i - 1] == QLatin1Char(' '));
        if (argumentStart && line.midRef(i).startsWith(key))
            return i;
        if (line[i] == QLatin1Char('"'))
            quoted = !quoted;
    }
    return -1;
}

QString valueOf(const QString& line, const QString& key, bool* found) {
    const int at = findKey(line, key);
    if (found)
        *found = at >= 0;
    if (at < 0)
        return QString();
    const int start = at + key.size();
    int end = line.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = line.size();
    return line.mid(start, end - start);
}

}  // namespace cefcmd
