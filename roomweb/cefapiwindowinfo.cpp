// The window information of a browser: it reads the app's process values, so it is
// built with the app rather than with the window object.
#include "roomweb/jsapi/cefapiwindow.h"
#include "lumocefcore/browser.h"
#include "roomweb/roomwebapp.h"

namespace CefApi {

QVariantMap Window::getBrowserWindowInfo(LumoCefBrowser* browser) {
    if (!browser)
        return QVariantMap();
    // Without an app (a window that outlives it) there is no channel window to name.
    RoomwebApp* app = RoomwebApp::current();
    const HWND own = browser->window() ? browser->window()->hwnd() : nullptr;
    return QVariantMap{
        {QStringLiteral("windowId"), browser->windowId()},
        {QStringLiteral("windowHandle"), quint32(reinterpret_cast<uintptr_t>(own))},
        {QStringLiteral("cefId"), browser->cefId()},
        {QStringLiteral("isOsr"), app && app->isOsr()},
        {QStringLiteral("channelWindowHandle"),
         app ? quint32(reinterpret_cast<uintptr_t>(app->channelWindowHandle())) : 0u},
    };
}

}  // namespace CefApi
