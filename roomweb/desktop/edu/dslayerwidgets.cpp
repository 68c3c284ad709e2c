/*
 * Two overlay widgets, each driven by its own timers. The cursor layer draws a shining mark, with
 * a brush over it while pressed, and hides itself after enough unpressed seconds. The keyboard
 * layer is a separate frameless top-most window, painted as a black rounded box, that fades out
 * once shown.
 */
#include "roomweb/desktop/edu/dslayerwidgets.h"

#include <windows.h>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "roomweb/desktop/edu/dsscreen.h"

namespace {
const QString kFolder = QStringLiteral(":/theme/quarn2/img/edu/desktop/");
}

// ---- DsCursorLayerWidget ----

DsCursorLayerWidget::DsCursorLayerWidget(QWidget* parent)
    : QWidget(parent),
      m_brush(kFolder + QStringLiteral("brush_red.png")),
      m_shining(kFolder + QStringLiteral("yellow_shining.png")),
      m_stepTimer(new QTimer(this)),
      m_hideTimer(new QTimer(this)) {
    setFixedSize(46, 46);
    m_stepTimer->setInterval(100);
    m_hideTimer->setInterval(1000);
    connect(m_stepTimer, &QTimer::timeout, this, &DsCursorLayerWidget::tick);
    connect(m_hideTimer, &QTimer::timeout, this, &DsCursorLayerWidget::onHide);
}

DsCursorLayerWidget::~DsCursorLayerWidget() = default;

void DsCursorLayerWidget::showEvent(QShowEvent* event) {
    m_hideTimer->start();
    QWidget::showEvent(event);
}

void DsCursorLayerWidget::hideEvent(QHideEvent* event) {
    m_stepTimer->stop();
    m_hideTimer->stop();
    QWidget::hideEvent(event);
}

// From -1 in steps of 20 the step reaches 119 on the sixth tick, about 600 ms in, and that tick
// stops the timer.
void DsCursorLayerWidget::tick() {
    m_step += 20;
    if (m_step > 100)
        m_stepTimer->stop();
    repaint();
}

// Runs once a second; seconds spent pressed don't count, so from 5 the layer hides after five
// unpressed seconds.
void DsCursorLayerWidget::onHide() {
    if (!m_pressed)
        --m_hideCount;
    if (m_hideCount <= 0)
        hide();
}

void DsCursorLayerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_shining);
    if (m_pressed) {
        QRect r = m_brush.rect();
        r.moveCenter(m_shining.rect().center());
        painter.drawImage(r.topLeft(), m_brush);
    }
}

// ---- DsKeyboardLayerWidget ----

DsKeyboardLayerWidget::DsKeyboardLayerWidget(QWidget* parent)
    : QWidget(parent), m_fadeTimer(new QTimer(this)) {
    // The caption label is parented to the layer, which deletes it.
    new QLabel(this);  // the caption's, owned by the layer
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // With a translucent background only the rounded box painted below is opaque; the corners stay
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(m_opacity);
    m_fadeTimer->setInterval(50);
    connect(m_fadeTimer, &QTimer::timeout, this, &DsKeyboardLayerWidget::tick);
    hide();
}

DsKeyboardLayerWidget::~DsKeyboardLayerWidget() = default;

void DsKeyboardLayerWidget::showEvent(QShowEvent* event) {
    m_fadeTimer->start();
    QWidget::showEvent(event);
}

void DsKeyboardLayerWidget::hideEvent(QHideEvent* event) {
    m_fadeTimer->stop();
    QWidget::hideEvent(event);
}

void DsKeyboardLayerWidget::tick() {
    // Each 50 ms tick takes 0.05 off, so from 1.0 the window fades out in about 20 ticks, roughly
    // one second.
    m_opacity -= 0.05;
    if (m_opacity <= 0.0) {
        // Faded out: the native window goes, and with it the reason to tick.
        ShowWindow(dsWindowHandle(this), SW_HIDE);
        m_fadeTimer->stop();
        return;
    }
    setWindowOpacity(m_opacity);
    repaint();
}

void DsKeyboardLayerWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, Qt::black);
    QWidget::paintEvent(event);
}
