// Pop-up browsers of this process made from a page's window options.
#include <windows.h>

#include <algorithm>
#include <limits>

#include "lumocefcore/browser.h"
#include "lumocefcore/coreapp.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/pages/lumoremotewindowservice.h"

namespace {

// The url as logged: its query and fragment may carry a ticket. The cut reads any 16-bit
// units, so text that is not valid UTF-16 is cut too.
QString loggedUrl(const QString& url) {
    const auto cut = std::find_if(url.begin(), url.end(), [](QChar c) {
        return c == QLatin1Char('?') || c == QLatin1Char('#');
    });
    return url.left(int(cut - url.begin()));
}

// The far edge of a rectangle the other process gives: an extent that would pass the
// largest or smallest coordinate stops there instead of overflowing.
LONG farEdge(int start, int extent) {
    // Summed in 64 bits, then clamped to LONG. Example: start 2147483000 with extent 1000 gives
    // 2147484000, which is clamped to 2147483647; a negative extent can likewise stop at LONG's
    // minimum.
    return LONG(std::clamp<qint64>(qint64(start) + extent, std::numeric_limits<LONG>::min(),
                                   std::numeric_limits<LONG>::max()));
}

// Reads a list of [x, y, width, height] lists into RECTs of left, top, right and bottom. Elements
// with fewer than four entries are skipped, entries past the fourth are ignored, and a value that
// is not a list gives no rects. Example: [10, 20, 100, 30] becomes {10, 20, 110, 50}.
std::vector<RECT> captionRects(const QVariant& value) {
    std::vector<RECT> rects;
    for (const QVariant& element : value.toList()) {
        const QVariantList r = element.toList();
        if (r.size() < 4)
            continue;
        const int x = r[0].toInt();
        const int y = r[1].toInt();
        rects.push_back(RECT{x, y, farEdge(x, r[2].toInt()), farEdge(y, r[3].toInt())});
    }
    return rects;
}

}  // namespace

void LumoRemoteWindowBrowserCreator::bringToFront(LumoCefBrowser* browser) {
    // Expects a browser with a window.
    const HWND window = browser->window()->hwnd();
    SetForegroundWindow(window);
    BringWindowToTop(window);
}

QVariantMap LumoRemoteWindowBrowserCreator::answerMap(LumoCefBrowser* browser) {
    // The window handle goes out as a 32-bit unsigned number; "isOsr" tells the caller which
    // process made the browser.
    return QVariantMap{
        {QStringLiteral("windowId"), browser->windowId()},
        {QStringLiteral("windowHandle"),
         quint32(reinterpret_cast<uintptr_t>(browser->window()->hwnd()))},
        {QStringLiteral("cefId"), browser->cefId()},
        {QStringLiteral("isOsr"), isOsrProcess()},
    };
}

QVariantMap LumoRemoteWindowBrowserCreator::createBrowser(const QVariantMap& param) {
    // Both helpers look keys up by Latin-1 name; value gives the fallback when the key is absent.
    auto value = [&param](const char* key, const QVariant& fallback = QVariant()) {
        return param.value(QLatin1String(key), fallback);
    };
    auto has = [&param](const char* key) { return param.contains(QLatin1String(key)); };

    const QString url = value("url").toString();
    BrowserWindowOptions options;
    options.transparent = value("transparent", false).toBool();
    options.topMost = value("topMost", false).toBool();
    options.frameless = value("frameless", false).toBool();
    options.showInTaskbar = value("showInTaskbar", false).toBool();
    options.width = value("width", 800).toInt();
    options.height = value("height", 600).toInt();
    options.visible = value("visible", true).toBool();
    options.parentHandle = value("parentHandle", 0).toInt();
    options.resizable = value("resizable", true).toBool();
    // Position, border, caption rects and shared memory name are set only when the page gives
    // them; otherwise the options keep their own defaults.
    if (has("x"))
        options.x = value("x").toInt();
    if (has("y"))
        options.y = value("y").toInt();
    if (has("border"))
        options.border = value("border").toInt();
    if (has("captionRects"))
        options.captionRects = captionRects(value("captionRects"));
    if (has("sharemem"))
        options.sharemem = lumo::toClientText(value("sharemem").toString());

    // Absent keys log as the word null, which tells them apart from a given 0 or an empty text.
    auto orNull = [&](const char* key) {
        return has(key) ? value(key).toString() : QStringLiteral("null");
    };
    LUMO_LOG("cefchannel", 1) << "url:" << loggedUrl(url) << ",transparent:" << options.transparent
                              << ",topMost:" << options.topMost
                              << ",frameless:" << options.frameless
                              << ",showInTaskbar:" << options.showInTaskbar
                              << ",width:" << options.width << ",height:" << options.height
                              << ",visible:" << options.visible
                              << ",parentHandle:" << options.parentHandle
                              << ",resizable:" << options.resizable
                              << ",sharemem:" << orNull("sharemem") << ",x:" << orNull("x")
                              << ",y:" << orNull("y");

    lumo::AppContext* app = lumo::AppContext::current();
    const bool osr = isOsrProcess();
    options.osr = osr;
    options.reserved = 1;
    QSharedPointer<LumoCefBrowser> browser;
    // Only an OSR process copies the core's OSR browser mode value into the options.
    if (osr)
        options.osrBrowserModeValue = LumoCefCoreApp::getInstance()->getOsrBrowserModeValue();
    // The app makes it with the browser creator of its process: the OSR host's there.
    if (app)
        browser = app->createPopupBrowser(url, options);
    // No app context, or a creation that gives nothing, yields an empty map, which callers read as
    // failure.
    if (!browser)
        return QVariantMap();
    // Hidden windows are not raised.
    if (options.visible)
        bringToFront(browser.data());
    return answerMap(browser.data());
}
