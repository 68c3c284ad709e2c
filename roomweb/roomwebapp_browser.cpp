// The main browser of a channel entry and the CEF core's browser events.
#include "roomwebapp.h"

#include "logrecord.h"
#include "jsapi/lumoroot.h"
#include "lumocefcore/browser.h"
#include "lumoutils.h"

static const char* const kTag = "cefchannel";

void RoomwebApp::closeCefWeb() {
    LUMO_LOG(kTag, 1) << "closeCefWeb";
    // With no main browser this does nothing; reset drops this object's share after close.
    if (m_mainBrowser) {
        m_mainBrowser->close();
        m_mainBrowser.reset();
    }
}

void RoomwebApp::on_onRenderProcessTerminated(int browserId, qint64, int errorCode, QString,
                                              QString) {
    // Only logged; the browser is neither closed nor made again here.
    LUMO_LOG(kTag, 1) << "on_onRenderProcessTerminated, browserId=" << browserId
                      << ", errorCode=" << errorCode;
}

void RoomwebApp::on_onBrowserCreated(int cefBrowserId) {
    LUMO_LOG(kTag, 1) << "on_onBrowserCreated, cefBrowserId=" << cefBrowserId;
}

// The new main browser starts hidden; the page shows it when it is ready.
void RoomwebApp::createCefWeb(const QString& url) {
    LUMO_LOG(kTag, 1) << url;
    // Closing first keeps at most one main browser.
    if (m_mainBrowser)
        closeCefWeb();
    // The root is set up with the component root before the new page loads.
    if (m_root)
        m_root->init(m_comRoot);
    m_isFirstBrowser = false;
    BrowserWindowOptions options;
    options.url = url;
    options.frameless = true;
    options.transparent = false;
    options.resizable = true;
    options.topMost = false;
    options.visible = false;
    // Border and size go through dpiScaled, so they grow with the display scaling.
    options.border = dpiScaled(2, nullptr);
    options.width = dpiScaled(800, nullptr);
    options.height = dpiScaled(600, nullptr);
    // The shared pointer owns the browser until closeCefWeb or a channel leave resets it.
    m_mainBrowser = QSharedPointer<LumoCefBrowser>::create(options);
    LUMO_LOG("Channel", 1) << "create cef web, url=" << url;
}
