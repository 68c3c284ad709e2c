// The presenter's side of one desktop share: owns the toolbar and the share-area frame,
// knows the mode (0 none chosen yet, 1 a fixed area, 2 following a window) and the
// shared rectangle, and follows the chosen window every 30 ms. Rectangles are logical
// pixels with Qt's inclusive right and bottom.
#pragma once

#include <windows.h>

#include <QObject>
#include <QRect>
#include <memory>

#include "roomweb/desktop/edu/dsscreen.h"

class DsPresenterOuterToolbar;
class DsPresenterPromptFrame;
class QTimer;

class DsPresenterControler : public QObject {
    Q_OBJECT
public:
    DsPresenterControler();
    // The frame goes first, then the toolbar with its picker and stop button.
    ~DsPresenterControler() override;

    DsPresenterOuterToolbar* toolbar() const { return m_toolbar.get(); }
    DsPresenterPromptFrame* frame() const { return m_frame.get(); }
    int mode() const { return m_mode; }
    QRect currentRect() const { return m_current; }
    HWND followedWindow() const { return m_followed; }

signals:
    void sigPreStart();
    void sigStart();
    void sigStop();
    void sigPromptGeomotryChanged(const QRect& rect);
    void sigWindowSelected();
    void sigWindowModeSelectStoped();

public slots:
    void onSigPublishingState(uint elapsed, uint count);
    void onSigFixedModeSelected();
    void onSigWindowModeSelected(HWND hwnd);

private slots:
    void _onSigCountdownOver();
    void _onSigStop();
    void _onSigPromptGeomotryChanged(const QRect& rect);
    void _onFollowTarget();
    void _stopAutoFollow();

private:
    // Keeps the rectangle 5 pixels inside the primary screen.
    static void _fitInScreen(QRect& r);
    void _resetPresent();
    void _startPresent();

    int m_mode = 0;
    QRect m_current;
    QRect m_kept;
    HWND m_followed = nullptr;
    QTimer* m_followTimer;
    bool m_started = false;
    std::unique_ptr<DsPresenterOuterToolbar> m_toolbar;
    std::unique_ptr<DsPresenterPromptFrame> m_frame;
};
