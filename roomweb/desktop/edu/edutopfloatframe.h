// The base of the presenter's windows in desktop sharing (toolbar, share-area frame,
// window picker): a frameless window with a see-through background that stays above the
// others and cannot be minimised.
#pragma once

#include <QWidget>

class QTimer;

class EduQTopFloatFrame : public QWidget {
    Q_OBJECT
public:
    explicit EduQTopFloatFrame(QWidget* parent);
    ~EduQTopFloatFrame() override;

    // On: raises the window to the top-most band every 2000 ms while it is visible.
    void setKeepTop(bool on);

protected:
    // Swallows the system's minimise and restore commands; everything else goes on.
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private slots:
    // Subclasses may declare a slot of this name; the timer keeps calling this one.
    void _onKeepTop();

private:
    QTimer* m_keepTopTimer;
};
