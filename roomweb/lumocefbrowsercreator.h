// Starts CEF in the client's CEF wrapper once per process and creates browsers through
// it. Owned (as a QObject child) by the app of the process.
#pragma once

#include <windows.h>

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "lumocefcore/browser.h"

class LumoCefCoreApp;

class LumoCefBrowserCreator : public QObject {
    Q_OBJECT
public:
    explicit LumoCefBrowserCreator(QObject* parent);

    static HMODULE moduleHandle();
    static void setModuleHandle(HMODULE module);
    void setOsrHost(bool osrHost) { m_osrHost = osrHost; }

    bool initCef();
    // The browser process's message loop; returns at once in a CEF sub-process.
    int run();
    QSharedPointer<LumoCefBrowser> createPopupBrowser(const QString& url,
                                                      const BrowserWindowOptions& options);

private:
    LumoCefCoreApp* m_core;
    bool m_osrHost = false;
};

// The own uid: the number after "-myuid " on the process command line, 0 without one.
quint64 getMyUid();
// The page that warms up the network stack when CEF is preloaded.
QString prefetchPageUrl();
