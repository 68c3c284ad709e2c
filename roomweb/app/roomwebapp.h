// The plug-in's one long-lived object in a process: the client's component root, the
// CEF core, the browser creator, the main browser of the current channel entry, the
// per-entry page objects, the remote-object nodes and the per-entry state.
//
// Everything here runs on the client's GUI thread and is unlocked. The class is split
// across files by concern: roomwebapp.cpp (singleton, init, teardown, small operations),
// roomwebapp_entry.cpp (channel entry and its landing page), roomwebapp_channelevents.cpp
// (the channel events), roomwebapp_browser.cpp and roomwebapp_docking.cpp (the main
// browser and its place in the channel window), roomwebapp_popups.cpp (pop-up and snap
// windows).
#pragma once

#include <windows.h>

#include <QColor>
#include <QElapsedTimer>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "client/channelservice.h"
#include "client/comstore.h"
#include "kzbase/commgr.h"
#include "kzbase/sigslot.h"
#include "roomweb/app/channelentry.h"
#include "roomweb/host/appcontext.h"

class GexFrameWindow;
class HardwareApi;
class LumoChannelWindowWinEventFilter;
class MainWindowMessageFilter;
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
class LumoSharedMemory;
class SoftwareApi;
struct BrowserWindowOptions;
namespace weftrpc {
class Qt4FarObjectNode;
}

// Set when the channel is left and cleared at each entry; tasks on the thread pool
// deliver their results only while it is clear.
extern std::atomic<bool> g_channelLefted;

class RoomwebApp : public lumo::AppContext, public sigslot::has_slots {
    Q_OBJECT
public:
    static constexpr quint32 kTemplateUnknown = ChannelEntryState::kTemplateUnknown;

    // The app, made on the first call (no lock: the client calls from one thread). Only
    // the exports and the OSR host's start make the app; everything else asks current().
    static RoomwebApp* instance();
    // The app when there is one, else null; never makes one.
    static RoomwebApp* current();
    // Deletes the app when it exists; never makes one.
    static void destroy();
    static bool exists() { return current() != nullptr; }

    // Once per process; false (and nothing further changed) without the component root.
    bool init(bool preload);
    // The side of the exported Run: the browser process's message loop.
    int run();
    // One channel entry (also called by init when not preloading).
    void initCefWeb();

    comptr<IKZComRoot> comRoot() const override { return m_comRoot; }
    QObject* localStorage() const;
    bool isChannelJoined() const override { return m_entry.joined; }
    bool isOsr() const override;
    void setOsr();
    QString rootText() const override;
    QString infoText() const override { return m_jsResourceDir; }
    // The page folders of the JavaScript package that the app has mapped onto their
    // origins ("https://<name>/", and "http://<name>/" where h5.ini asks for it).
    QStringList mappedResourceDirs() const override { return m_mappedResourceDirs; }
    int debugPort() const override;
    weftrpc::Qt4FarObjectNode* mainNode() const { return m_mainNode.get(); }
    LumoRemoteWindowServiceWrapper* remoteWindowService() const;
    LumoRemoteWindowServiceWrapper* remoteWindowWrapper() const override;
    LumoCefBrowserCreator* browserCreator() const { return m_browserCreator; }
    bool hasMainBrowser() const { return !m_mainBrowser.isNull(); }
    void focusBrowser() override;
    QString configValue(const QString& key) const override;
    QString testIniAllInfo() const;
    void notifyHostExit() override;
    QSharedPointer<LumoCefBrowser> createPopupBrowser(const QString& url,
                                                      const BrowserWindowOptions& options) override;

    // ---- The client's channel window ----
    // Null without the component root, the channel service's window interface or a frame.
    GexFrameWindow* channelFrameWindow() const override;
    HWND channelWindowHandle() const override;
    // True when the channel frame window has the keyboard focus.
    bool isMainWidgetFocused() const override;
    void activateMainWindow(bool simulateClick) override;
    void setBrowserBackgroundColor(const QColor& color) override;

