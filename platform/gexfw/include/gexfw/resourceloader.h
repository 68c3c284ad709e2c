// The UI framework's loader of pictures from files and from its own resources. GUI thread.
#pragma once

#include <QPixmap>
#include <QString>

class GexResourceLoader {
public:
    // The picture at `path`; null when it cannot be read.
    static QPixmap loadImage(const QString& path);
};
