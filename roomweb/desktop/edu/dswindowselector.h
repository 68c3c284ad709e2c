// The window picker of desktop sharing: covers the primary screen, dims it, outlines the
// top-level window under the mouse and reports the window the presenter clicks (null
// when the picking is cancelled with Escape or the right button).
#pragma once

#include <windows.h>

#include <QRect>

#include "roomweb/desktop/edu/dsscreen.h"
#include "roomweb/desktop/edu/edutopfloatframe.h"

class QPainter;
class QRegion;

class DsWindowSelector : public EduQTopFloatFrame {
    Q_OBJECT
public:
    // A window of its own, made hidden; `parent` (the toolbar) owns it.
    explicit DsWindowSelector(QWidget* parent);
    ~DsWindowSelector() override;

    HWND candidate() const { return m_candidate; }
    // Paints the part `exposed` of the picker (its own coordinates) with `painter`, as
    // the paint event does.
    void paintSelection(QPainter& painter, const QRegion& exposed);

signals:
    void sigWindowSelected(HWND hwnd);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HWND m_candidate = nullptr;
    QRect m_probe;
};
