// The main browser of a channel entry: its creation with the page folders mapped, the
// CEF core's page events of its main frame, the injected start-up values, the recovery
// from a crashed render process, and its close.
#include <QDir>
#include <QMetaObject>

#include "gexfw/framewindow.h"
#include "gexfw/highdpi.h"
#include "lumocefcore/browser.h"
#include "lumocefcore/coreapp.h"
#include "lumocefcore/reports.h"
#include "roomweb/app/crashproperties.h"
#include "roomweb/app/landingurl.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/app/lumochannelwindowwineventfilter.h"
#include "roomweb/app/mainwindowmessagefilter.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/eventstream.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/perfscope.h"
#include "roomweb/host/comservice.h"
#include "roomweb/pages/lumoroot.h"

// Creates, watches and closes the main browser of a channel entry. createCefWeb replaces any
// existing main browser, maps the page folders under ":/web/" through the root object, sizes the
// new browser to the channel frame window and keeps it in m_mainBrowser. The CEF page-event slots
// act only for that browser's main frame: they time the load, add to the "mainBrowser" event
// stream, and on a 200 bind the page to the channel window. A failed load, certificate error or
// crashed render process is answered from the event loop by a reload, a recreation or closeCefWeb.
static const char* const kTag = "cefchannel";
static const char* const kLoadReport = "40001725";

namespace {

// CEF's code for a navigation superseded by another one: the newer load goes on.
constexpr int kErrAborted = -3;

QByteArray number(qint64 value) {
    return QByteArray::number(value);
}

// A timer never started gives 0 rather than the reading of an invalid QElapsedTimer, so each
// interval in the load report is always a number.
qint64 elapsedOrZero(const QElapsedTimer& timer) {
    return timer.isValid() ? timer.elapsed() : 0;
}

// Turns the known template ids into the product name used for crash reports; any other id gives an
// empty string, and the caller then leaves the crash product as it is.
QString crashProductOfTemplate(quint32 templateId) {
    switch (templateId) {
        case 0x1000001:
            return QStringLiteral("com.lumo.template.entertainment");
        case 0x10000004:
            return QStringLiteral("com.lumo.template.razaruzizid");
        case 0x2000002:
            return QStringLiteral("com.lumo.template.education");
        case 0x2000007:
            return QStringLiteral("com.lumo.template.kfplug");
        default:
            return QString();
    }
}

}  // namespace

void RoomwebApp::createCefWeb(const QString& url) {
    PERF_SCOPE(1, "RoomwebApp::createCefWeb", "");
    LUMO_LOG(kTag, 1) << url;
    // Replacing goes through closeCefWeb, so the old browser's pop-ups, snap rules and window
    // filters go with it before the new browser is made.
    if (m_mainBrowser)
        closeCefWeb();
    if (LumoRoot* lumoRoot = root())
        lumoRoot->init(m_comRoot);
    // From here the pending first landing no longer counts: a browser is being made for this
    // entry.
    m_entry.firstLandingPending = false;
    // Folders are mapped before the browser exists, so its first load already finds its origins
    // mapped.
    mapDomainLocalResource();

    // A hidden, resizable browser of 800x600 by default; with a channel frame window, the frame's
    // geometry in native pixels sets the size instead.
    BrowserWindowOptions options = _hiddenBrowserOptions(true, 800, 600);
    if (GexFrameWindow* frame = channelFrameWindow()) {
        const QRect r = GEXHighDpi::toNativePixels(frame->realFrameGeometry(), frame);
        options.width = r.right() - r.left();
        options.height = r.bottom() - r.top();
        LUMO_LOG(kTag, 1) << "set to sz: " << options.width << "," << options.height;
    }
    // Stage 1 of the load report; on_onLoadEnd and _closeAfterLoadFailure send the same report id
    // with stage 2.
    if (m_report) {
        m_report->appendMoreInfo("statis_obj", "1");
        m_report->reportByPCSdkEx(kLoadReport);
    }
    // Opens the event stream that the main-frame events add to and that load end or a load failure
    // reports.
    lumo::newEventStream("mainBrowser", "RoomwebApp::createCefWeb", lumo::nowMs(), 0);

    // m_createTimer gives the creation-to-load-start and creation-to-load-end times.
    m_createTimer.start();
    m_mainBrowser = m_browserCreator->createBrowser(url, options);
    // The filter lives as long as this browser; _closeRootWindow detaches it from the window
    // before freeing it.
    m_mainWindowMessageFilter = std::make_unique<MainWindowMessageFilter>(m_mainBrowser->window());
    m_mainBrowser->window()->setWindowMessageFilter(m_mainWindowMessageFilter.get());
    connect(m_mainBrowser.data(), &LumoCefBrowser::windowVisibleChanged, this,
            &RoomwebApp::on_mainRootWnd_windowVisibleChanged);
    LUMO_LOG("Channel", 1) << "create cef web, url=" << url;
}

