#include "gexfw/theme.h"

QPixmap GexTheme::getImage(const QString& path) {
    if (path.startsWith(QLatin1Char(':')) && !path.startsWith(QLatin1String(":/")))
        return QPixmap(QLatin1String(":/") + path.mid(1));
    return QPixmap(path);
}
