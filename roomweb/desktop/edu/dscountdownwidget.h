// The 3-2-1 countdown shown in the middle of the shared area before the share starts:
// one digit a second over a background, then sigCountdownOver() and hidden.
#pragma once

#include <QImage>
#include <QWidget>

class QTimer;

class DsCountdownWidget : public QWidget {
    Q_OBJECT
public:
    explicit DsCountdownWidget(QWidget* parent);
    ~DsCountdownWidget() override;

    // Shows `n` first and counts down by one each second.
    void start(int n);
    int count() const { return m_count; }

signals:
    void sigCountdownOver();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void tick();

private:
    QTimer* m_timer;
    int m_count = 0;
    QImage m_background;
    QImage m_digits[3];
};