// Folders are remembered as mapped only when they were: without the root object nothing
// is mapped, and a later call maps them all.
void RoomwebApp::mapDomainLocalResource() {
    LumoRoot* lumoRoot = root();
    if (!lumoRoot) {
        LUMO_LOG(kTag, 1) << "mapDomainLocalResource, no root";
        return;
    }
    const bool httpToo = readIniMainUrl().startsWith(QLatin1String("http://"));
    const QDir web(QStringLiteral(":/web/"));
    QStringList names;
    // Only subfolders whose names pass lumo::isHostName become origins; the rest are logged and
    // skipped.
    for (const QString& name : web.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (lumo::isHostName(name))
            names << name;
        else
            LUMO_LOG(kTag, 1) << "skip, not a host name: " << name;
    }
    auto forms = [httpToo](const QString& name) {
        QStringList urls{QStringLiteral("https://%1/").arg(name)};
        if (httpToo)
            urls << QStringLiteral("http://%1/").arg(name);
        return urls;
    };
    // Only names not yet mapped are added, so repeated calls never map a folder twice.
    for (const QString& name : names) {
        if (m_mappedResourceDirs.contains(name))
            continue;
        const QString local = web.absoluteFilePath(name) + QLatin1Char('/');
        for (const QString& url : forms(name))
            lumoRoot->mapOwnResource(local, url);
    }
    // Names mapped on an earlier call but no longer under ":/web/" are unmapped in both forms.
    for (const QString& name : m_mappedResourceDirs) {
        if (names.contains(name))
            continue;
        const QString local = web.absoluteFilePath(name) + QLatin1Char('/');
        for (const QString& url : forms(name))
            lumoRoot->unmapOwnResource(local, url);
    }
    // The list now matches what is mapped, and mappedResourceDirs reports it.
    m_mappedResourceDirs = names;
}

// With no main browser every event fails this test; events of pop-ups, other browsers and
// subframes fail it too.
bool RoomwebApp::_isMainFrame(int browserId, qint64 frameId) const {
    return m_mainBrowser && browserId == m_mainBrowser->cefId() &&
           frameId == m_mainBrowser->mainFrameId();
}

void RoomwebApp::on_onBeforeBrowse(int browserId, qint64 frameId, QString url, bool user_gesture,
                                   bool is_redirect) {
    LUMO_LOG("Channel", 1) << "cefchannel on_onBeforeBrowse, url=" << url
                           << ", browserId=" << browserId << ", frameId=" << frameId
                           << ", user_gesture=" << user_gesture << ", is_redirect=" << is_redirect;
    if (!_isMainFrame(browserId, frameId))
        return;
    lumo::addEvent("mainBrowser", "RoomwebApp::on_onBeforeBrowse", lumo::nowMs());
    // Start of the before-browse-to-load-end interval.
    m_beforeBrowseTimer.start();
}

