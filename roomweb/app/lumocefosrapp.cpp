/*
 * Runs the OSR host process's side of roomweb. run opens the module log and passes the roomweb
 * module handle on to the browser creator; in the browser process only, it makes the client app in
 * OSR mode, switches the creator to host mode and builds the node once, with the remote window
 * service and host service registered on it. The creator later reaches this node through current()
 * and node() to publish the windows of OSR browsers.
 */
#include "roomweb/app/lumocefosrapp.h"

#include "farobject/qt4farobjectnode.h"
#include "kzbase/log.h"
#include "lumocefcore/coreapp.h"
#include "roomweb/core/cefcommandline.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/app/lumohostservice.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/comroot.h"
#include "roomweb/host/remoteobjectnodes.h"
#include "roomweb/pages/lumoremotewindowservice.h"
#include "roomweb/pages/lumoremotewindowserviceclient.h"

static const char* const kTag = "cefosrapp";

namespace {
LumoCefOsrApp* g_osrApp = nullptr;
}

LumoCefOsrApp* LumoCefOsrApp::instance() {
    // Made lazily with no parent and never deleted here, so the pointer lasts for the process.
    if (!g_osrApp)
        g_osrApp = new LumoCefOsrApp;
    return g_osrApp;
}

LumoCefOsrApp* LumoCefOsrApp::current() {
    return g_osrApp;
}

LumoCefOsrApp::LumoCefOsrApp()
    : QObject(nullptr), m_browserCreator(new LumoCefBrowserCreator(this)) {
    LUMO_LOG(kTag, 1) << "LumoCefOsrApp";
}

LumoCefOsrApp::~LumoCefOsrApp() {
    LUMO_LOG(kTag, 1) << "~LumoCefOsrApp";
}

void LumoCefOsrApp::run() {
    LUMO_LOG(kTag, 1) << "setModuleLogInstance lumocef.lg";
    setModuleLog(GetLogInstance(L"lumocef.lg"));
    LUMO_LOG(kTag, 1) << "start cef cmd=" << cefcmd::commandLine();
    // Set only while still null, so a handle already given keeps its value.
    if (!LumoCefBrowserCreator::moduleHandle())
        LumoCefBrowserCreator::setModuleHandle(RoomwebApp::moduleHandle());
    // A CEF sub-process stops here, with only the log set up.
    if (!LumoCefBrowserCreator::isBrowserProcess())
        return;
    LumoCefCoreApp::getInstance()->initUrlResourceFetcher(ComRootHolder::get().get());
    // The host's start makes the app of this process: its browsers need one.
    RoomwebApp::instance()->setOsr();
    // The creator picks its publishing node by this flag: with it on, it uses this app's node.
    m_browserCreator->setOsrHost(true);
    _createNode();
}

void LumoCefOsrApp::_createNode() {
    // A second run makes no new node or services.
    if (m_node)
        return;
    m_node = std::make_unique<weftrpc::Qt4FarObjectNode>(
        serviceCenterConnectionString().toStdString(), "lumocefosr", "alpc");
    m_remoteWindowService = std::make_unique<LumoRemoteWindowService>();
    m_node->registerObject(m_remoteWindowService.get());
    m_hostService = std::make_unique<LumoHostService>();
    m_node->registerObject(m_hostService.get());
    // The client is made but not registered on the node.
    m_windowServiceClient =
        std::make_unique<LumoRemoteWindowServiceClient>(QStringLiteral("roomweb"));
}

QSharedPointer<LumoCefBrowser> LumoCefOsrApp::createPopupBrowser(
    const QString& url, const BrowserWindowOptions& options) {
    return m_browserCreator->createPopupBrowser(url, options);
}

LumoRemoteWindowServiceWrapper* LumoCefOsrApp::remoteWindowService() const {
    return m_windowServiceClient ? m_windowServiceClient->wrapper() : nullptr;
}
