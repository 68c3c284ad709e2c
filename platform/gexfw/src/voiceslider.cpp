/*
 * Draws a horizontal slider holding a value in [0,1] from three themed pixmaps, and sets the value
 * from left-button presses and drags. The mouse x is divided by the width and clamped, and only a
 * real change repaints and emits valueChanged.
 */
#include "gexfw/voiceslider.h"

#include <QMouseEvent>
#include <QPainter>

#include "gexfw/theme.h"

LumoVoiceSlider::LumoVoiceSlider(QWidget* parent) : QWidget(parent) {}

void LumoVoiceSlider::setValue(qreal value) {
    value = qBound<qreal>(0, value, 1);
    // Adding 1 to both sides keeps qFuzzyCompare meaningful near zero, where it would otherwise
    // treat only exact equality as equal.
    if (qFuzzyCompare(value + 1, m_value + 1))
        return;
    m_value = value;
    update();
    emit valueChanged(m_value);
}

void LumoVoiceSlider::setThumbImage(const QString& path) {
    m_thumbPath = path;
    m_thumb = GexTheme::getImage(path);
}

void LumoVoiceSlider::setBackImage(const QString& path) {
    m_backPath = path;
    m_back = GexTheme::getImage(path);
}

void LumoVoiceSlider::setProgressImage(const QString& path) {
    m_progressPath = path;
    m_progress = GexTheme::getImage(path);
}

void LumoVoiceSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        _setFromX(event->pos().x());
}

void LumoVoiceSlider::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        _setFromX(event->pos().x());
}

void LumoVoiceSlider::_setFromX(int x) {
    // A zero width would divide by zero, so such events are ignored; an x beyond either edge
    // clamps to 0 or 1 in setValue.
    if (width() > 0)
        setValue(static_cast<qreal>(x) / width());
}

void LumoVoiceSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int barHeight = 4;
    const QRect bar(0, (height() - barHeight) / 2, width(), barHeight);
    if (!m_back.isNull())
        painter.drawPixmap(bar, m_back);
    // The progress width follows the value: on a 200-pixel bar, 0.25 gives 50 pixels.
    const QRect done(bar.left(), bar.top(), qRound(bar.width() * m_value), bar.height());
    if (isEnabled() && !m_progress.isNull() && done.width() > 0)
        painter.drawPixmap(done, m_progress);
    if (!m_thumb.isNull()) {
        QRect thumb(QPoint(0, 0), m_thumb.size());
        thumb.moveCenter(QPoint(done.right(), bar.center().y()));
        // The thumb is centred on the end of the progress but kept fully inside the widget.
        thumb.moveLeft(qBound(0, thumb.left(), qMax(0, width() - thumb.width())));
        painter.drawPixmap(thumb, m_thumb);
    }
}
