/*
 * Serves the theme style, colours and decoration from state that tests set, all guarded by one
 * mutex, and loads images by path. The style starts at 0 and unset colours read as 0; resetTheme
 * restores those defaults. calculatePerceptualBodyColor averages an image's channels.
 */
#include "gexfw/theme.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>

#include "gexfw/testing.h"
#include "state.h"

namespace {

struct ThemeState {
    QMutex mutex;
    int style = 0;
    // Colours are stored by type; a type never set reads as 0.
    std::map<int, quint32> colors;
    // Kept as an image: a reset must not make pixmaps, which need the GUI.
    QImage decoration;
    QColor decorationColor;
};

ThemeState& state() {
    static auto* s = new ThemeState;
    return *s;
}

}  // namespace

// Registered once at static initialisation, giving an event type distinct from Qt's built-in
// types.
const QEvent::Type GexColorizeEvent::EventType = QEvent::Type(QEvent::registerEventType());

QPixmap GexTheme::getImage(const QString& path) {
    // A path like ":icons/a.png" becomes ":/icons/a.png" so that it names a resource; ":/..."
    // paths and plain file paths pass through unchanged.
    if (path.startsWith(QLatin1Char(':')) && !path.startsWith(QLatin1String(":/")))
        return QPixmap(QLatin1String(":/") + path.mid(1));
    return QPixmap(path);
}

// Partly emulated: the scheme is what tests set (style 0, every colour 0, no decoration).
int GexTheme::themeStyle() {
    ThemeState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.style;
}

quint32 GexTheme::getColor(int type) {
    ThemeState& s = state();
    QMutexLocker lock(&s.mutex);
    auto it = s.colors.find(type);
    return it == s.colors.end() ? 0 : it->second;
}

QPixmap GexTheme::decorationImage() {
    ThemeState& s = state();
    QImage image;
    {
        QMutexLocker lock(&s.mutex);
        image = s.decoration;
    }
    // The image is copied under the lock and turned into a pixmap outside it; a null image gives a
    // null pixmap.
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QColor GexTheme::decorationBackgroundColor() {
    ThemeState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.decorationColor;
}

QColor calculatePerceptualBodyColor(const QImage& image) {
    if (image.isNull())
        return QColor();
    // Converting to ARGB32 lets each scanline be read as QRgb values whatever the source format.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    quint64 sum[4] = {0, 0, 0, 0};
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            sum[0] += quint64(qRed(line[x]));
            sum[1] += quint64(qGreen(line[x]));
            sum[2] += quint64(qBlue(line[x]));
            sum[3] += quint64(qAlpha(line[x]));
        }
    }
    // A non-null image has at least one pixel, so n is never zero. This is a plain per-channel
    // mean that includes alpha: a 2x1 image of (255,0,0,255) and (0,0,255,255) gives
    // (127,0,127,255).
    const quint64 n = quint64(argb.width()) * quint64(argb.height());
    return QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n));
}

namespace gexfw::testing {

void setThemeStyle(int style) {
    ThemeState& s = state();
    QMutexLocker lock(&s.mutex);
    s.style = style;
}

void setThemeColor(int type, quint32 argb) {
    ThemeState& s = state();
    QMutexLocker lock(&s.mutex);
    s.colors[type] = argb;
}

void setDecoration(const QPixmap& picture, const QColor& background) {
    ThemeState& s = state();
    QMutexLocker lock(&s.mutex);
    s.decoration = picture.toImage();
    s.decorationColor = background;
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetTheme() {
    ThemeState& s = state();
    QImage gone;  // freed outside the lock
    QMutexLocker lock(&s.mutex);
    s.style = 0;
    s.colors.clear();
    gone.swap(s.decoration);
    s.decorationColor = QColor();
}

}  // namespace gexfw::detail
