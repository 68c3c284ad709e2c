// The frame's state, hit testing and dragging; its painting is in
// dspresenterpromptframe_paint.cpp.
#include "roomweb/desktop/edu/dspresenterpromptframe.h"

#include <windows.h>

#include <QMouseEvent>

#include "roomweb/desktop/edu/dscountdownwidget.h"
#include "roomweb/desktop/edu/dslayerwidgets.h"
#include "roomweb/desktop/edu/dsscreen.h"

namespace {

// Beyond the area on every side, the window's own.
constexpr int kMargin = 100;
// Half the width of a resize zone on each side of an edge.
constexpr int kEdgeZone = 10;
// The smallest area a resize leaves.
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 240;

// Grows r by `by` on every side: widened(r, kMargin) turns a 400x300 area at (500,400) into a
// 600x500 window at (400,300).
QRect widened(const QRect& r, int by) {
    return r.adjusted(-by, -by, by, by);
}

}  // namespace

DsPresenterPromptFrame::DsPresenterPromptFrame(QWidget* parent)
    : EduQTopFloatFrame(parent),
      m_handle(QStringLiteral(":/theme/quarn2/img/edu/desktop/draghandle.png")) {
    // Move events must arrive with no button held, so that hovering over the handle or an edge can
    // set the hit flags and the cursor.
    setMouseTracking(true);
    setKeepTop(true);
    setGeometry(dsPrimaryScreen());
    (new DsCursorLayerWidget(this))->hide();
    new DsKeyboardLayerWidget(this);  // a hidden window of its own
    // Stays hidden until the countdown runs; its end is handled by _onCountdownOver, which relays
    // it as sigCountdownOver.
    m_countdown = new DsCountdownWidget(this);
    m_countdown->hide();
    connect(m_countdown, &DsCountdownWidget::sigCountdownOver, this,
            &DsPresenterPromptFrame::_onCountdownOver);
}

DsPresenterPromptFrame::~DsPresenterPromptFrame() = default;

// Width and height are Qt's inclusive ones: an area from (10,20) to (409,319) gives
// "10,20,400,300".
QString DsPresenterPromptFrame::promptGeometry() const {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(m_shareRect.left())
        .arg(m_shareRect.top())
        .arg(m_shareRect.width())
        .arg(m_shareRect.height());
}

void DsPresenterPromptFrame::setShareRect(const QRect& rect, int mode) {
    if (rect == m_shareRect && mode == m_mode)
        return;
    m_shareRect = rect;
    m_mode = mode;
    // The window follows the area with a margin on every side, so the area's top-left always sits
    // at (100,100) in frame coordinates.
    setGeometry(widened(rect, kMargin));
    _relayout();
    show();
}

void DsPresenterPromptFrame::startCountdown() {
    m_countdown->start(3);
}

// Mode 0 turns off the handle and hit testing; the area and the window's geometry are left as they
// are.
void DsPresenterPromptFrame::resetState() {
    m_mode = 0;
    m_hitFlags = 0;
    m_pressing = false;
    m_countdown->hide();
}

void DsPresenterPromptFrame::_onCountdownOver() {
    _relayout();
    emit sigCountdownOver();
}

void DsPresenterPromptFrame::_relayout() {
    // Centres the countdown on the area: for the 400x300 area at (500,400) the centre (699,549)
    // lands at (299,249) in the frame. The hit flags are then refreshed because the area may have
    // moved under a still cursor.
    QRect countdown = m_countdown->geometry();
    countdown.moveCenter(toFrame(m_shareRect.center()));
    m_countdown->setGeometry(countdown);
    _updateHitFlags(dsCursorPos());
    update();
}

QRect DsPresenterPromptFrame::_frameRect() const {
    // The area plus the 4-pixel outline band, in frame coordinates.
    QRect r = widened(m_shareRect, 4);
    r.moveTopLeft(toFrame(r.topLeft()));
    return r;
}

// Centred on the area's top edge, directly above it.
QRect DsPresenterPromptFrame::_handleRect() const {
    QRect r = m_handle.rect();
    r.moveTopLeft(QPoint(m_shareRect.center().x() - m_handle.width() / 2,
                         m_shareRect.top() - m_handle.height()));
    r.moveTopLeft(toFrame(r.topLeft()));
    return r;
}

void DsPresenterPromptFrame::_updateHitFlags(const QPoint& global) {
    // During a drag the flags stay frozen, so _dragTo keeps moving the same edges even after the
    // cursor leaves their zone.
    if (m_pressing)
        return;
    m_hitFlags = 0;
    // Only the fixed-area mode has a handle and resize zones; any other mode clears the flags and
    // the cursor.
    if (m_mode != 1) {
        unsetCursor();
        return;
    }
    const QPoint p = toFrame(global);
    const QRect r = _frameRect();
    // The handle wins over the edges and sets all four bits at once.
    if (_handleRect().contains(p)) {
        m_hitFlags = HitMove;
    } else if (r.contains(p)) {
        // The point must first lie inside the outline, so only the inner side counts: with the
        // outline's left at 96, x from 96 to 106 is a left hit. Horizontal and vertical tests are
        // independent, so a corner gives two bits, e.g. HitLeft | HitTop (5).
        if (qAbs(p.x() - r.left()) <= kEdgeZone)
            m_hitFlags |= HitLeft;
        else if (qAbs(p.x() - r.right()) <= kEdgeZone)
            m_hitFlags |= HitRight;
        if (qAbs(p.y() - r.top()) <= kEdgeZone)
            m_hitFlags |= HitTop;
        else if (qAbs(p.y() - r.bottom()) <= kEdgeZone)
            m_hitFlags |= HitBottom;
    }
    _updateCursor();
}