void RoomwebApp::on_onLoadStart(int browserId, qint64 frameId, int transition_type, QString url) {
    LUMO_LOG("Channel", 1) << "cefchannel on_onLoadStart, url=" << url
                           << ", browserId=" << browserId << ", frameId=" << frameId
                           << ", transition_type=" << transition_type;
    if (!_isMainFrame(browserId, frameId))
        return;
    lumo::addEvent("mainBrowser", "RoomwebApp::on_onLoadStart", lumo::nowMs());
    m_loadStartTimer.start();
    // The page begins covering the native channel window as soon as its main frame starts loading.
    _coverChannelWindow();
    LUMO_LOG(kTag, 1) << "cefchannel on_onLoadStart, loadWebTime=" << elapsedOrZero(m_createTimer)
                      << " ,channelJoinedToLoadStartTime = " << elapsedOrZero(m_joinTimer);
}

void RoomwebApp::on_onLoadEnd(int browserId, qint64 frameId, int httpStatusCode, QString url) {
    LUMO_LOG("Channel", 1) << "cefchannel on_onLoadEnd, url=" << url << ", browserId=" << browserId
                           << ", frameId=" << frameId << ",httpStatusCode" << httpStatusCode;
    if (!_isMainFrame(browserId, frameId))
        return;
    // For example a status of 404 is recorded as {"http_status":404}.
    const QByteArray extra = QStringLiteral("{\"http_status\":%1}").arg(httpStatusCode).toUtf8();
    lumo::addEvent("mainBrowser", "RoomwebApp::on_onLoadEnd", lumo::nowMs(), extra.constData());
    lumo::reportEventStream("mainBrowser");

    // Success resets the entry's reload budget, so a later failure starts with the full budget. It
    // writes crash info for the loaded template, binds to the channel frame when one exists, hides
    // the left switch and sends stage 2 of the report.
    if (httpStatusCode == 200) {
        m_entry.landingReloadsLeft = ChannelEntryState::kLandingReloads;
        _writeLoadedTemplateCrashInfo();
        if (channelFrameWindow())
            _bindToChannelWindow();
        _setLeftAreaSwitcherShown(false);
        if (m_report) {
            m_report->appendMoreInfo("load_eft", "1");
            m_report->appendMoreInfo("statis_obj", "2");
            m_report->appendMoreInfo("channeljoinedtoloadendtime",
                                     number(elapsedOrZero(m_joinTimer)).constData());
            m_report->appendMoreInfo("webloadtime",
                                     number(elapsedOrZero(m_createTimer)).constData());
            m_report->appendMoreInfo("beforebrowsertoloadendtime",
                                     number(elapsedOrZero(m_beforeBrowseTimer)).constData());
            m_report->appendMoreInfo("loadstarttoloadendtime",
                                     number(elapsedOrZero(m_loadStartTimer)).constData());
            m_report->reportByPCSdkEx(kLoadReport);
        }
        LUMO_LOG(kTag, 1) << "cefchannel on_onLoadEnd, loadWebTime=" << elapsedOrZero(m_createTimer)
                          << " ,channelJoinedToLoadEndTime = " << elapsedOrZero(m_joinTimer)
                          << " ,loadStartToEndTime = " << elapsedOrZero(m_loadStartTimer);
        return;
    }
    // about:blank is the landing URL while the channel or its template is unknown, so a non-200
    // there causes neither a reload nor a close.
    if (url == QLatin1String("about:blank"))
        return;
    // Under a template, on the base page itself and outside the channel process the
    // native channel page takes over; otherwise the base page is tried.
    const bool reload =
        m_entry.templateId == 0 && !url.startsWith(channelPageUrl()) && m_entry.isCefChannel;
    LUMO_LOG(kTag, 1) << "load end not 200, reload=" << reload;
    // The cookie captured now makes the queued reload do nothing once the entry has been left,
    // since on_channelLeft increments m_cookie.
    if (reload)
        QMetaObject::invokeMethod(
            this, [this, cookie = m_cookie] { _reloadAfterFailedLanding(cookie); },
            Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            this, [this] { closeCefWeb(); }, Qt::QueuedConnection);
}