    // ---- Pop-up and snap windows ----
    // Updates an existing window in place, or asks the OSR host's window service for a
    // new one; the future is finished at once when no service is there.
    Q_INVOKABLE QFuture<QVariantMap> openBrowserWindow(
        QVariantMap param, bool ifNotExistThenCreateOsrBrowser) override;
    void checkOsrProcess() override;
    void closePopupWindows() override;
    Q_INVOKABLE void addMovingSnapWindows(const QVariantList& list) override;
    void applyWindowIdList(const QVariantList& ids) override;
    // Called when the channel frame window moved or changed size.
    void onChannelWindowMoved();
    QMap<int, QMap<int, int>> snapWindows() const { return m_snapWindows; }
    QMap<int, quint32> popupWindows() const { return m_popupWindows; }

    // The per-entry objects (null outside a channel entry).
    LumoRoot* root() const;
    weftrpc::Qt4FarObjectNode* entryNode() const;
    HANDLE monitorSwitchMutex() const { return m_monitorSwitchMutex; }

    // ---- Channel entry and channel events ----
    // The landing URL of a kind: 0 the page for the current template (about:blank while
    // the channel or its template is unknown), 1 the template page, 2 only the "h5.ini"
    // override. The override, when set, answers every kind.
    QString _getUrl(int urlType);
    void readAiModeInfoFromSharedMem();
    void _handleInitialJoin(quint32 sid);
    // Also invoked queued by name; does nothing once the entry is gone.
    Q_INVOKABLE void _handleTemplateChange(quint32 subsid, quint32 newTemplateId,
                                           bool forceReload = false);
    // ---- Main browser ----
    // Creates the main browser on `url`, replacing the one there is.
    void createCefWeb(const QString& url);
    // The page showed itself (the main window object's show); docks on the first time.
    void setCefMainWindowShow(bool show) override;
    QSharedPointer<LumoCefBrowser> mainBrowser() const override { return m_mainBrowser; }
    quint32 curSid() const { return m_entry.sid; }
    quint32 curSubSid() const { return m_entry.subSid; }
    quint32 curTemplateId() const { return m_entry.templateId; }
    quint32 cookie() const { return m_cookie; }
    bool isCefChannel() const { return m_entry.isCefChannel; }
    bool isInAiMode() const { return m_entry.inAiMode; }
    bool isFirstLandingPending() const { return m_entry.firstLandingPending; }
    bool isFirstLandingTimerActive() const { return m_firstLandingTimer.isActive(); }
    const QTimer& firstLandingTimer() const { return m_firstLandingTimer; }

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
    void on_onBeforeBrowse(int browserId, qint64 frameId, QString url, bool user_gesture,
                           bool is_redirect);
    void on_onLoadStart(int browserId, qint64 frameId, int transition_type, QString url);
    void on_onLoadEnd(int browserId, qint64 frameId, int httpStatusCode, QString url);
    void on_onLoadError(int browserId, qint64 frameId, int errorCode, QString errorText,
                        QString failedUrl);
    void on_onCertificateError(int browserId, qint64 frameId, int cert_error, QString request_url);
    void injectLumoCefInnerValue(LumoCefBrowser* browser);
    void on_mainRootWnd_windowVisibleChanged(bool isVisible);
    void on_delayHideLeftSwitch();
    void mapDomainLocalResource();
    void _moveMovingSnapWindows();
    void on_configReadyNotify(const std::map<std::string, std::string>& config);
    void on_closeBrowserForNetwork();

    // ---- Channel entry and channel events ----
    void on_first_entryUrl();
    void handle_first_entryUrl_result(QString url, bool isTimeout, int code, quint32 rtt,
                                      quint32 cookie);
    void handle_first_entryUrl(QString url = QString(), bool isTimeout = false);
    void on_getTemplateLoad(QString name, quint32 id, ILumoTemplateSupport::Stage stage,
                            ILumoComStoreTaskPtr task);
    void writeCrashTemplateInfo();

public:
    Q_INVOKABLE void cachePopupWindowIds(int id, quint32 hwnd) override;
    Q_INVOKABLE void closeCefWeb() override;

private:
    // A crashed render process's browser is replaced from the event loop, never inside
    // its own event; nothing happens when `cefBrowserId` is no longer the main browser.
    void _recreateAfterRenderCrash(int cefBrowserId);
    // A failed landing page is loaded again (the base page for the current template)
    // only while the entry of `cookie` lasts and within the entry's reload budget.
    void _reloadAfterFailedLanding(quint32 cookie);

