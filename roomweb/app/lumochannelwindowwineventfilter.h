// Keeps the docked main browser in step with the client's channel frame window: its
// size, the snap windows, keyboard focus and activation. Installed on the frame when the
// browser docks and removed and deleted by the app when the browser closes. GUI thread.
#pragma once

#include <windows.h>

#include <QSharedPointer>
#include <QTimer>

#include "gexfw/framewindow.h"

class LumoCefBrowser;

class LumoChannelWindowWinEventFilter : public KZAbstractWinEvenFilter {
    Q_OBJECT
public:
    LumoChannelWindowWinEventFilter(QWidget* frame, QSharedPointer<LumoCefBrowser> browser);
    ~LumoChannelWindowWinEventFilter() override;

    bool winEvent(MSG* msg, long* result) override;
    int altPollInterval() const { return m_altTimer.interval(); }

public slots:
    void on_checkAltTimeout();

private:
    void _resizeForRepaint();
    HWND _browserWindow() const;

    QSharedPointer<LumoCefBrowser> m_browser;
    // Tick count of the last Alt press or restore: activation focuses the browser only
    // shortly after one, so that a click elsewhere does not steal the focus back.
    quint32 m_lastAltTime = 0;
    QTimer m_altTimer;
};
