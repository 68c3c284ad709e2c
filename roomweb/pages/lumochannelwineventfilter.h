// Tells the main window object when the client's channel frame window is activated or
// deactivated: it watches the frame's WM_ACTIVATE and never consumes a message.
//
// Made by CefApi::Window on its first getIsActiveWnd and installed on the frame, which
// does not own it: the window object takes it off the frame before freeing it.
#pragma once

#include "gexfw/framewindow.h"

namespace CefApi {

class LumoChannelWinEventFilter : public KZAbstractWinEvenFilter {
    Q_OBJECT
public:
    explicit LumoChannelWinEventFilter(QWidget* frame);

    bool winEvent(MSG* msg, long* result) override;

signals:
    void isActiveWnd(bool active);
};

}  // namespace CefApi
