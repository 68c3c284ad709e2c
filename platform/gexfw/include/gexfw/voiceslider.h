// The client's volume slider, as its layout files use it: a value from 0 to 1 shown as a
// bar with a thumb, changed by the mouse. Partly emulated: the pictures are drawn
// stretched, without the client's theme. GUI thread only.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class LumoVoiceSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(qreal maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(QString styleId READ styleId WRITE setStyleId)
    Q_PROPERTY(QString thumbImage READ thumbImage WRITE setThumbImage)
    Q_PROPERTY(QString backImage READ backImage WRITE setBackImage)
    Q_PROPERTY(QString voiceImage READ voiceImage WRITE setVoiceImage)
    Q_PROPERTY(QString disvoiceImage READ disvoiceImage WRITE setDisvoiceImage)
    Q_PROPERTY(QString progressImage READ progressImage WRITE setProgressImage)
public:
    explicit LumoVoiceSlider(QWidget* parent = nullptr);

    qreal value() const { return m_value; }
    // Kept within 0 to 1; valueChanged follows a change.
    void setValue(qreal value);
    // The number the whole bar stands for; kept for the owner, not used in drawing.
    qreal maxValue() const { return m_maxValue; }
    void setMaxValue(qreal value) { m_maxValue = value; }

    QString styleId() const { return m_styleId; }
    void setStyleId(const QString& id) { m_styleId = id; }
    QString thumbImage() const { return m_thumbPath; }
    void setThumbImage(const QString& path);
    QString backImage() const { return m_backPath; }
    void setBackImage(const QString& path);
    QString voiceImage() const { return m_voicePath; }
    void setVoiceImage(const QString& path) { m_voicePath = path; }
    QString disvoiceImage() const { return m_disvoicePath; }
    void setDisvoiceImage(const QString& path) { m_disvoicePath = path; }
    QString progressImage() const { return m_progressPath; }
    void setProgressImage(const QString& path);

signals:
    void valueChanged(qreal value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _setFromX(int x);

    qreal m_value = 0;
    qreal m_maxValue = 1;
    QString m_styleId;
    QString m_thumbPath;
    QString m_backPath;
    QString m_voicePath;
    QString m_disvoicePath;
    QString m_progressPath;
    QPixmap m_thumb;
    QPixmap m_back;
    QPixmap m_progress;
};
