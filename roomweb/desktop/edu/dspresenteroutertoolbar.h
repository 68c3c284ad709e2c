// The presenter's floating toolbar during a desktop share: a drag handle, the fixed-area
// button, the window button (opens the window picker), the button that shows or hides
// the client's channel window, and the stop button. It stands at the top centre of the
// primary screen's work area and is dragged only within it.
#pragma once

#include <windows.h>

#include "roomweb/desktop/edu/dsscreen.h"
#include "roomweb/desktop/edu/edutopfloatframe.h"

class DsWindowSelector;
class QLabel;
class QPushButton;

// The stop button: one click asks to end the share, without confirmation.
class DsStopConfirmButton : public QWidget {
    Q_OBJECT
public:
    explicit DsStopConfirmButton(QWidget* parent);
    ~DsStopConfirmButton() override;

    QPushButton* button() const { return m_button; }

signals:
    void confirmed();

private slots:
    void _onCurrQualityBtnToggled(bool checked);

private:
    QPushButton* m_button;
};

class DsPresenterOuterToolbar : public EduQTopFloatFrame {
    Q_OBJECT
public:
    explicit DsPresenterOuterToolbar(QWidget* parent);
    ~DsPresenterOuterToolbar() override;

    // Marks the fixed-area button (then disabled) or the window button (still clickable,
    // to choose another window).
    void markFixedMode();
    void markFollowMode();
    // No button marked, the size fitted and the toolbar back at the top centre.
    void resetButtons();

    QPushButton* fixedModeButton() const { return m_fixedModeBtn; }
    QPushButton* windowModeButton() const { return m_windowModeBtn; }
    QPushButton* channelButton() const { return m_channelBtn; }
    DsWindowSelector* windowSelector() const { return m_selector; }

signals:
    void sigStop();
    void sigFixedModeSelected();
    void sigWindowModeSelected(HWND hwnd);
    void sigWindowModeSelectStoped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void _onFixedModeBtnPressed();
    void _onFollowedWindowBtnPressed();
    void _onFollowedWindowSelected(HWND hwnd);
    void _onChannelBtnPressed();
    void _onStopBtnClicked();
    // Places the toolbar at the top centre of the primary screen's work area.
    void _onKeepTop();

private:
    void _markModeButton(QPushButton* button);

    QLabel* m_handle;
    QPushButton* m_fixedModeBtn;
    QPushButton* m_windowModeBtn;
    DsWindowSelector* m_selector;
    QPushButton* m_channelBtn;
    DsStopConfirmButton* m_stopBtn;
    bool m_dragging = false;
    QPoint m_pressPoint;
};
