/*
 * Keeps the process-wide state behind the core app and the test controls: one State, reached
 * through state() and guarded by its mutex, holding the browser registry by CEF id, call logs,
 * init options, resource mappings and switches. LumoCefCoreApp methods mostly record a call text
 * and update that state, and browser lookups read the registry. Announcements of browsers made or
 * closed are queued on the core app's event loop, so they arrive after the current call returns.
 * The testing functions read the logs back and emit page and browser signals through the core's
 * signal object, giving a browser a main frame id on first use.
 */
#include "lumocefcore/coreapp.h"

#include <windows.h>

#include <QMetaObject>

#include "state.h"

namespace lumocefcore::detail {

State& state() {
    // State is made on first use and never deleted, so it stays valid for calls made while static
    // objects are being destroyed.
    static auto* s = new State;
    return *s;
}

void recordCall(const QString& call) {
    state().coreCalls.record(call);
}

void addBrowser(LumoCefBrowser* browser) {
    QMutexLocker lock(&state().mutex);
    // Keyed by CEF id, which comes from a growing counter, so getBrowsers lists browsers oldest
    // first.
    state().browsers.insert(browser->cefId(), browser);
}

void removeBrowser(LumoCefBrowser* browser) {
    QMutexLocker lock(&state().mutex);
    state().browsers.remove(browser->cefId());
}

namespace {
// The two ranges never meet: 1001 up for the client process, 2^30 + 1001 up for the OSR
// host, both below 2^31 (ids travel as signed 32-bit numbers).
QAtomicInt g_nextClientWindowId{1001};
QAtomicInt g_nextOsrWindowId{(1 << 30) + 1001};
}  // namespace

// The mode is read under the lock, and the id is drawn from the chosen counter after the lock is
// released. For example, with the OSR range on, the first id is 2^30 + 1001 = 1073742825.
int nextWindowId() {
    bool osr = false;
    {
        QMutexLocker lock(&state().mutex);
        osr = state().osrWindowIds;
    }
    return osr ? g_nextOsrWindowId.fetchAndAddRelaxed(1)
               : g_nextClientWindowId.fetchAndAddRelaxed(1);
}

// Nothing is queued unless announcements are on. When they are, the check runs later on the core
// app's thread and announces only if the browser is still registered then. A browser destroyed
// before the event loop runs is never announced, because only the id is captured.
void browserMade(LumoCefBrowser* browser) {
    {
        QMutexLocker lock(&state().mutex);
        if (!state().announceBrowsers)
            return;
    }
    const int cefId = browser->cefId();
    QMetaObject::invokeMethod(
        LumoCefCoreApp::getInstance(),
        [cefId] {
            if (LumoCefCoreApp::getInstance()->getBrowserByCefId(cefId))
                lumocefcore::testing::reportBrowserCreated(cefId);
        },
        Qt::QueuedConnection);
}

// Copies the shared pointer of a pop-up the core keeps, so the browser stays alive until the
// queued call. That call announces the close if announcements were on when close ran, removes the
// pointer from the list, and then drops its own reference.
void browserClosing(LumoCefBrowser* browser) {
    bool announce = false;
    QSharedPointer<LumoCefBrowser> kept;
    {
        QMutexLocker lock(&state().mutex);
        announce = state().announceBrowsers;
        for (const auto& p : state().keptPopups) {
            if (p.data() == browser)
                kept = p;
        }
    }
    const int cefId = browser->cefId();
    // Let go from the event loop: the browser may be inside one of its own calls.
    QMetaObject::invokeMethod(
        LumoCefCoreApp::getInstance(),
        [kept, announce, cefId]() mutable {
            if (announce)
                lumocefcore::testing::reportBrowserClosed(cefId);
            {
                QMutexLocker lock(&state().mutex);
                state().keptPopups.removeAll(kept);
            }
            kept.reset();  // outside the lock: the browser's destructor takes it
        },
        Qt::QueuedConnection);
}

}  // namespace lumocefcore::detail

using lumocefcore::detail::recordCall;
using lumocefcore::detail::state;

LumoCefCoreApp* LumoCefCoreApp::getInstance() {
    // Made once and never deleted. Queued announcements use this object as their context, so it
    // must outlive them.
    static auto* app = new LumoCefCoreApp;
    return app;
}

void LumoCefCoreApp::quit() {
    recordCall(QStringLiteral("quit"));
}

void LumoCefCoreApp::uninit() {
    recordCall(QStringLiteral("uninit"));
}

// The OSR range is used only when both flags are set; otherwise ids continue from the client
// counter. For example, (true, false, 123) records "setWinIdGeneratorModeAndParam(1,0,123)" and
// keeps client ids.
void LumoCefCoreApp::setWinIdGeneratorModeAndParam(bool enabled, bool osr, quint64 uid) {
    {
        QMutexLocker lock(&state().mutex);
        state().osrWindowIds = enabled && osr;
    }
    recordCall(QStringLiteral("setWinIdGeneratorModeAndParam(%1,%2,%3)")
                   .arg(int(enabled))
                   .arg(int(osr))
                   .arg(uid));
}

