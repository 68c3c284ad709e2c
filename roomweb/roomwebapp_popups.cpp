// Pop-up browser windows opened for pages and the client.
#include "roomwebapp.h"

#include "logrecord.h"

static const char* const kTag = "cefchannel";

void RoomwebApp::on_openBrowserWindow(QVariantMap param, bool ifNotExistThenCreateOsrBrowser) {
    LUMO_LOG(kTag, 1) << "on_openBrowserWindow, url="
                      << param.value(QStringLiteral("url")).toString()
                      << ", osr=" << ifNotExistThenCreateOsrBrowser;
}

void RoomwebApp::cachePopupWindowIds(int id, quint32 hwnd) {
    // An id that is already cached gets its handle replaced.
    m_popupWindows.insert(id, hwnd);
}

void RoomwebApp::applyWindowIdList(const QVariantList& ids) {
    // Ids that are not in the map are ignored; a value that is not a number reads as 0 and removes
    // entry 0.
    for (const QVariant& id : ids)
        m_snapWindows.remove(id.toInt());
}
