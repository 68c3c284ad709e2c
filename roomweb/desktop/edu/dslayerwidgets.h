// The share-area frame's click and key layers: a shining mark where the presenter clicks
// and a fading caption of the keys pressed. Nothing shows them or feeds them input yet;
// their timers run only while they are shown.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QTimer;

class DsCursorLayerWidget : public QWidget {
    Q_OBJECT
public:
    explicit DsCursorLayerWidget(QWidget* parent);
    ~DsCursorLayerWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void tick();
    void onHide();

private:
    QImage m_brush;
    QImage m_shining;
    bool m_pressed = false;
    int m_hideCount = 5;
    int m_step = -1;
    QTimer* m_stepTimer;
    QTimer* m_hideTimer;
};

class DsKeyboardLayerWidget : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by `parent`.
    explicit DsKeyboardLayerWidget(QWidget* parent);
    ~DsKeyboardLayerWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void tick();

private:
    QString m_caption;
    double m_opacity = 1.0;
    QTimer* m_fadeTimer;
};
