/*
 * Runs the channel process's app singleton: instance() creates it and makes it current on first
 * use, and destroy() ends it. init() runs once it succeeds. In order, it takes the COM root,
 * registers the JS package, subscribes to channel events, starts CEF if no one has, starts
 * reporting and reads the monitor switch. It then creates the main node and window-service client,
 * and finally opens either a hidden prefetch browser or the web part. The destructor detaches the
 * file dialog delegate from the core before freeing it, and releases the COM root last.
 */
#include "roomweb/app/roomwebapp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QResource>
#include <QTimer>

#include "client/commonservice.h"
#include "client/configcenter.h"
#include "farobject/qt4farobjectnode.h"
#include "kzutility/appdatapath.h"
#include "lumocefcore/browser.h"
#include "lumocefcore/coreapp.h"
#include "lumocefcore/reports.h"
#include "lumocefv8bind2/v8bindapp.h"
#include "roomweb/core/cefcommandline.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/app/lumocefosrapp.h"
#include "roomweb/app/lumochannelwindowwineventfilter.h"
#include "roomweb/app/lumofiledialogdelegate.h"
#include "roomweb/app/lumosharedmemory.h"
#include "roomweb/app/mainwindowmessagefilter.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/eventstream.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/perfscope.h"
#include "roomweb/desktop/systeminfo/hardwareapi.h"
#include "roomweb/desktop/systeminfo/softwareapi.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comroot.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/hostidentity.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/remoteobjectnodes.h"
#include "roomweb/pages/localstorage/lumolocalstorage.h"
#include "roomweb/pages/lumoremotewindowservice.h"
#include "roomweb/pages/lumoremotewindowserviceclient.h"
#include "roomweb/pages/lumoroot.h"

static const char* const kTag = "cefchannel";

std::atomic<bool> g_channelLefted{false};

namespace {

constexpr char kMonitorSwitch[] = "miscrosvr_invokedelay_monitory_switch";
constexpr uint32_t kGameFeatureSplit = 2100000000u;
constexpr uint32_t kGameFeatureMinimum = 0x30000;

}  // namespace

RoomwebApp* RoomwebApp::instance() {
    // The first call creates and publishes the app; later calls return that same object until
    // destroy().
    if (!current())
        setCurrent(new RoomwebApp);
    return current();
}

RoomwebApp* RoomwebApp::current() {
    // Only the app makes itself current.
    return static_cast<RoomwebApp*>(AppContext::current());
}

// Current is cleared before the delete, so current() is null while the destructor runs and a later
// instance() builds a new app.
void RoomwebApp::destroy() {
    RoomwebApp* app = current();
    setCurrent(nullptr);
    delete app;
}

RoomwebApp::RoomwebApp()
    : m_coreApp(LumoCefCoreApp::getInstance()),
      m_v8BindApp(LumoCefV8BindApp2::getInstance()),
      m_browserCreator(new LumoCefBrowserCreator(this)),
      m_fileDialogDelegate(std::make_unique<LumoFileDialogDelegate>()) {
    LUMO_LOG(kTag, 1) << "RoomwebApp uid = " << currentMyUid();
    // At this point OSR mode is known only from the command line; setOsr() repeats this call once
    // the host announces itself.
    m_coreApp->setWinIdGeneratorModeAndParam(true, isOsr(), getMyUid());
    m_coreApp->setFileDailogDelegate(m_fileDialogDelegate.get());
}

RoomwebApp::~RoomwebApp() {
    LUMO_LOG(kTag, 1) << "~RoomwebApp";
    _endEntryTasks();
    // Its filters and its place in the channel window go with it.
    _closeRootWindow();
    m_report.reset();
    // The core keeps the delegate it was given: take it back before freeing it.
    m_coreApp->setFileDailogDelegate(nullptr);
    m_fileDialogDelegate.reset();
    m_entryObjects.reset();
    m_windowServiceClient.reset();
    m_mainNode.reset();
    if (m_monitorSwitchMutex)
        CloseHandle(std::exchange(m_monitorSwitchMutex, nullptr));
    // The folder registered at init, not one looked up anew: a newer package folder may
    // have appeared since.
    if (!m_jsResourceDir.isEmpty())
        QResource::unregisterResource(m_jsResourceDir + QStringLiteral("/jspkg.rcc"), QString());
    m_prefetchBrowser.reset();
    m_mainBrowser.reset();
    m_comRoot.reset();
    ComRootHolder::release();
}

