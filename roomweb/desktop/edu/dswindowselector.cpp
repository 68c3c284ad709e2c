#include "roomweb/desktop/edu/dswindowselector.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>

#include "gexfw/highdpi.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/desktop/edu/dsscreen.h"

namespace {

constexpr const char* kTag = "DsWindowSelector";
// The smallest window that can be picked, in each direction.
constexpr int kMinSide = 32;
const QColor kClear(0, 0, 0, 1);  // still takes the click
const QColor kOutline(255, 0, 0, 200);
const QColor kDim(0, 0, 0, 100);

void fill(QPainter& painter, const QRegion& region, const QColor& color) {
    for (const QRect& r : region)
        painter.fillRect(r, color);
}

}  // namespace

DsWindowSelector::DsWindowSelector(QWidget* parent) : EduQTopFloatFrame(parent) {
    setMouseTracking(true);
    hide();
    setCursor(
        QCursor(QPixmap(QStringLiteral(":/theme/quarn2/img/edu/desktop/windowselector_cursor.png")),
                24, 17));
}

DsWindowSelector::~DsWindowSelector() = default;

void DsWindowSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        emit sigWindowSelected(nullptr);
    }
}

void DsWindowSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit sigWindowSelected(IsWindow(m_candidate) ? m_candidate : nullptr);
        hide();
    } else if (event->button() == Qt::RightButton) {
        hide();
        emit sigWindowSelected(nullptr);
    }
}

void DsWindowSelector::mouseMoveEvent(QMouseEvent* event) {
    const QPoint g = event->globalPos();
    // The picker leaves the point under the mouse see-through while it asks which window
    // lies there, so that its own window is not the answer.
    const QRect square(g.x() - 2, g.y() - 2, 5, 5);
    m_probe = square;
    repaint(square);
    const QPoint n = GEXHighDpi::toNativePixels(g);
    const HWND h = WindowFromPoint(POINT{n.x(), n.y()});
    if (dsDetailLog()) {
        LUMO_LOG(kTag, 1) << "handle mouse move, gX: " << g.x() << ", gY: " << g.y();
        LUMO_LOG(kTag, 1) << "handle mouse move, ngX: " << n.x() << ", ngY: " << n.y()
                          << ", hwnd: " << static_cast<const void*>(h);
    }
    m_probe = QRect(square.topLeft(), QSize(0, 0));
    repaint(square);

    const QRect r = dsWindowRect(h);
    if (r.width() >= kMinSide && r.height() >= kMinSide && h != dsWindowHandle(this) &&
        IsWindow(h)) {
        m_candidate = h;
        update();
    }
}

void DsWindowSelector::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintSelection(painter, event->region());
}

// Three fills that together cover the exposed part once: the candidate (nearly clear),
// a 4-pixel red ring outside it, and the dimmed rest; the probe square stays unpainted.
void DsWindowSelector::paintSelection(QPainter& painter, const QRegion& exposed) {
    QRegion rest = exposed;
    if (m_probe.isValid())
        rest -= m_probe;
    if (IsWindow(m_candidate)) {
        // The picker covers the primary screen, whose origin is the screen's: the
        // window's screen rectangle is its place here.
        const QRect r = dsWindowRect(m_candidate);
        const QRect ring = r.adjusted(-4, -4, 4, 4);
        fill(painter, rest & r, kClear);
        fill(painter, (rest & ring) - r, kOutline);
        rest -= ring;
    }
    fill(painter, rest, kDim);
}
