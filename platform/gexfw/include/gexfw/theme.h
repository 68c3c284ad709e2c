// The UI framework's theme: pictures by resource path.
#pragma once

#include <QPixmap>
#include <QString>

class GexTheme {
public:
    // The picture at a resource path; ":theme/a.png" names the same picture as
    // ":/theme/a.png". A null picture when there is none.
    static QPixmap getImage(const QString& path);
};
