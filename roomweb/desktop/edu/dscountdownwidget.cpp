/*
 * Plays a countdown over a background image. start() sets the count, starts the one-second timer
 * and shows the widget. Each tick repaints and lowers the count, and the tick that takes the count
 * from 1 to 0 stops the timer, signals and hides the widget.
 */
#include "roomweb/desktop/edu/dscountdownwidget.h"

#include <QPainter>
#include <QTimer>

namespace {
const QString kFolder = QStringLiteral(":/theme/quarn2/img/edu/desktop/");
}

DsCountdownWidget::DsCountdownWidget(QWidget* parent)
    : QWidget(parent),
      m_timer(new QTimer(this)),
      m_background(kFolder + QStringLiteral("countdown_bg.png")),
      m_digits{QImage(kFolder + QStringLiteral("countdown_num_1.png")),
               QImage(kFolder + QStringLiteral("countdown_num_2.png")),
               QImage(kFolder + QStringLiteral("countdown_num_3.png"))} {
    // Precise: each digit shows for a whole second and the end comes after whole seconds,
    // where a coarse timer may end up to 5 % early.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &DsCountdownWidget::tick);
    setFixedSize(m_background.size());
}

DsCountdownWidget::~DsCountdownWidget() = default;

void DsCountdownWidget::start(int n) {
    m_count = n;
    m_timer->start();
    show();
}

void DsCountdownWidget::paintEvent(QPaintEvent*) {
    if (m_count == 0)
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
    // Counts above 3 have no digit image, so only the background shows until the count reaches 3.
    if (m_count >= 1 && m_count <= 3)
        painter.drawImage(0, 0, m_digits[m_count - 1]);
}

void DsCountdownWidget::tick() {
    update();
    // Example: start(3) paints 3 at once, and the ticks after 1, 2 and 3 seconds leave 2, 1 and 0;
    // the last of them ends the countdown.
    if (m_count-- == 1) {
        m_timer->stop();
        emit sigCountdownOver();
        hide();
    }
}
