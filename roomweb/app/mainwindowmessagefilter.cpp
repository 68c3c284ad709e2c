/*
 * Answers the window's hit tests. Border hits and page-caption hits become HTTRANSPARENT; every
 * other message is left unhandled.
 */
#include "roomweb/app/mainwindowmessagefilter.h"

bool MainWindowMessageFilter::filter(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_NCHITTEST)
        return false;
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_window->hwnd(), &point);
    int value = HTTRANSPARENT;
    // Only client-area points ask the page; non-caption answers are kept.
    if (m_window->hitTestBorder(point) == HTCLIENT) {
        value = m_window->hitTestCaption(point);
        if (value == HTCAPTION)
            value = HTTRANSPARENT;
    }
    *result = value;
    return true;
}