void LumoCefCoreApp::setFileDailogDelegate(client::FileDialogDelegate* delegate) {
    m_fileDialogDelegate = delegate;
    recordCall(delegate ? QStringLiteral("setFileDailogDelegate(set)")
                        : QStringLiteral("setFileDailogDelegate(null)"));
}

QSharedPointer<LumoCefBrowser> LumoCefCoreApp::createPopupBrowser(
    const BrowserWindowOptions& options) {
    // Recorded even when creation is set to fail.
    recordCall(QStringLiteral("createPopupBrowser(%1)").arg(options.url));
    {
        QMutexLocker lock(&state().mutex);
        if (state().popupCreationFails)
            return nullptr;
    }
    auto browser = QSharedPointer<LumoCefBrowser>::create(options);
    // The lock is taken only after the browser is made, because its constructor registers it under
    // the same mutex. The kept copy holds the pop-up until browserClosing lets it go; the caller
    // gets its own reference.
    QMutexLocker lock(&state().mutex);
    state().keptPopups.append(browser);
    return browser;
}

int LumoCefCoreApp::getOsrBrowserModeValue() const {
    // A fixed value that isOsrBrowserMode compares with a browser's mode value.
    return 2;
}

int LumoCefCoreApp::debugPort() const {
    QMutexLocker lock(&state().mutex);
    return state().debugPort;
}

// Partly emulated: nothing starts; the options and arguments are kept for tests.
int LumoCefCoreApp::init(const LumoCefAppOptions& options) {
    recordCall(QStringLiteral("init"));
    // A process whose command line contains "--type=" counts as a sub-process: init answers 0
    // there and -1 otherwise, unless setInitResult fixed the answer. The options are kept in
    // either case.
    const bool subProcess =
        QString::fromWCharArray(GetCommandLineW()).contains(QStringLiteral("--type="));
    QMutexLocker lock(&state().mutex);
    state().hasInitOptions = true;
    state().initOptions = options;
    if (state().initResultSet)
        return state().initResult;
    return subProcess ? 0 : -1;
}

void LumoCefCoreApp::setMsgLoopFunc(void (*loop)()) {
    recordCall(QStringLiteral("setMsgLoopFunc"));
    QMutexLocker lock(&state().mutex);
    state().messageLoop = loop;
}

void LumoCefCoreApp::appendCmdArg(const QString& arg) {
    recordCall(QStringLiteral("appendCmdArg(%1)").arg(arg));
    // Logged twice: among the core calls and in the separate argument list that cmdArgs returns.
    state().cmdArgs.record(arg);
}

void LumoCefCoreApp::enableOsr() {
    recordCall(QStringLiteral("enableOsr"));
}

void LumoCefCoreApp::initUrlResourceFetcher(IKZComRoot* root) {
    recordCall(root ? QStringLiteral("initUrlResourceFetcher(root)")
                    : QStringLiteral("initUrlResourceFetcher(null)"));
}

void LumoCefCoreApp::mapLocalResource(const QString& local, const QString& url) {
    recordCall(QStringLiteral("mapLocalResource(%1,%2)").arg(local, url));
    QMutexLocker lock(&state().mutex);
    state().mappedResources.append({local, url});
}

void LumoCefCoreApp::unmapLocalResource(const QString& url, const QString& local) {
    recordCall(QStringLiteral("unmapLocalResource(%1,%2)").arg(url, local));
    QMutexLocker lock(&state().mutex);
    // The arguments arrive as (url, local), but pairs are stored as (local, url), so they are
    // swapped back before matching. Every equal pair is removed.
    state().mappedResources.removeAll({local, url});
}

LumoCefBrowser* LumoCefCoreApp::getBrowserByWindowId(int windowId) const {
    QMutexLocker lock(&state().mutex);
    // Linear scan in CEF-id order; the first browser with that window id is returned.
    for (LumoCefBrowser* browser : state().browsers) {
        if (browser->windowId() == windowId)
            return browser;
    }
    return nullptr;
}

QList<LumoCefBrowser*> LumoCefCoreApp::getBrowsers() const {
    QMutexLocker lock(&state().mutex);
    return state().browsers.values();  // a QMap: by CEF id, which grows with each browser
}

LumoCefBrowser* LumoCefCoreApp::getBrowserByCefId(int cefBrowserId) const {
    QMutexLocker lock(&state().mutex);
    // Null when no registered browser has that id, for example after it was destroyed.
    return state().browsers.value(cefBrowserId, nullptr);
}

namespace lumocefcore::testing {

QStringList coreCalls() {
    return state().coreCalls.calls();
}

void setDebugPort(int port) {
    QMutexLocker lock(&state().mutex);
    state().debugPort = port;
}

QList<SentReport> sentReports() {
    return state().reports.calls();
}

}  // namespace lumocefcore::testing