bool RoomwebApp::init(bool preload) {
    PERF_SCOPE(1, "RoomwebApp::init", "");
    // A failure in _initComRoot leaves m_inited false, so a later call tries again from the start.
    if (m_inited)
        return true;
    lumo::eventNote("RoomwebApp::init");
    LUMO_LOG(kTag, 1) << "cefchannel service init, preload=" << preload;
    if (!_initComRoot())
        return false;
    LUMO_LOG("native_perform_test", 1)
        << "time: " << qint64(QDateTime::currentMSecsSinceEpoch()) << ", load cef finish";
    _registerJsResource();

    if (m_coreApp) {
        const char* const service = lumo::kChannelServiceEvents;
        // The handlers are given by name as strings, so renaming one of the slots silently breaks
        // its subscription.
        lumo::subscribeNamedEvent(service, "channelBeenJoined", this, "on_channelJoined");
        lumo::subscribeNamedEvent(service, "channelBeenLeft", this, "on_channelLeft");
        lumo::subscribeNamedEvent(service, "channelTemplateChanged", this,
                                  "on_channelTemplateChanged");
        lumo::subscribeNamedEvent(service, "openBrowserWindow", this, "on_openBrowserWindow");
        connect(m_coreApp->getSignalObject(), &LumoCefSignalObject::onRenderProcessTerminated, this,
                &RoomwebApp::on_onRenderProcessTerminated);
        connect(m_coreApp, &LumoCefCoreApp::browserCreated, this, &RoomwebApp::on_onBrowserCreated);
    }

    // The only place where CEF is started in the client process.
    if (!LumoCefBrowserCreator::moduleHandle()) {
        LumoCefBrowserCreator::setModuleHandle(moduleHandle());
        m_browserCreator->initCef();
    }

    m_report = std::make_unique<LumoQuarnReport>();
    m_report->startReportSDK("ieaxab",
                             lumo::toClientText(lumoutils::productVersionForStat()).c_str(), "");
    m_report->setUid(currentMyUid());
    m_report->appendCommonMoreInfo("client_name", componentName().toLatin1().constData());
    m_report->appendCommonMoreInfo(
        "temp_id", QByteArray::number(subChannelTemplateId(currentSubSid())).constData());

    // The switch is applied on one of two paths: at once when the centre is ready, or later
    // through on_configReadyNotify.
    if (auto center = getServiceInterface<ILumoConfigCenter>(m_comRoot, "com.lumo.commonservice")) {
        if (center->isReady()) {
            std::string value;
            if (center->getValue(kMonitorSwitch, value))
                _applyMonitorSwitch(QString::fromStdString(value));
        } else {
            // The centre's class declares the signal; the interface only promises it.
            connect(center.get(), SIGNAL(configReadyNotify(std::map<std::string, std::string>)),
                    this, SLOT(on_configReadyNotify(std::map<std::string, std::string>)),
                    Qt::UniqueConnection);
        }
    }

    _createMainNode();
    if (!m_windowServiceClient) {
        m_windowServiceClient =
            std::make_unique<LumoRemoteWindowServiceClient>(QStringLiteral("lumocefosr"));
    }

    // Preload only opens a hidden browser to warm up CEF's network; otherwise the web part starts.
    if (preload)
        _initCefNetwork();
    else
        initCefWeb();
    m_inited = true;
    return true;
}

bool RoomwebApp::_initComRoot() {
    if (!m_comRoot)
        m_comRoot = ComRootHolder::get();
    return static_cast<bool>(m_comRoot);
}

void RoomwebApp::_registerJsResource() {
    m_jsResourceDir = QDir(jsPackageDir()).absolutePath();
    LUMO_LOG("Channel", 1) << "_registerJsResource, dir=" << m_jsResourceDir;
    QResource::registerResource(m_jsResourceDir + QStringLiteral("/jspkg.rcc"), QString());
}

