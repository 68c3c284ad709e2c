// The service-centre connection string from the environment, and the service-registry
// client that tells which services of the client are online.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <string>

#include "weftrpc/service_registry.h"

// The registry-node key of the process; 0 when unset, empty or not a number.
uint32_t registryNodeKey();
// Read anew on every call (never cached); empty without a registry-node key.
QString serviceCenterConnectionString();

class ServiceCenterClient : public weftrpc::service_registry::Client {
public:
    // Told of every announcement, including repeated ones.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void added(const std::string& name, const std::string& value, uint32_t a,
                           uint32_t b) = 0;
        virtual void removed(const std::string& name, uint32_t a, uint32_t b) = 0;
    };

    explicit ServiceCenterClient(const std::string& connectionString);

    void setListener(Listener* listener) { m_listener = listener; }
    // Service name to the value it was first announced with.
    const std::map<std::string, std::string>& services() const { return m_services; }

    void serviceAdded(const std::string& name, const std::string& value, uint32_t a,
                      uint32_t b) override;
    void serviceRemoved(const std::string& name, uint32_t a, uint32_t b) override;

private:
    std::map<std::string, std::string> m_services;
    Listener* m_listener = nullptr;
};
