// The frame around the shared area: a red outline just outside it, in the fixed-area mode
// a drag handle above it and resize zones along its edges, the current size and a
// preview label while the presenter resizes, and the 3-2-1 countdown before the share
// starts. The window reaches 100 pixels beyond the area on every side; everything but
// the outline and its 4-pixel band lets the mouse through.
//
// Rectangles are in logical pixels: global ones in screen coordinates, the frame's own in
// the window's.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

#include "roomweb/desktop/edu/edutopfloatframe.h"

class DsCountdownWidget;

class DsPresenterPromptFrame : public EduQTopFloatFrame {
    Q_OBJECT
    Q_PROPERTY(QString promptGeometry READ promptGeometry)
public:
    // Hit flags: the edges under the mouse, or the handle (all four).
    enum Hit { HitLeft = 1, HitRight = 2, HitTop = 4, HitBottom = 8, HitMove = 15 };

    explicit DsPresenterPromptFrame(QWidget* parent);
    ~DsPresenterPromptFrame() override;

    // "left,top,width,height" of the shared area.
    QString promptGeometry() const;
    // A new area and mode (1 fixed area, 2 followed window); shows the frame. Nothing
    // happens when both are as they are.
    void setShareRect(const QRect& rect, int mode);
    void startCountdown();
    void resetState();

    int mode() const { return m_mode; }
    QRect shareRect() const { return m_shareRect; }
    int hitFlags() const { return m_hitFlags; }
    DsCountdownWidget* countdown() const { return m_countdown; }

signals:
    void sigCountdownOver();
    void sigPromptGeomotryChanged(const QRect& rect);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void _onCountdownOver();

private:
    void _relayout();
    void _updateHitFlags(const QPoint& global);
    void _updateCursor();
    void _dragTo(const QPoint& global);
    QRect _frameRect() const;
    QRect _handleRect() const;
    void _paintBorder(QPainter& painter);
    void _paintPreviewTip(QPainter& painter);
    void _paintSizeTip(QPainter& painter);
    // Between screen and frame coordinates.
    QPoint toFrame(const QPoint& global) const { return global - geometry().topLeft(); }
    QPoint toGlobal(const QPoint& local) const { return local + geometry().topLeft(); }

    int m_mode = 0;
    QRect m_shareRect;
    DsCountdownWidget* m_countdown;
    QPixmap m_handle;
    int m_hitFlags = 0;
    bool m_pressing = false;
    QPoint m_pressPoint;
    QRect m_pressRect;
};
