// The frame's painting: the outline, and while the presenter resizes, the preview label
// and the current size.
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "roomweb/desktop/edu/dspresenterpromptframe.h"
#include "roomweb/desktop/edu/dsscreen.h"

namespace {

const QColor kCatchMouse(0, 0, 0, 1);  // invisible, but takes the mouse
const QColor kRed(255, 0, 0, 200);
// Longest arm of a corner piece of the fixed area's outline.
constexpr int kMaxCornerArm = 50;

// Fills each rectangle of the region in turn.
void fill(QPainter& painter, const QRegion& region, const QColor& color) {
    for (const QRect& r : region)
        painter.fillRect(r, color);
}

void fillRounded(QPainter& painter, const QRect& box, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(box, 5, 5);
}

}  // namespace

void DsPresenterPromptFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    _paintBorder(painter);
    // The tips are shown only while an edge is dragged, never during a move with the handle or
    // while hovering.
    if (m_pressing && m_hitFlags != HitMove) {
        _paintPreviewTip(painter);
        _paintSizeTip(painter);
    }
}

void DsPresenterPromptFrame::_paintBorder(QPainter& painter) {
    const QRect r = _frameRect();
    // With the frame rectangle four pixels larger than the area, inner is exactly the area, so the
    // band is the 4-pixel ring around it.
    const QRect inner = r.adjusted(4, 4, -4, -4);
    const QRegion band = QRegion(r) - QRegion(inner);
    fill(painter, band, kCatchMouse);
    // A 1-pixel red line right around the area in every mode, so that the edges stay visible
    // between the corner pieces.
    fill(painter, QRegion(inner.adjusted(-1, -1, 1, 1)) - QRegion(inner), kRed);
    QRegion red = band;
    if (m_mode == 1) {
        // Only the corners: L-shaped pieces whose arms are e pixels long.
        const int e = qMin(qMin(r.width(), r.height()) / 3, kMaxCornerArm);
        red -= QRegion(r.adjusted(e, 0, -e, 0));
        red -= QRegion(r.adjusted(0, e, 0, -e));
    }
    fill(painter, red, kRed);
    if (m_mode == 1)
        painter.drawPixmap(_handleRect().topLeft(), m_handle);
}

void DsPresenterPromptFrame::_paintPreviewTip(QPainter& painter) {
    painter.save();
    // A fixed 140x60 box centred on the area.
    QRect box(0, 0, 140, 60);
    box.moveCenter(_frameRect().center());
    fillRounded(painter, box, QColor(0, 0, 0, 100));
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(12);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("学生端画质预览"));
    painter.restore();
}

void DsPresenterPromptFrame::_paintSizeTip(QPainter& painter) {
    const QRect r = _frameRect();
    const int w = m_shareRect.width();
    const int h = m_shareRect.height();
    // Areas wider than 800 or taller than 600 get a second line and a larger box.
    const bool twoLines = w > 800 || h > 600;
    QRect box(0, 0, twoLines ? 155 : 130, twoLines ? 50 : 30);
    // Above the frame when there is room on the screen there, else inside the area's
    // top-left corner.
    const QPoint probe = toGlobal(QPoint(r.left(), r.top() - box.height() - 5));
    // The probe is where the box's top-left would lie above the frame: with the frame's top at
    // global y 50 and a box 30 high, y 15 is below the screen's top at 0, so the box goes above.
    if (probe.y() > dsScreenAt(probe).top())
        box.moveBottomLeft(QPoint(r.left(), r.top() - 5));
    else
        box.moveTopLeft(QPoint(r.left() + 6, r.top() + 6));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, box, QColor(0, 0, 0, 166));
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    QFont font;
    font.setPointSize(10);
    painter.setFont(font);
    const QString size = QStringLiteral("当前尺寸：%1x%2").arg(w).arg(h);
    const int align = Qt::AlignLeft | Qt::AlignVCenter;
    if (!twoLines) {
        painter.drawText(box.adjusted(6, 0, 0, 0), align, size);
    } else {
        // The size fills the upper part of the box and the hint the lower part, in green.
        painter.drawText(box.adjusted(6, 0, 0, -22), align, size);
        painter.setPen(QColor(QStringLiteral("#B9EF79")));
        painter.drawText(box.adjusted(6, 15, 0, 4), align, QStringLiteral("最佳尺寸：800x600以内"));
    }
    painter.restore();
}
