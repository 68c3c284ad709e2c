// The plug-in's one long-lived object in a process: the client's component root, the
// CEF core, the browser creator, the main browser of the current channel entry, the
// per-entry page objects, the remote-object nodes and the per-entry state.
//
// Everything here runs on the client's GUI thread and is unlocked. The class is split
// across files by concern: roomwebapp.cpp (singleton, init, teardown, small operations),
// roomwebapp_entry.cpp (channel entry and the channel events), roomwebapp_browser.cpp
// (the main browser), roomwebapp_popups.cpp (pop-up windows).
#pragma once

#include <windows.h>

#include <QColor>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <atomic>
#include <map>
#include <string>

#include "client/channelservice.h"
#include "kzbase/commgr.h"
#include "kzbase/sigslot.h"

class HardwareApi;
class LumoCefBrowser;
class LumoCefBrowserCreator;
class LumoCefCoreApp;
class LumoCefV8BindApp2;
class LumoFileDialogDelegate;
class LumoLocalStorage;
class LumoQuarnReport;
class LumoRemoteWindowService;
class LumoRemoteWindowServiceClient;
class LumoRemoteWindowServiceWrapper;
class LumoRoot;
class SoftwareApi;
struct BrowserWindowOptions;
namespace weftrpc {
class Qt4FarObjectNode;
}

// Set when the channel is left and cleared at each entry; tasks on the thread pool
// deliver their results only while it is clear.
extern std::atomic<bool> g_channelLefted;

class RoomwebApp : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // The app, made on the first call (no lock: the client calls from one thread).
    static RoomwebApp* instance();
    // Deletes the app when it exists; never makes one.
    static void destroy();
    static bool exists();

    // Once per process; false (and nothing further changed) without the component root.
    bool init(bool preload);
    // The side of the exported Run: the browser process's message loop.
    int run();
    // One channel entry (also called by init when not preloading).
    void initCefWeb();

    comptr<IKZComRoot> comRoot() const { return m_comRoot; }
    QObject* localStorage() const;
    bool isChannelJoined() const { return m_channelJoined; }
    bool isOsr() const;
    void setOsr();
    static HINSTANCE moduleHandle();
    static void setModuleHandle(HINSTANCE module);
    static QString componentName() { return QStringLiteral("quarn2"); }
    QString rootText() const;
    QString infoText() const { return m_jsResourceDir; }
    int debugPort() const;
    weftrpc::Qt4FarObjectNode* mainNode() const { return m_mainNode; }
    LumoRemoteWindowServiceWrapper* remoteWindowService() const;
    LumoCefBrowserCreator* browserCreator() const { return m_browserCreator; }
    bool hasMainBrowser() const { return !m_mainBrowser.isNull(); }
    void focusBrowser();
    QString configValue(const QString& key) const;
    QString testIniAllInfo() const;
    void notifyHostExit();
    QSharedPointer<LumoCefBrowser> createPopupBrowser(const QString& url,
                                                      const BrowserWindowOptions& options);
    void applyWindowIdList(const QVariantList& ids);

    // The per-entry objects (null outside a channel entry).
    LumoRoot* root() const;
    weftrpc::Qt4FarObjectNode* entryNode() const { return m_entryNode; }
    HANDLE monitorSwitchMutex() const { return m_monitorSwitchMutex; }

signals:
    void channelLeftSignal();

public slots:
    void on_channelJoined(quint32 sid, QString channelName, quint32 asid, quint32 userCount,
                          quint32 logoIndex, QString customLogoURL, bool bIsLimit, int style);
    void on_channelLeft(int sytle, quint32 channelId, quint32 subChannelId);
    void on_channelTemplateChanged(quint32 sid, quint32 subsid, quint32 oldTemplateId,
                                   quint32 newTemplateId);
    void on_openBrowserWindow(QVariantMap param, bool ifNotExistThenCreateOsrBrowser);
    void on_onRenderProcessTerminated(int browserId, qint64 frameId, int errorCode,
                                      QString errorText, QString failedUrl);
    void on_onBrowserCreated(int cefBrowserId);
    void on_configReadyNotify(const std::map<std::string, std::string>& config);
    void on_closeBrowserForNetwork();

public:
    Q_INVOKABLE void cachePopupWindowIds(int id, quint32 hwnd);
    Q_INVOKABLE void closeCefWeb();

private:
    RoomwebApp();
    ~RoomwebApp() override;

    bool _initComRoot();
    void _registerJsResource();
    void _initCefNetwork();
    void _applyMonitorSwitch(const QString& value);
    void _createMainNode();
    void _createEntryNode();
    void _deleteEntryNode();
    void _deleteEntryObjects();
    void _deleteNodes();

    bool m_inited = false;
    bool m_osr = false;
    comptr<IKZComRoot> m_comRoot;
    LumoCefCoreApp* m_coreApp = nullptr;
    LumoCefV8BindApp2* m_v8BindApp = nullptr;
    QSharedPointer<LumoCefBrowser> m_mainBrowser;
    LumoCefBrowserCreator* m_browserCreator = nullptr;
    QPointer<LumoRoot> m_root;
    QPointer<LumoLocalStorage> m_localStorage;
    QPointer<HardwareApi> m_hardwareApi;
    QPointer<SoftwareApi> m_softwareApi;
    quint32 m_curTempleId = 0xFFFFFFFF;
    quint32 m_curSid = 0;
    quint32 m_curSubSid = 0;
    bool m_channelJoined = false;
    LumoQuarnReport* m_report = nullptr;
    QMap<int, quint32> m_popupWindows;
    QMap<int, QMap<int, int>> m_snapWindows;
    QRect m_lastFrameRect{0, 0, -1, -1};
    weftrpc::Qt4FarObjectNode* m_mainNode = nullptr;
    weftrpc::Qt4FarObjectNode* m_entryNode = nullptr;
    LumoRemoteWindowServiceClient* m_windowServiceClient = nullptr;
    QPointer<LumoRemoteWindowService> m_remoteWindowService;
    HANDLE m_monitorSwitchMutex = nullptr;
    quint64 m_entryCount = 0;
    quint32 m_cookie = 1;
    LumoFileDialogDelegate* m_fileDialogDelegate = nullptr;
    QString m_jsResourceDir;
    QSharedPointer<LumoCefBrowser> m_prefetchBrowser;
};

// True when the process is the client itself (its program or main-frame library is loaded).
bool isInsideClientProcess();
// The folder of the JavaScript package: the newest matching one of the game feature, or
// "localjspkg" beside this library.
QString jsPackageDir();
