/*
 * Emulates high-DPI scaling with one switch and one factor for the whole process, both set by
 * tests; while scaling is off, every conversion returns its input unchanged. Conversions to native
 * pixels multiply each coordinate and size by the factor and round, and fromNativePixels divides
 * and rounds instead. resetHighDpi turns scaling off and sets the factor back to 1.
 */
#include "gexfw/highdpi.h"

#include <atomic>

#include "gexfw/testing.h"
#include "state.h"

namespace {
std::atomic<bool> g_active{false};
std::atomic<double> g_factor{1.0};
}  // namespace

bool GEXHighDpi::isActive() {
    return g_active.load();
}

// One factor for every screen: the stand-in has no monitors of different densities.
qreal GEXHighDpi::factor(QWidget*) {
    return g_active.load() ? g_factor.load() : 1.0;
}

QRect GEXHighDpi::toNativePixels(const QRect& rect, QWidget* widget) {
    const qreal f = factor(widget);
    // Each value is rounded on its own: with factor 1.5, (10,10,101,20) becomes (15,15,152,30),
    // because 151.5 rounds up.
    if (f == 1.0)
        return rect;
    return QRect(qRound(rect.x() * f), qRound(rect.y() * f), qRound(rect.width() * f),
                 qRound(rect.height() * f));
}

QPoint GEXHighDpi::toNativePixels(const QPoint& point, QWidget* widget) {
    const qreal f = factor(widget);
    if (f == 1.0)
        return point;
    return QPoint(qRound(point.x() * f), qRound(point.y() * f));
}

QRect GEXHighDpi::fromNativePixels(const QRect& rect, QWidget* widget) {
    const qreal f = factor(widget);
    // A factor of zero or below leaves the rect as it is rather than dividing by it.
    if (f == 1.0 || f <= 0.0)
        return rect;
    return QRect(qRound(rect.x() / f), qRound(rect.y() / f), qRound(rect.width() / f),
                 qRound(rect.height() / f));
}

QSize GEXHighDpi::toNativePixels2(const QSize& size, HWND) {
    const qreal f = factor(nullptr);
    if (f == 1.0)
        return size;
    return QSize(qRound(size.width() * f), qRound(size.height() * f));
}

namespace gexfw::detail {

void resetHighDpi() {
    g_active.store(false);
    g_factor.store(1.0);
}

}  // namespace gexfw::detail

namespace gexfw::testing {

void setHighDpi(bool active, qreal factor) {
    g_active.store(active);
    g_factor.store(factor);
}

}  // namespace gexfw::testing
