// Test controls of the CEF-wrapper stand-in. Only tests and stand-in programs include this.
#pragma once

#include <windows.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <string>

#include "lumocefcore/appoptions.h"
#include "lumocefcore/browser.h"

namespace lumocefcore::testing {

// Restores the stand-in's state: no calls, reports, arguments, options, mappings or crash
// calls recorded; the debug port, init answer, message loop, crash controls, DPI and
// configuration numbers as at start; no file-dialog delegate; the perform report back in
// its first state; no window calls recorded; the client process's window ids; pop-ups
// made and no announcements; the pop-ups the core kept let go; no cached or fetched
// resources, extractions working and none recorded. Other browsers and diagnosis
// reports stay with their owners.
void reset();

// ---- The core app -------------------------------------------------------------------

// Calls made on the core app, as texts such as "quit" or
// "setWinIdGeneratorModeAndParam(1,0,123)".
QStringList coreCalls();
void setDebugPort(int port);
// LumoCefCoreApp::configValue(key) answers `value` (0 for keys never set).
void setConfigValue(const std::string& key, int value);

// ---- Reports ------------------------------------------------------------------------

// One report sent, with every field it carried as text.
struct SentReport {
    QString source;  // "perform" or "quarn"
    QString eventId;
    QString appKey;
    QString version;
    quint64 uid = 0;
    QMap<QString, QString> fields;
};
QList<SentReport> sentReports();

// ---- Start-up -----------------------------------------------------------------------

// The sub-process arguments in order, the options init was given (false before init),
// what init answers (by default -1, or 0 with "--type=" on the process command line),
// the message-loop function and the resource mappings in order.
QStringList cmdArgs();
bool initOptions(LumoCefAppOptions* options);
void setInitResult(int result);
void (*messageLoopFunc())();
QList<QPair<QString, QString>> mappedResources();  // (local, url)

// ---- Browsers and their pages -------------------------------------------------------

// A browser made by the wrapper itself (as for a page's window.open), announced with
// browserCreated; the caller holds it.
QSharedPointer<LumoCefBrowser> createBrowser(const BrowserWindowOptions& options);
// The live browsers of the process, oldest first.
QList<LumoCefBrowser*> liveBrowsers();
// From now on every browser made is announced with browserCreated, and every browser
// closed with browserClosed, from the event loop, as CEF does (the programs that load
// roomweb ask for this; tests announce by hand).
void setAnnounceBrowsers(bool announce);
// While set, createPopupBrowser makes nothing and answers null.
void setPopupCreationFails(bool fails);
// The page of a browser failed to load: the browser's pageErrored with its window id.
void reportPageError(LumoCefBrowser* browser, const QString& failedUrl, int statusCode);
// The browser's other signals, as the wrapper raises them: its window's state or
// visibility changed, its native window was destroyed (with its window id), the cursor
// of its off-screen page changed, a frame of it was drawn.
void reportWindowStateChanged(LumoCefBrowser* browser);
void reportWindowVisibleChanged(LumoCefBrowser* browser, bool visible);
void reportWindowDestroyed(LumoCefBrowser* browser);
void reportOsrCursorChange(LumoCefBrowser* browser, int type);
void reportOsrFrameUpdate(LumoCefBrowser* browser);

// ---- Browser windows ----------------------------------------------------------------

// The calls a browser window was given that have no other trace (and some that have), as
// texts such as "maximize", "setResizable(0)", "move(150,75)" or
// "setCaptionArea({15,0,165,45})", in order.
struct WindowCall {
    HWND window;
    QString call;
};
QStringList windowCalls(HWND window);
// The wrapper's announcements of a browser made or closed. A browser made has its main
// frame from then on.
void reportBrowserCreated(int cefBrowserId);
void reportBrowserClosed(int cefBrowserId);

// CEF's error code of a load superseded by another navigation.
constexpr int kErrAborted = -3;
// The browser's main frame id, given it when it has none yet.
qint64 ensureMainFrame(LumoCefBrowser* browser);
// The page painted for the first time: the browser's window shows.
void reportFirstPaint(LumoCefBrowser* browser);
// Page events of a browser, sent through the signal object; frame id 0 means the main
// frame.
void reportBeforeBrowse(LumoCefBrowser* browser, const QString& url);
void reportLoadStart(LumoCefBrowser* browser, const QString& url, qint64 frameId = 0);
void reportLoadEnd(LumoCefBrowser* browser, int httpStatusCode, const QString& url,
                   qint64 frameId = 0);
void reportLoadError(LumoCefBrowser* browser, int errorCode, const QString& failedUrl,
                     qint64 frameId = 0);
void reportCertificateError(LumoCefBrowser* browser, int certError, const QString& url);
void reportRenderProcessTerminated(LumoCefBrowser* browser, int errorCode);
// minilib::DPI::instance answers these until set again (reset gives 96, 96, 96).
void setDpi(int x, int y, int base);

// ---- Crash helpers ------------------------------------------------------------------

// What the crash helpers answer, and the calls they were given
// ("testCrashFile(LumoCefBrowserCreator,_renderer)", ...).
struct CrashControls {
    bool configSwitch = false;
    bool disableGpu = false;
    int testCrashFile = 0;
    bool testShareMem = true;
    bool preCrashInFile = false;
    bool preCrashInSharedMem = false;
};
void setCrashControls(const CrashControls& controls);
QStringList crashCalls();

// ---- File dialogs -------------------------------------------------------------------

// A page's file-open request passed to the delegate the core was given.
struct FileDialogResult {
    bool handled = false;
    bool continued = false;
    bool cancelled = false;
    QStringList paths;
    int browserRefs = 0;   // references still held on the browser afterwards
    int callbackRefs = 0;  // and on the callback
};
FileDialogResult requestFileDialog(const QStringList& acceptFilters, int mode = 0);

// ---- Local resources and extraction ------------------------------------------------

// LumoCefCoreApp::urlToLocalResource(url) answers `path`; an empty path forgets the url.
void setCachedResource(const QString& url, const QString& path);
// RemoteResourceFetcher::getLocalPath(url) answers `path`; an empty path forgets the url.
void setFetchedResource(const QString& url, const QString& path);
// Every url RemoteResourceFetcher::getLocalPath was asked for, in order.
QStringList fetcherRequests();

// An extraction asked of client::UnZipToDisk, its paths in UTF-8.
struct UnzipCall {
    std::string archive;
    std::string folder;
};
QList<UnzipCall> unZipCalls();
// While off, client::UnZipToDisk extracts nothing and answers false; while on (the
// default) it extracts a stand-in archive (platform/archive.h) as that says.
void setUnZipWorks(bool works);

}  // namespace lumocefcore::testing