// A frameless browser window that starts hidden at the screen's origin; border and size
// are scaled by the client's DPI factor.
BrowserWindowOptions RoomwebApp::_hiddenBrowserOptions(bool resizable, int width, int height) {
    BrowserWindowOptions options;
    options.frameless = true;
    options.transparent = false;
    options.resizable = resizable;
    options.topMost = false;
    options.visible = false;
    options.x = 0;
    options.y = 0;
    options.border = dpiScaled(2, nullptr);
    options.width = dpiScaled(width, nullptr);
    options.height = dpiScaled(height, nullptr);
    return options;
}

void RoomwebApp::_initCefNetwork() {
    // Only one prefetch browser exists at a time, and none is opened once init has finished.
    if (m_inited || m_prefetchBrowser)
        return;
    // Example: 10 by 10 at a DPI factor of 1.5 gives a 15 by 15 hidden window.
    m_prefetchBrowser = m_browserCreator->createPopupBrowser(prefetchPageUrl(),
                                                             _hiddenBrowserOptions(false, 10, 10));
    LUMO_LOG("Channel", 1) << "create browser to init cef network";
    // Precise: the prefetch page has the whole time, and a single shot of 2000 ms or more
    // is otherwise coarse and may end up to 5 % early.
    QTimer::singleShot(15000, Qt::PreciseTimer, this, &RoomwebApp::on_closeBrowserForNetwork);
}

void RoomwebApp::on_closeBrowserForNetwork() {
    LUMO_LOG("Channel", 1) << "on_closeBrowserForNetwork";
    if (m_prefetchBrowser) {
        LUMO_LOG("Channel", 1) << "close browser for network";
        m_prefetchBrowser->close();
        m_prefetchBrowser.reset();
    }
}

void RoomwebApp::on_configReadyNotify(const std::map<std::string, std::string>& config) {
    auto it = config.find(kMonitorSwitch);
    if (it != config.end())
        _applyMonitorSwitch(QString::fromStdString(it->second));
}

// The mutex's existence is the signal to the client's helper; nothing waits on it here.
void RoomwebApp::_applyMonitorSwitch(const QString& value) {
    // Example: "0", or text that is not a number, creates the mutex; "1" does nothing. Once the
    // mutex exists, later values change nothing.
    if (m_monitorSwitchMutex || value.toUInt() != 0)
        return;
    m_monitorSwitchMutex = CreateMutexA(nullptr, FALSE, kMonitorSwitch);
}

void RoomwebApp::_createMainNode() {
    if (!m_mainNode) {
        m_mainNode = std::make_unique<weftrpc::Qt4FarObjectNode>(
            serviceCenterConnectionString().toStdString(), "lumocefmain", "alpc");
    }
}

QObject* RoomwebApp::localStorage() const {
    return m_entryObjects ? m_entryObjects->localStorage() : nullptr;
}

weftrpc::Qt4FarObjectNode* RoomwebApp::entryNode() const {
    return m_entryObjects ? m_entryObjects->node() : nullptr;
}

bool RoomwebApp::isOsr() const {
    // True if either setOsr() was called or the command line carries "--osr=true".
    return m_osr || cefcmd::commandLine().contains(QStringLiteral("--osr=true"));
}

// The window-id generator was set up at construction, before the host could say it is
// the OSR host: it is told again, so that the two processes never share window ids.
void RoomwebApp::setOsr() {
    // Later calls change nothing, so the generator is switched only once.
    if (m_osr)
        return;
    m_osr = true;
    m_coreApp->setWinIdGeneratorModeAndParam(true, true, getMyUid());
}

QString RoomwebApp::rootText() const {
    LumoRoot* lumoRoot = root();
    return lumoRoot ? lumoRoot->property("quarnVersion").toString() : QString();
}

int RoomwebApp::debugPort() const {
    return m_coreApp ? m_coreApp->debugPort() : 0;
}

LumoRemoteWindowServiceWrapper* RoomwebApp::remoteWindowService() const {
    return m_windowServiceClient ? m_windowServiceClient->wrapper() : nullptr;
}

