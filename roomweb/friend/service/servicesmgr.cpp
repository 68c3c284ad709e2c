/*
 * Keeps one ProtocolBase per app id, made on the first addService. Each call resolves the service
 * table entry's message name to a generated protobuf prototype; an unknown name only logs, and the
 * object then just logs arriving frames. clear empties the map, deleting every object.
 */
#include "roomweb/friend/service/servicesmgr.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QString>
#include <utility>

#include "roomweb/core/logrecord.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/friend/constant/serviceconfig.h"
#include "roomweb/friend/service/protocolbase.h"

namespace service {

namespace {
// This static object is constructed with the service list, and servicesManager-style lookups reach
// the manager through it.
lib::ModuleInstantiation<ServicesMgr, mf::ModuleCommander> g_holder(&mf::serviceModules);
}  // namespace

ServicesMgr::ServicesMgr() = default;
ServicesMgr::~ServicesMgr() = default;

// The table lookup and the prototype lookup run on every call, so a bad table entry is logged each
// time, even for an existing object.
ProtocolBase* ServicesMgr::addService(int appId) {
    const ServiceConfig& config = getConfig(appId);
    const google::protobuf::Message* prototype = nullptr;
    if (!config.messageName.empty()) {
        const google::protobuf::Descriptor* descriptor =
            google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
                config.messageName);
        if (descriptor) {
            prototype =
                google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor);
        } else {
            LUMO_LOG(mf::kFriendTag, 1)
                << QStringLiteral(u"Error： ！！！无法找到协议解析器 appId=%1 messageName=%2")
                       .arg(appId)
                       .arg(QString::fromStdString(config.messageName));
        }
    } else {
        LUMO_LOG(mf::kFriendErrorTag, 1)
            << QStringLiteral(u"Error： ！！！未找到该服务器配置 appId=%1").arg(appId);
    }

    auto it = m_services.find(appId);
    // make_unique runs before emplace, so a throwing ProtocolBase constructor leaves the map
    // unchanged.
    if (it == m_services.end()) {
        // Made before it is stored, so that a missing service connection stores nothing.
        auto service = std::make_unique<ProtocolBase>(appId, config.name, prototype);
        return m_services.emplace(appId, std::move(service)).first->second.get();
    }
    ProtocolBase* service = it->second.get();
    // An existing object is updated only when its name is empty. A null prototype never replaces
    // the one it already has.
    if (service->serviceName().empty()) {
        service->setServiceName(config.name);
        if (prototype)
            service->setPrototype(prototype);
    }
    return service;
}

// Destroying the objects after the swap means m_services is already empty while each ProtocolBase
// and its Connection is torn down.
void ServicesMgr::clear() {
    // Taken out first, so that a protocol object going away finds the map as it will be.
    std::map<int, std::unique_ptr<ProtocolBase>> services;
    services.swap(m_services);
}

}  // namespace service
