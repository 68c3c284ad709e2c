// The client: follows the other process's node in the service registry and finds its
// remote window service.
#include "roomweb/pages/lumoremotewindowserviceclient.h"

#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/appcontext.h"

namespace {
const char* const kTag = "cefchannel";
// Matched against each root object's name to find the service.
const char* const kServiceObjectName = "remoteowindowservice";
}  // namespace

LumoRemoteWindowServiceClient::LumoRemoteWindowServiceClient(const QString& nodeName,
                                                             QObject* parent)
    : QObject(parent),
      m_serviceName(nodeName.toStdString()),
      m_wrapper(std::make_unique<LumoRemoteWindowServiceWrapper>()) {
    LUMO_LOG(kTag, 1) << "LumoRemoteWindowServiceClient, serviceName=" << m_serviceName;
    const QString connection = serviceCenterConnectionString();
    // With no registry connection the client never hears of the node, and the wrapper stays
    // without a remote object.
    if (connection.isEmpty())
        return;
    m_registryClient = std::make_unique<ServiceCenterClient>(connection.toStdString());
    // Added and removed notices for every node arrive on this object; those for other names are
    // only logged.
    m_registryClient->setListener(this);
}

LumoRemoteWindowServiceClient::~LumoRemoteWindowServiceClient() {
    LUMO_LOG(kTag, 1) << "~LumoRemoteWindowServiceClient, serviceName=" << m_serviceName;
}

void LumoRemoteWindowServiceClient::added(const std::string& name, const std::string& value,
                                          uint32_t, uint32_t) {
    lumo::guarded("LumoRemoteWindowServiceClient::added", [&] {
        LUMO_LOG(kTag, 1) << "service added: " << name;
        if (name != m_serviceName)
            return;
        // An announcement again replaces the connection; the old one goes first, and
        // with it the object found through it.
        if (m_objectClient) {
            // The wrapper drops its object before the client it came through is destroyed.
            m_wrapper->remoteObjectGone();
            m_objectClient.reset();
        }
        // The new client takes this object as its listener.
        m_objectClient = std::make_unique<weftrpc::FarObjectClient>(name, value, this);
    });
}

void LumoRemoteWindowServiceClient::removed(const std::string& name, uint32_t, uint32_t) {
    lumo::guarded("LumoRemoteWindowServiceClient::removed", [&] {
        LUMO_LOG(kTag, 1) << "service removed: " << name;
        if (name != m_serviceName)
            return;
        m_wrapper->remoteObjectGone();
        m_objectClient.reset();
        lumo::AppContext* app = lumo::AppContext::current();
        // When the node is lost in the client process, which is not OSR, the app is told the host
        // exited; in the OSR host the object is only dropped.
        if (app && !app->isOsr())
            app->notifyHostExit();
    });
}

void LumoRemoteWindowServiceClient::rootObjectsAdded(const std::vector<uint32_t>& ids) {
    lumo::guarded("LumoRemoteWindowServiceClient::rootObjectsAdded", [&] {
        if (!m_objectClient) {
            LUMO_LOG(kTag, 1) << "Unlikely m_remoteClient is null";
            return;
        }
        for (uint32_t id : ids) {
            // Each fetched object is owned here. Those not named as the service are destroyed at
            // the end of their turn, and the first match goes to the wrapper, which ends the scan.
            std::unique_ptr<weftrpc::FarObject> object(m_objectClient->getFarObject(id));
            if (object && object->objectName() == kServiceObjectName) {
                m_wrapper->setRemoteObject(id, std::move(object));
                return;
            }
        }
    });
}

void LumoRemoteWindowServiceClient::rootObjectRemoved(uint32_t id) {
    lumo::guarded("LumoRemoteWindowServiceClient::rootObjectRemoved", [&] {
        // Only the removal of the wrapper's own object drops it, and id 0 never does; other
        // removals are ignored.
        if (id != 0 && m_wrapper->remoteObjectId() == id)
            m_wrapper->remoteObjectGone();
    });
}
