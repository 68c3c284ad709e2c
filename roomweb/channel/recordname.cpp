#include "roomweb/channel/recordname.h"

#include <algorithm>

namespace lumo {

bool isPlainRecordName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."));
}

QString recordPathWithName(const QString& recordedPath, const QString& name) {
    const int cut = std::max(recordedPath.lastIndexOf(QLatin1Char('/')),
                             recordedPath.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : recordedPath.left(cut) + QLatin1Char('/') + name;
}

}  // namespace lumo