void DsPresenterPromptFrame::_updateCursor() {
    const int f = m_hitFlags;
    // has() needs every bit, so HitMove (15) would also match the diagonal pairs; that is why it
    // is tested first and exactly.
    const auto has = [f](int flags) { return (f & flags) == flags; };
    if (f == HitMove)
        setCursor(Qt::SizeAllCursor);
    else if (has(HitLeft | HitTop) || has(HitRight | HitBottom))
        setCursor(Qt::SizeFDiagCursor);
    else if (has(HitLeft | HitBottom) || has(HitRight | HitTop))
        setCursor(Qt::SizeBDiagCursor);
    else if (f & (HitLeft | HitRight))
        setCursor(Qt::SizeHorCursor);
    else if (f & (HitTop | HitBottom))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void DsPresenterPromptFrame::mousePressEvent(QMouseEvent* event) {
    // Records where the press started and the area at that moment; _dragTo measures every move
    // from these, so offsets never accumulate rounding.
    if (m_mode == 1 && event->buttons() == Qt::LeftButton && m_hitFlags != 0) {
        m_pressPoint = event->globalPos();
        m_pressRect = m_shareRect;
        m_pressing = true;
        _relayout();
    }
    EduQTopFloatFrame::mousePressEvent(event);
}

void DsPresenterPromptFrame::mouseMoveEvent(QMouseEvent* event) {
    // Exactly no button means hovering; exactly the left button means dragging. Other button
    // combinations only reach the base class.
    if (m_mode == 1 && event->buttons() == Qt::NoButton)
        _updateHitFlags(event->globalPos());
    else if (m_mode == 1 && event->buttons() == Qt::LeftButton)
        _dragTo(event->globalPos());
    EduQTopFloatFrame::mouseMoveEvent(event);
}

void DsPresenterPromptFrame::mouseReleaseEvent(QMouseEvent* event) {
    // Ends any drag, started or not, and re-evaluates the hits at the cursor now that they are no
    // longer frozen.
    m_pressing = false;
    m_pressPoint = QPoint(0, 0);
    m_pressRect = m_shareRect;
    _updateHitFlags(dsCursorPos());
    _relayout();
    EduQTopFloatFrame::mouseReleaseEvent(event);
}

void DsPresenterPromptFrame::_dragTo(const QPoint& global) {
    if (m_hitFlags == 0)
        return;
    // Offsets are taken from the press point and applied to the area as it was at the press.
    QRect r = m_pressRect;
    int dx = global.x() - m_pressPoint.x();
    int dy = global.y() - m_pressPoint.y();
    if (m_hitFlags == HitMove) {
        // A move keeps the area whole on the primary screen.
        const QRect s = dsPrimaryScreen();
        // Clamps the offset so that the area stops at the screen's edge: with the screen's left at
        // 0, the area's left at 30 and dx of -50, dx becomes -30.
        dx = dx <= 0 ? qMax(dx, s.left() - r.left()) : qMin(dx, s.right() - r.right());
        dy = dy <= 0 ? qMax(dy, s.top() - r.top()) : qMin(dy, s.bottom() - r.bottom());
        r.moveTo(r.left() + dx, r.top() + dy);
        // Writes the moved area to the debugger output as "left,top width,height".
        OutputDebugStringW(QStringLiteral("%1,%2 %3,%4\n")
                               .arg(r.left())
                               .arg(r.top())
                               .arg(r.width())
                               .arg(r.height())
                               .toStdWString()
                               .c_str());
    } else {
        // A moving edge stays on the frame's screen and then keeps the area at its
        // smallest size, so that the area neither leaves the screen nor ends smaller.
        const QRect s = dsScreenAt(geometry().center());
        if (m_hitFlags & HitLeft)
            r.setLeft(qMin(qMax(r.left() + dx, s.left()), r.right() - (kMinWidth - 1)));
        if (m_hitFlags & HitRight)
            r.setRight(qMax(qMin(r.right() + dx, s.right()), r.left() + (kMinWidth - 1)));
        if (m_hitFlags & HitTop)
            r.setTop(qMin(qMax(r.top() + dy, s.top()), r.bottom() - (kMinHeight - 1)));
        if (m_hitFlags & HitBottom)
            r.setBottom(qMax(qMin(r.bottom() + dy, s.bottom()), r.top() + (kMinHeight - 1)));
    }
    // No change means no new geometry and no signal.
    if (r == m_shareRect)
        return;
    m_shareRect = r;
    setGeometry(widened(r, kMargin));
    _relayout();
    // Carries the area in global coordinates, not the widened window.
    emit sigPromptGeomotryChanged(r);
}
