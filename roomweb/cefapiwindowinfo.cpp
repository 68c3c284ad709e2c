// The window information of a browser: it reads the app's process values, so it is
// built with the app rather than with the window object.
#include "roomweb/jsapi/cefapiwindow.h"
#include "lumocefcore/browser.h"
#include "roomweb/roomwebapp.h"

namespace CefApi {

QVariantMap Window::getBrowserWindowInfo(LumoCefBrowser* browser) {
    if (!browser)
        return QVariantMap();
    RoomwebApp* app = RoomwebApp::instance();
    const HWND own = browser->window() ? browser->window()->hwnd() : nullptr;
    return QVariantMap{
        {QStringLiteral("windowId"), browser->windowId()},
        {QStringLiteral("windowHandle"), quint32(reinterpret_cast<uintptr_t>(own))},
        {QStringLiteral("cefId"), browser->cefId()},
        {QStringLiteral("isOsr"), app->isOsr()},
        {QStringLiteral("channelWindowHandle"),
         quint32(reinterpret_cast<uintptr_t>(app->channelWindowHandle()))},
    };
}

}  // namespace CefApi