namespace lumocefcore::testing {

QStringList cmdArgs() {
    return state().cmdArgs.calls();
}

bool initOptions(LumoCefAppOptions* options) {
    QMutexLocker lock(&state().mutex);
    // Copies the options only when init ran and a target was given. The answer says whether init
    // ran, even for a null target.
    if (state().hasInitOptions && options)
        *options = state().initOptions;
    return state().hasInitOptions;
}

void setInitResult(int result) {
    QMutexLocker lock(&state().mutex);
    state().initResultSet = true;
    state().initResult = result;
}

void (*messageLoopFunc())() {
    QMutexLocker lock(&state().mutex);
    return state().messageLoop;
}

QList<QPair<QString, QString>> mappedResources() {
    QMutexLocker lock(&state().mutex);
    return state().mappedResources;
}

QList<LumoCefBrowser*> liveBrowsers() {
    return LumoCefCoreApp::getInstance()->getBrowsers();
}

qint64 ensureMainFrame(LumoCefBrowser* browser) {
    // A browser without a main frame gets 1000000 plus its CEF id; for example, CEF id 3 gives
    // frame 1000003. Later calls keep that id.
    if (browser->mainFrameId() == 0)
        browser->setMainFrameId(1000000 + browser->cefId());
    return browser->mainFrameId();
}

void reportFirstPaint(LumoCefBrowser* browser) {
    // show emits windowVisibleChanged(true) only if the window was hidden.
    browser->show();
}

void reportBeforeBrowse(LumoCefBrowser* browser, const QString& url) {
    const qint64 frame = ensureMainFrame(browser);
    emit LumoCefCoreApp::getInstance()->getSignalObject()->onBeforeBrowse(browser->cefId(), frame,
                                                                          url, false, false);
}

void reportLoadStart(LumoCefBrowser* browser, const QString& url, qint64 frameId) {
    // A frame id of 0 stands for the main frame, which is created on demand.
    const qint64 frame = frameId ? frameId : ensureMainFrame(browser);
    emit LumoCefCoreApp::getInstance()->getSignalObject()->onLoadStart(browser->cefId(), frame, 0,
                                                                       url);
}

void reportLoadEnd(LumoCefBrowser* browser, int httpStatusCode, const QString& url,
                   qint64 frameId) {
    const qint64 frame = frameId ? frameId : ensureMainFrame(browser);
    emit LumoCefCoreApp::getInstance()->getSignalObject()->onLoadEnd(browser->cefId(), frame,
                                                                     httpStatusCode, url);
}

void reportLoadError(LumoCefBrowser* browser, int errorCode, const QString& failedUrl,
                     qint64 frameId) {
    const qint64 frame = frameId ? frameId : ensureMainFrame(browser);
    // The error text is derived from the code; for example, kErrAborted gives "error -3".
    emit LumoCefCoreApp::getInstance()->getSignalObject()->onLoadError(
        browser->cefId(), frame, errorCode, QStringLiteral("error %1").arg(errorCode), failedUrl);
}

void reportCertificateError(LumoCefBrowser* browser, int certError, const QString& url) {
    const qint64 frame = ensureMainFrame(browser);
    emit LumoCefCoreApp::getInstance()->getSignalObject()->onCertificateError(
        browser->cefId(), frame, certError, url);
}

void reportRenderProcessTerminated(LumoCefBrowser* browser, int errorCode) {
    const qint64 frame = ensureMainFrame(browser);
    // Reports the browser's current url as the page that was lost.
    emit LumoCefCoreApp::getInstance()->getSignalObject()->onRenderProcessTerminated(
        browser->cefId(), frame, errorCode, QStringLiteral("render process gone"), browser->url());
}

void setDpi(int x, int y, int base) {
    minilib::DPI* dpi = minilib::DPI::instance();
    dpi->x = x;
    dpi->y = y;
    dpi->base = base;
}

QSharedPointer<LumoCefBrowser> createBrowser(const BrowserWindowOptions& options) {
    auto browser = QSharedPointer<LumoCefBrowser>::create(options);
    bool announced = false;
    {
        QMutexLocker lock(&state().mutex);
        announced = state().announceBrowsers;
    }
    // When announcements are on, the constructor has already queued one, so announcing here too
    // would repeat it. Otherwise the browser is announced at once, before it is returned.
    if (!announced)
        reportBrowserCreated(browser->cefId());
    return browser;
}

void setAnnounceBrowsers(bool announce) {
    QMutexLocker lock(&state().mutex);
    state().announceBrowsers = announce;
}

void setPopupCreationFails(bool fails) {
    QMutexLocker lock(&state().mutex);
    state().popupCreationFails = fails;
}

void reportPageError(LumoCefBrowser* browser, const QString& failedUrl, int statusCode) {
    emit browser->pageErrored(browser->windowId(), failedUrl, statusCode);
}

void reportBrowserCreated(int cefBrowserId) {
    // The main frame is given before the signal so that handlers can already see it. The signal is
    // emitted even for an id with no registered browser.
    if (LumoCefBrowser* browser = LumoCefCoreApp::getInstance()->getBrowserByCefId(cefBrowserId))
        ensureMainFrame(browser);
    emit LumoCefCoreApp::getInstance()->browserCreated(cefBrowserId);
}

void reportBrowserClosed(int cefBrowserId) {
    emit LumoCefCoreApp::getInstance()->browserClosed(cefBrowserId);
}

}  // namespace lumocefcore::testing