// A landing page that keeps failing (an "h5.ini" page is its own fallback) would reload
// for ever; the entry's budget ends that and lets the native page show.
void RoomwebApp::_reloadAfterFailedLanding(quint32 cookie) {
    if (!m_entryObjects || cookie != m_cookie)
        return;
    if (m_entry.landingReloadsLeft <= 0) {
        LUMO_LOG(kTag, 1) << "landing page failed again, close";
        closeCefWeb();
        return;
    }
    // One reload per failure: with a budget of 2, two failures reload and the third closes.
    // Template 0 is passed with force, and this path runs only while templateId is 0, so
    // needsReload sees the same sub-channel and template and returns true from forceReload.
    --m_entry.landingReloadsLeft;
    _handleTemplateChange(m_entry.subSid, 0, true);
}

// With no template, the crash product is a fixed name with the CEF process-type suffix in its id,
// and the component version stands as the template version. Under a template, a known id sets the
// product, and writeCrashTemplateInfo writes the id and the store's version.
void RoomwebApp::_writeLoadedTemplateCrashInfo() {
    if (m_entry.templateId == 0) {
        setCrashProductNameAndId(
            QStringLiteral("quarn2"),
            QStringLiteral("quarn2") + LumoCefBrowserCreator::getCefProcessTypeSuffix());
        setCrashCustomProperty(QStringLiteral("template_id"), QStringLiteral("0"));
        setCrashCustomProperty(QStringLiteral("template_version"),
                               LumoCefBrowserCreator::_getComponentVersionText());
        return;
    }
    const QString product = crashProductOfTemplate(m_entry.templateId);
    if (!product.isEmpty())
        setCrashProductNameAndId(product, product);
    writeCrashTemplateInfo();
}

void RoomwebApp::on_onLoadError(int browserId, qint64 frameId, int errorCode, QString errorText,
                                QString failedUrl) {
    LUMO_LOG("Channel", 1) << "cefchannel load error, url=" << failedUrl
                           << ", browserId=" << browserId << ", frameId=" << frameId
                           << ", err=" << errorCode << ", errText=" << errorText;
    if (!_isMainFrame(browserId, frameId))
        return;
    // The aborted load is not treated as a failure, so the newer navigation keeps the browser.
    if (errorCode == kErrAborted) {
        LUMO_LOG(kTag, 1) << "load aborted by a newer navigation, keep the page";
        return;
    }
    _closeAfterLoadFailure("RoomwebApp::on_onLoadError", "error_code", errorCode);
}

void RoomwebApp::on_onCertificateError(int browserId, qint64 frameId, int cert_error,
                                       QString request_url) {
    LUMO_LOG("Channel", 1) << "cefchannel on_onCertificateError, url=" << request_url
                           << ", browserId=" << browserId << ", frameId=" << frameId
                           << ", err=" << cert_error;
    if (!_isMainFrame(browserId, frameId))
        return;
    _closeAfterLoadFailure("RoomwebApp::on_onCertificateError", "cert_error", cert_error);
}

// The page failed: the native channel page comes back (closed from the event loop, not
// inside the browser's own event) and the client's left switch shows again.
void RoomwebApp::_closeAfterLoadFailure(const char* event, const char* codeName, int code) {
    // For example codeName "error_code" and code 7 give {"error_code":7}.
    const QByteArray extra = QStringLiteral("{\"%1\":%2}").arg(codeName).arg(code).toUtf8();
    lumo::addEvent("mainBrowser", event, lumo::nowMs(), extra.constData());
    lumo::reportEventStream("mainBrowser");
    // Only the close waits for the event loop. The loading widget, the report and the left switch
    // are handled now, while the browser still exists.
    QMetaObject::invokeMethod(
        this, [this] { closeCefWeb(); }, Qt::QueuedConnection);
    _hideLoadingWidget();
    if (m_report) {
        m_report->appendMoreInfo("load_error", number(code).constData());
        m_report->appendMoreInfo("load_eft", "0");
        m_report->appendMoreInfo("statis_obj", "2");
        m_report->reportByPCSdkEx(kLoadReport);
    }
    // Reverses the hiding done on a successful load, so the client's own switch is usable on the
    // native page.
    _setLeftAreaSwitcherShown(true);
}

