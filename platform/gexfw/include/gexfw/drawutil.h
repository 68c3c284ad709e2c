// Picture helpers of the UI framework: nine-patch pictures, which stretch between fixed
// borders that markers in the picture itself give.
#pragma once

#include <QMargins>
#include <QPixmap>

class GexDrawUtil {
public:
    // Whether the picture carries nine-patch markers (`flags` 0: the plain test).
    static bool isNinePatchsPixmap(const QPixmap& pixmap, int flags);
    // The fixed borders of a nine-patch picture; zero for any other picture.
    static QMargins calcPixmapMargins(const QPixmap& pixmap);
};
