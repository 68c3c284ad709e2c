// The root object: its page services, properties, factories and small requests. The
// local resources and the feedback program are in lumoroot_local.cpp.
#include "roomweb/pages/lumoroot.h"

#include <ctime>
#include <string>

#include "client/commonservice.h"
#include "roomweb/channel/lumochannel.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/componentversion.h"
#include "roomweb/core/eventstream.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/desktop/edu/edumodule.h"
#include "roomweb/desktop/overlay/lumooverlay.h"
#include "roomweb/friend/friendmodlue.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comroot.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/lumocefconfig.h"
#include "roomweb/pages/lumoconfigcenter.h"
#include "roomweb/pages/lumoreport.h"
#include "roomweb/pages/lumosharedconfig.h"
#include "roomweb/pages/lumotarrowconnection.h"
#include "roomweb/pages/lumoticket.h"
#include "roomweb/pages/lumourlcheckstatus.h"
#include "roomweb/pages/lumoutilityapi.h"
#include "roomweb/pages/windowsapi.h"

static const char* const kTag = "LumoRoot";

namespace {

// A page service's shared pointer among the root's members.
using ServicePointer = QSharedPointer<QObject> LumoRoot::*;

}  // namespace

LumoRoot::LumoRoot(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Lumo"));
    // Registered so that the Q_INVOKABLE factories can return QSharedPointer<LumoTransService>
    // through Qt's meta-object system.
    qRegisterMetaType<QSharedPointer<LumoTransService>>("QSharedPointer<LumoTransService>");
    qRegisterMetaType<QList<qreal>>("QList<qreal>");
}

// The services go first, the last made first; then the transport cache. A transport
// service that a page still holds is left to the page's pointer, cut off from the client,
// instead of being deleted under it as a child.
LumoRoot::~LumoRoot() {
    for (ServicePointer member :
         {&LumoRoot::m_tarrow, &LumoRoot::m_cefConfig, &LumoRoot::m_overlay,
          &LumoRoot::m_friendModule, &LumoRoot::m_sharedConfig, &LumoRoot::m_report,
          &LumoRoot::m_urlCheck, &LumoRoot::m_windowsApi, &LumoRoot::m_utility, &LumoRoot::m_ticket,
          &LumoRoot::m_configCenter, &LumoRoot::m_channel})
        (this->*member).reset();
    // Dropping the cache releases the root's references. Services held only there are deleted now
    // and leave the child list, so the loop below sees only services still held by pages.
    m_transServicesById.clear();
    for (LumoTransService* service :
         findChildren<LumoTransService*>(QString(), Qt::FindDirectChildrenOnly)) {
        service->detachFromClient();
        // Taken out of the child list so that QObject's child deletion does not delete what a
        // page's pointer still owns.
        service->setParent(nullptr);
    }
}

void LumoRoot::init(comptr<IKZComRoot> comRoot) {
    // m_inited is set only at the end, so a second call returns before any service is made twice.
    if (m_inited)
        return;
    IKZComRoot* root = comRoot.get();
    m_channel.reset(new LumoChannel(this, root));
    m_configCenter.reset(new LumoConfigCenter(this, root));
    m_ticket.reset(new LumoTicket(this, root));
    m_utility.reset(new LumoUtilityApi(this));
    m_windowsApi.reset(new WindowsApi(this));
    m_urlCheck.reset(new LumoUrlCheckStatus(this));
    m_report.reset(new LumoReport(this, root));
    m_overlay.reset(new LumoOverlay(this));
    m_sharedConfig.reset(new LumoSharedConfig(this, root));
    auto* friendModule = new FriendModlue(this);
    m_friendModule.reset(friendModule);
    friendModule->init();
    // Not held by a shared pointer; it is deleted with the root as a plain child.
    new EduModule(this);
    // The web component's version is passed to the configuration object when it is made.
    m_cefConfig.reset(new LumoCefConfig(this, root, quarnVersion()));
    m_tarrow.reset(new LumoTarrowConnection(this, root));
    m_inited = true;
    LUMO_LOG(kTag, 1) << "LumoRoot init end.";
}