void RoomwebApp::on_onRenderProcessTerminated(int browserId, qint64 frameId, int errorCode,
                                              QString errorText, QString failedUrl) {
    LUMO_LOG("Channel", 1) << "on_onRenderProcessTerminated, browserId=" << browserId
                           << ", frameId=" << frameId << ", errorCode=" << errorCode
                           << ", errorText=" << errorText << ", failedUrl=" << failedUrl;
    if (!_isMainFrame(browserId, frameId))
        return;
    QMetaObject::invokeMethod(
        this, [this, browserId] { _recreateAfterRenderCrash(browserId); }, Qt::QueuedConnection);
}

void RoomwebApp::_recreateAfterRenderCrash(int cefBrowserId) {
    // The id is checked again because by the time this runs the crashed browser may already have
    // been closed or replaced, or the entry left.
    if (!m_mainBrowser || m_mainBrowser->cefId() != cefBrowserId || !m_entryObjects)
        return;
    createCefWeb(_getUrl(0));
    // The new browser carries "RoomwebWebTermFlag" = 1 as the mark of a recreation after the
    // render process ended.
    if (m_mainBrowser)
        m_mainBrowser->setProperty("RoomwebWebTermFlag", 1);
}

void RoomwebApp::on_onBrowserCreated(int cefBrowserId) {
    // The browser is looked up by its CEF id in the core; with no core, or an id it does not know,
    // nothing is injected. No main-browser check is made here.
    injectLumoCefInnerValue(m_coreApp ? m_coreApp->getBrowserByCefId(cefBrowserId) : nullptr);
}

// Sets window.__roomwebinner__ with isJoinedChannel, the user id from getMyUid, and
// testIniAllInfo's text inserted as it stands as a JavaScript expression, or undefined when it is
// empty. _handleInitialJoin runs it again at the join, so isJoinedChannel turns true on an already
// loaded page.
void RoomwebApp::injectLumoCefInnerValue(LumoCefBrowser* browser) {
    if (!browser)
        return;
    const QString testIni = testIniAllInfo();
    const QString code = QStringLiteral(
                             "var __roomwebinner__ = {}\n"
                             "__roomwebinner__['isJoinedChannel'] = %1\n"
                             "__roomwebinner__['uid'] = %2\n"
                             "__roomwebinner__['testini'] = %3\n"
                             "window.__roomwebinner__ = __roomwebinner__ ")
                             .arg(m_entry.joined ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(getMyUid())
                             .arg(testIni.isEmpty() ? QStringLiteral("undefined") : testIni);
    LUMO_LOG("Channel", 1) << "jsCode:" << code;
    browser->runJavaScript(code);
}

// With no main browser this only shows the native channel widgets again.
void RoomwebApp::closeCefWeb() {
    PERF_SCOPE(1, "RoomwebApp::closeCefWeb", "");
    LUMO_LOG("CommonSlot", 1) << "";
    _closeRootWindow();
    _showChannelMainWidget(true);
}

void RoomwebApp::_closeRootWindow() {
    if (!m_mainBrowser)
        return;
    m_entry.firstLandingPending = false;
    LUMO_LOG("Channel", 1) << "close cef web";
    // Its hiding must not hide the native channel widgets that come back below.
    disconnect(m_mainBrowser.data(), nullptr, this, nullptr);
    m_mainBrowser->hide();
    if (minilib::Window* window = m_mainBrowser->window()) {
        window->setWindowMessageFilter(nullptr);
        // The browser window is detached from the channel window before it is closed.
        SetParent(window->hwnd(), nullptr);
    }
    if (m_channelWindowFilter) {
        // The filter is taken out of the frame before it is freed; with no frame it is only freed.
        if (GexFrameWindow* frame = channelFrameWindow())
            frame->removeWinEvenFilter(m_channelWindowFilter.get());
        m_channelWindowFilter.reset();
    }
    LUMO_LOG("Channel", 1) << "close cef web browser";
    m_mainBrowser->close();
    m_mainBrowser.reset();
    // Pop-ups and snap rules belong to the main browser and end with it.
    closePopupWindows();
    m_snapWindows.clear();
    m_mainWindowMessageFilter.reset();
    // The entry no longer counts as shown, so a later page goes through the first-show path of
    // setCefMainWindowShow again.
    m_entry.shown = false;
}
