#include "gexfw/resourceloader.h"

#include "state.h"

// Partly emulated: files only (a '\' taken as a separator), recorded as "loadImage(path)".
QPixmap GexResourceLoader::loadImage(const QString& path) {
    gexfw::detail::recordCacheCall(QStringLiteral("loadImage(%1)").arg(path));
    return QPixmap(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}
