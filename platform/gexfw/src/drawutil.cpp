#include "gexfw/drawutil.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <optional>

#include "gexfw/testing.h"
#include "state.h"

namespace {

using Rule = std::function<std::optional<QMargins>(const QImage&)>;

struct DrawState {
    QMutex mutex;
    Rule rule;
};

DrawState& state() {
    static auto* s = new DrawState;
    return *s;
}

bool isMarker(QRgb pixel) {
    return pixel == qRgba(0, 0, 0, 255);
}

// The stand-in's own rule: the markers are opaque black pixels; the top row's first and
// last markers close the left and right borders, the first column's the top and bottom
// ones. A picture without a marker in its top row is no nine-patch picture.
std::optional<QMargins> ownRule(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width() && image.height() > 0; ++x) {
        if (isMarker(image.pixel(x, 0))) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    if (first < 0)
        return std::nullopt;
    int top = -1;
    int bottom = -1;
    for (int y = 1; y < image.height(); ++y) {
        if (isMarker(image.pixel(0, y))) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return QMargins(first, top < 0 ? 0 : top, image.width() - 1 - last,
                    bottom < 0 ? 0 : image.height() - 1 - bottom);
}

std::optional<QMargins> ninePatch(const QPixmap& pixmap) {
    if (pixmap.isNull())
        return std::nullopt;
    Rule rule;
    {
        DrawState& s = state();
        QMutexLocker lock(&s.mutex);
        rule = s.rule;
    }
    const QImage image = pixmap.toImage();
    return rule ? rule(image) : ownRule(image);
}

}  // namespace

// Partly emulated: the stand-in's own marker rule (see ownRule) or one that tests set.
bool GexDrawUtil::isNinePatchsPixmap(const QPixmap& pixmap, int) {
    return ninePatch(pixmap).has_value();
}

// Partly emulated: the stand-in's own marker rule (see ownRule) or one that tests set.
QMargins GexDrawUtil::calcPixmapMargins(const QPixmap& pixmap) {
    return ninePatch(pixmap).value_or(QMargins());
}

namespace gexfw::testing {

void setNinePatchRule(std::function<std::optional<QMargins>(const QImage&)> rule) {
    DrawState& s = state();
    QMutexLocker lock(&s.mutex);
    s.rule = std::move(rule);
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetDrawing() {
    gexfw::testing::setNinePatchRule(nullptr);
}

}  // namespace gexfw::detail
