// The page object "DsDesktop" of desktop sharing (under "Edu"): starts a share of a fixed
// area or of a followed window, tells the page the settled rectangle to capture (in the
// screen's pixels, with the monitor's index), when the countdown is over and when the
// share ended. GUI thread.
#pragma once

#include <QObject>
#include <QRect>
#include <QVariantList>
#include <memory>

class DsPresenterControler;
class QTimer;

class DsDesktop : public QObject {
    Q_OBJECT
public:
    // Sets the parent's property "DsDesktop" to this object.
    explicit DsDesktop(QObject* parent);
    ~DsDesktop() override;

    DsPresenterControler* controler() const { return m_controler.get(); }
    int monitorIndex() const { return m_index; }

    Q_INVOKABLE void enableDetailLog(bool on);
    // 0 a fixed area, 1 a followed window; false (and nothing started) while a share
    // exists and for other values.
    Q_INVOKABLE bool setShareMode(int v);
    Q_INVOKABLE void endShare();

signals:
    // [monitor index, left, top, right, bottom]: the rectangle after it stayed unchanged
    // for a second, in the screen's pixels, right and bottom inclusive.
    void geomotryChanged(QVariantList rect);
    void stop();
    void start();
    void sigWindowSelected();
    void sigWindowModeSelectStoped();

public slots:
    void onStop();
    void on_sigPromptGeomotryChanged(const QRect& r);
    void realUpdateGeo();

private:
    // The primary monitor's place in the monitors' enumeration and its scales.
    void _initDpi();
    void _createControler();

    std::unique_ptr<DsPresenterControler> m_controler;
    double m_horzScale = 0.0;
    double m_vertScale = 0.0;
    int m_index = 0;
    QTimer* m_debounce;
    QRect m_pending;
};