void RoomwebApp::focusBrowser() {
    if (m_mainBrowser)
        m_mainBrowser->focusBrowser();
}

QString RoomwebApp::configValue(const QString& key) const {
    auto center = getComService<ILumoConfigCenter>("com.lumo.commonservice");
    std::string value;
    // A missing centre, a centre not yet ready, an absent key and an empty value all return the
    // same empty text.
    if (!center || !center->isReady() || !center->getValue(key.toStdString().c_str(), value))
        return QString();
    return QString::fromStdString(value);
}

QString RoomwebApp::testIniAllInfo() const {
    LumoRoot* lumoRoot = root();
    QObject* utility =
        lumoRoot ? lumoRoot->findChild<QObject*>(QStringLiteral("Utility")) : nullptr;
    QString info;
    if (utility) {
        // The call runs synchronously by method name; info stays empty if the root has no
        // "Utility" child or the call cannot be made.
        QMetaObject::invokeMethod(utility, "getTestIniAllInfo", Qt::DirectConnection,
                                  Q_RETURN_ARG(QString, info));
    }
    return info;
}

void RoomwebApp::notifyHostExit() {
    if (LumoRoot* lumoRoot = root())
        lumoRoot->notifyHostExit();
}

QSharedPointer<LumoCefBrowser> RoomwebApp::createPopupBrowser(const QString& url,
                                                              const BrowserWindowOptions& options) {
    // In OSR mode popups come from the OSR app, and without one there is no browser.
    if (isOsr()) {
        LumoCefOsrApp* osrApp = LumoCefOsrApp::current();
        return osrApp ? osrApp->createPopupBrowser(url, options) : nullptr;
    }
    return m_browserCreator->createPopupBrowser(url, options);
}

QString jsPackageDir() {
    const QString moduleDir =
        QString::fromStdWString(lumoutils::GetModuleDir(RoomwebApp::moduleHandle()));
    const QString marker = QStringLiteral("com.lumo.quarn2");
    const int at = moduleDir.indexOf(marker);
    if (at >= 0) {
        // Example: a module folder ending in "com.lumo.quarn2/2100000123" gives the version folder
        // "2100000123", and own is 2100000123.
        const QString versionFolder = moduleDir.mid(at + marker.size() + 1);
        const uint32_t own = versionFolder.toUInt();
        const QString base = QString::fromStdWString(AppDataPath::GetLumoComstorePath()) +
                             QStringLiteral("2052/com.lumo.gameglimmer");
        uint32_t chosen = 0;
        for (const QString& name :
             QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            bool ok = false;
            const uint32_t value = name.toUInt(&ok);
            if (!ok)
                continue;
            // A version at or above the split accepts only folders at or above it. Otherwise only
            // folders from 0x30000 up to below the split fit. Example: own 2100000500 with folders
            // 2100000100, 2100000200 and 0x30000 picks 2100000200.
            const bool fits = own >= kGameFeatureSplit
                                  ? value >= kGameFeatureSplit
                                  : value < kGameFeatureSplit && value >= kGameFeatureMinimum;
            if (fits && value > chosen)
                chosen = value;
        }
        const QString candidate = lumo::joinPath(
            {base, QString::number(chosen), QStringLiteral("cefjspkg"), versionFolder});
        // If no folder fitted, chosen stays 0. The candidate is used only when it really holds
        // jspkg.rcc; otherwise the local package next to the module is used.
        if (QDir(candidate).exists(QStringLiteral("jspkg.rcc")))
            return candidate;
    }
    return lumo::joinPath({moduleDir, QStringLiteral("localjspkg")});
}

int RoomwebApp::run() {
    LUMO_LOG(kTag, 1) << "start cef cmd=" << cefcmd::commandLine();
    // This lets run() work even when init() never started CEF.
    if (!LumoCefBrowserCreator::moduleHandle())
        LumoCefBrowserCreator::setModuleHandle(moduleHandle());
    return m_browserCreator->run();
}

LumoRoot* RoomwebApp::root() const {
    return m_entryObjects ? m_entryObjects->root() : nullptr;
}
