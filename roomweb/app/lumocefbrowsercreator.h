// Starts CEF in the client's CEF wrapper once per process and creates browsers through
// it; gives every new browser its page-facing window object and takes it away again
// when the browser closes.
//
// Owned (as a QObject child) by the app of the process: RoomwebApp in the client
// process, LumoCefOsrApp in the OSR host. GUI thread only, except CrashCallBack.
#pragma once

#include <windows.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <map>
#include <memory>

#include "lumocefcore/browser.h"

class LumoCefCoreApp;
namespace CefApi {
class Window;
}
namespace CrashReportHelper {
class CrashSharedMemMgr;
}
namespace weftrpc {
class Qt4FarObjectNode;
}

class LumoCefBrowserCreator : public QObject {
    Q_OBJECT
public:
    explicit LumoCefBrowserCreator(QObject* parent);
    ~LumoCefBrowserCreator() override;

    // The module handle of roomweb, shared by every creator of the process. The owner
    // sets it just before initCef and calls initCef only while it is null, so that CEF
    // starts once per process.
    static HMODULE moduleHandle();
    static void setModuleHandle(HMODULE module);
    void setOsrHost(bool osrHost) { m_osrHost = osrHost; }
    bool isOsrHost() const { return m_osrHost; }

    // The result of the core's init: negative in the browser process, the exit code of
    // the process in a CEF sub-process.
    int initCef();
    // A stand-alone browser process runs its message loop here and stops CEF after it;
    // a CEF sub-process returns at once.
    int run();
    QSharedPointer<LumoCefBrowser> createBrowser(const QString& url,
                                                 const BrowserWindowOptions& options);
    QSharedPointer<LumoCefBrowser> createPopupBrowser(const QString& url,
                                                      const BrowserWindowOptions& options);

    // Command-line readers (see cefcommandline.h for how keys are found).
    static bool isBrowserProcess();
    static bool isHighDpi();
    static QString getCefProcessTypeSuffix();
    static quint64 getMyImid();
    static quint64 getMyUid();
    static QString getPerformMonitorId();
    static QString getDebugPortArg();
    // The web component's version text and the user agent of the process's browsers.
    static QString _getComponentVersionText();
    static QString _getUserAgent();

    // Given to the crash-report library; runs on the crashing thread, so it allocates
    // nothing and touches no state of a creator.
    static int CrashCallBack(void* crashInfo, const char* stack, int length);

public slots:
    void on_onBrowserCreated(int cefBrowserId);
    void on_onBrowserClosed(int cefBrowserId);

private:
    static QString _getComName();
    static QString _getCefContainerCmdArgs();
    static QString _getComponentCmdArg();
    static quint32 _getComponentVersionNumber();
    static QString _getSubProcessPath();
    static void _setDpiAwareness();
    static void cefMessageLoop();
    void _initCrash();
    void _reportCefLoad(quint64 uid);
    void _reportCefInit(qint64 elapsedMs);
    void _appendSubProcessArgs(quint64 uid);
    void _connectPageEvents();
    void _connectBrowserEvents();
    // The node a window of a browser is published on: the OSR host's own node for its
    // OSR browsers, the app's main node in the client process; null for none.
    weftrpc::Qt4FarObjectNode* _nodeFor(const LumoCefBrowser* browser) const;
    weftrpc::Qt4FarObjectNode* _publishingNode() const;
    void _dropWindow(int cefBrowserId);

    LumoCefCoreApp* m_core;
    bool m_osrHost = false;
    std::unique_ptr<CrashReportHelper::CrashSharedMemMgr> m_crashSharedMem;
    // Every window object made here, so that each is freed when its browser closes,
    // whether or not the binding was given it.
    std::map<int, std::unique_ptr<CefApi::Window>> m_windows;
};

// The own uid: the client's, else the number after "-myuid " on the command line.
quint64 getMyUid();
// The page that warms up the network stack when CEF is preloaded.
QString prefetchPageUrl();