QString LumoRoot::lumoVersion() const {
    comptr<ILumoConfig> config = getComService<ILumoConfig>(lumo::service::kCommonService);
    return config ? QString::fromStdWString(config->getText(L"FullProductVersion")) : QString();
}

qreal LumoRoot::myUid() const {
    return qreal(currentMyUid());
}

QString LumoRoot::quarnVersion() const {
    comptr<IKZComponentMiscInfo> info;
    // Gives an empty string when the root does not offer the interface.
    if (!queryInterface(com_service::getComRoot(), info))
        return QString();
    return quarnVersionText(info->versionNumber());
}

QString LumoRoot::comSdkVersion() const {
    comptr<IKZSdkVersion> sdk;
    if (!queryInterface(com_service::getComRoot(), sdk))
        return QString();
    return QStringLiteral("%1.%2.0.%3")
        .arg(sdk->sdkMajor())
        .arg(sdk->sdkMinor())
        .arg(sdk->sdkBuild());
}

QObject* LumoRoot::channel() const {
    // Searched by object name among all descendants, not only direct children.
    return findChild<QObject*>(QStringLiteral("Channel"));
}

void LumoRoot::notifyHostExit() {
    LUMO_LOG(kTag, 1) << "lumohost exit";
    emit sigLumoHostExit();
}

QSharedPointer<LumoTransService> LumoRoot::_createTransService(const char* serviceName) {
    auto connection =
        getServiceInterface<ILumoServiceConnectionEx>(com_service::getComRoot(), serviceName);
    // Null when the named connection service is absent. Otherwise each call makes a new service
    // that is a child of the root.
    if (!connection)
        return {};
    return QSharedPointer<LumoTransService>(new LumoTransService(this, connection));
}

QSharedPointer<LumoTransService> LumoRoot::createTransService() {
    return _createTransService(lumo::service::kCommonServiceConnection);
}

// A null service is kept too: the id answers null for the root's life.
QSharedPointer<LumoTransService> LumoRoot::createTransServiceById(uint id) {
    // The first call for id 7 makes and stores a service; later calls for 7 return that same
    // pointer, even a null one.
    auto it = m_transServicesById.find(id);
    if (it == m_transServicesById.end())
        it = m_transServicesById.emplace(id, createTransService()).first;
    return it->second;
}

QSharedPointer<LumoTransService> LumoRoot::createInnerTransService() {
    return _createTransService(lumo::service::kServiceConnection);
}

// The tag is the page's, in the client's code page; the record has no owner, so it goes
// through the client's own writer whatever its length.
void LumoRoot::log(int level, QString filterName, QString str) {
    const std::string tag = lumo::toClientText(filterName);
    // The level is cast to 16 bits unsigned, so -1 arrives as 65535.
    LogRecord(tag.c_str(), static_cast<uint16_t>(level), __FILE__, __LINE__, "LumoRoot::log")
        << str;
}

void LumoRoot::log2(int, QString, QString) {}

qint64 LumoRoot::getServerTime() {
    comptr<ILumoAuthentication> auth = getServiceInterface<ILumoAuthentication>(
        com_service::getComRoot(), lumo::service::kCommonService);
    if (auth)
        return auth->serverTime();
    // Without the authentication service, the local clock in seconds since the epoch is used, and
    // that fallback is logged.
    const qint64 t = qint64(std::time(nullptr));
    LUMO_LOG(kTag, 1) << "local time: "
                      << "t=" << t;
    return t;
}

void LumoRoot::checkOsrProcess() {
    lumo::AppContext* app = lumo::AppContext::current();
    // Only a non-OSR app is asked to check the OSR process; with no current app nothing happens.
    if (app && !app->isOsr())
        app->checkOsrProcess();
}

QString LumoRoot::jsResourceDir() {
    lumo::AppContext* app = lumo::AppContext::current();
    // Empty when there is no current app.
    return app ? app->infoText() : QString();
}

void LumoRoot::sceneReport(QString data) {
    // The page's data goes out as an "InnerCmd" event, converted to the client's code page.
    lumo::singleEvent("InnerCmd", 0, lumo::toClientText(data).c_str());
}
