/*
 * Forwards the frame's WM_ACTIVATE as isActiveWnd, true for any wParam except WA_INACTIVE (zero).
 */
#include "roomweb/pages/lumochannelwineventfilter.h"

#include "roomweb/core/boundary.h"

namespace CefApi {

LumoChannelWinEventFilter::LumoChannelWinEventFilter(QWidget* frame)
    : KZAbstractWinEvenFilter(frame) {}

bool LumoChannelWinEventFilter::winEvent(MSG* msg, long* result) {
    (void)result;
    lumo::guarded("LumoChannelWinEventFilter::winEvent", [&] {
        if (msg && msg->message == WM_ACTIVATE)
            emit isActiveWnd(msg->wParam != 0);
    });
    // Never consumed, so the frame still handles the message.
    return false;
}

}  // namespace CefApi
