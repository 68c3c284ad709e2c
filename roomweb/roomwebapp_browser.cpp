// The main browser of a channel entry and the CEF core's browser events.
#include "roomwebapp.h"

#include "logrecord.h"
#include "lumocefcore/browser.h"

static const char* const kTag = "cefchannel";

void RoomwebApp::closeCefWeb() {
    LUMO_LOG(kTag, 1) << "closeCefWeb";
    if (m_mainBrowser) {
        m_mainBrowser->close();
        m_mainBrowser.reset();
    }
}

void RoomwebApp::on_onRenderProcessTerminated(int browserId, qint64, int errorCode, QString,
                                              QString) {
    LUMO_LOG(kTag, 1) << "on_onRenderProcessTerminated, browserId=" << browserId
                      << ", errorCode=" << errorCode;
}

void RoomwebApp::on_onBrowserCreated(int cefBrowserId) {
    LUMO_LOG(kTag, 1) << "on_onBrowserCreated, cefBrowserId=" << cefBrowserId;
}
