// The window information of a browser, with the app's process values.
#include "roomweb/pages/cefapiwindow.h"

#include "lumocefcore/browser.h"
#include "roomweb/host/appcontext.h"

namespace CefApi {

QVariantMap Window::getBrowserWindowInfo(LumoCefBrowser* browser) {
    if (!browser)
        return QVariantMap();
    // Without an app (a window that outlives it) there is no channel window to name.
    lumo::AppContext* app = lumo::AppContext::current();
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