    RoomwebApp();
    ~RoomwebApp() override;

    bool _initComRoot();
    void _registerJsResource();
    void _initCefNetwork();
    static BrowserWindowOptions _hiddenBrowserOptions(bool resizable, int width, int height);
    void _applyMonitorSwitch(const QString& value);
    void _createMainNode();

    // ---- Channel entry and channel events ----
    void _openSharedMemories();
    // Ends the pool tasks of every entry (they stop as soon as the channel counts as
    // left) and then frees the shared-memory readers they read. Teardown only.
    void _endEntryTasks();
    void _startLandingTask(QFuture<void> task);
    void _connectTemplateSupport();

    // ---- Main browser ----
    bool _isMainFrame(int browserId, qint64 frameId) const;
    void _bindToChannelWindow();
    void _closeRootWindow();
    void _coverChannelWindow();
    void _hideLoadingWidget();
    void _showChannelMainWidget(bool visible);
    void _setLeftAreaSwitcherShown(bool shown);
    void _writeLoadedTemplateCrashInfo();
    void _closeAfterLoadFailure(const char* event, const char* codeName, int code);
    QRect _snapFrameRect() const;

    bool m_inited = false;
    bool m_osr = false;
    comptr<IKZComRoot> m_comRoot;
    // Process-wide singletons of the CEF core and its JavaScript binding; not owned.
    LumoCefCoreApp* m_coreApp = nullptr;
    LumoCefV8BindApp2* m_v8BindApp = nullptr;
    // A Qt child: it goes after the body of the destructor, once every browser is closed.
    LumoCefBrowserCreator* m_browserCreator = nullptr;
    std::unique_ptr<LumoFileDialogDelegate> m_fileDialogDelegate;
    std::unique_ptr<LumoQuarnReport> m_report;
    std::unique_ptr<weftrpc::Qt4FarObjectNode> m_mainNode;
    std::unique_ptr<LumoRemoteWindowServiceClient> m_windowServiceClient;
    HANDLE m_monitorSwitchMutex = nullptr;
    QString m_jsResourceDir;
    QSharedPointer<LumoCefBrowser> m_prefetchBrowser;

    // ---- Channel entry and channel events ----
    // What the current entry knows; replaced whole by the next entry and by a leave.
    ChannelEntryState m_entry;
    // The current entry's page objects and their node; null outside an entry.
    std::unique_ptr<ChannelEntryObjects> m_entryObjects;
    // Counted across entries: answers carry the cookie of the entry that asked.
    quint64 m_entryCount = 0;
    quint32 m_cookie = 1;
    // Readers of the client's two shared memories; once opened they live as long as the
    // app, since pool tasks read the web-link one.
    std::unique_ptr<LumoSharedMemory> m_channelWebLinkSharedMem;
    std::unique_ptr<LumoSharedMemory> m_aiModeInfoSharedMem;
    QElapsedTimer m_joinTimer;
    QTimer m_firstLandingTimer;
    // Pool tasks not known to have finished.
    QList<QFuture<void>> m_landingTasks;

    // ---- Main browser ----
    QSharedPointer<LumoCefBrowser> m_mainBrowser;
    std::unique_ptr<MainWindowMessageFilter> m_mainWindowMessageFilter;
    std::unique_ptr<LumoChannelWindowWinEventFilter> m_channelWindowFilter;
    QStringList m_mappedResourceDirs;
    QElapsedTimer m_createTimer;
    QElapsedTimer m_beforeBrowseTimer;
    QElapsedTimer m_loadStartTimer;

    // ---- Pop-up and snap windows ----
    QMap<int, quint32> m_popupWindows;
    QMap<int, QMap<int, int>> m_snapWindows;
};

// Where a snap window of that size goes for the frame rectangle (edges inclusive).
QPoint snapPosition(HWND window, const QMap<int, int>& rules, const QRect& frame);

// The folder of the JavaScript package: the newest matching one of the game feature, or
// "localjspkg" beside this library.
QString jsPackageDir();
