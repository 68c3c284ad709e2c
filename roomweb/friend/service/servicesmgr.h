// The service module of the friend module: one protocol object per app id, made on first
// demand with the service's name and envelope type from the service table. It lives in
// the service list (mf::serviceModules), and code reaches it through
// lib::ModuleInstantiation<service::ServicesMgr, mf::ModuleCommander>::module(). Stopping
// the list deletes every protocol object. GUI thread only.
#pragma once

#include <map>
#include <memory>

#include "roomweb/friend/module/moduleinstantiation.h"

namespace service {

class ProtocolBase;

class ServicesMgr {
public:
    ServicesMgr();
    ~ServicesMgr();
    ServicesMgr(const ServicesMgr&) = delete;
    ServicesMgr& operator=(const ServicesMgr&) = delete;

    // The protocol object of `appId`, made when there is none; never null. Throws
    // std::runtime_error "Invalid service or interface!" (and keeps nothing) when the
    // client has no service connection.
    ProtocolBase* addService(int appId);
    // Deletes every protocol object.
    void clear();

private:
    std::map<int, std::unique_ptr<ProtocolBase>> m_services;
};

}  // namespace service

template <>
struct mf::ModuleSteps<service::ServicesMgr> {
    static void started(service::ServicesMgr&) {}
    static void stopping(service::ServicesMgr& manager) { manager.clear(); }
};
