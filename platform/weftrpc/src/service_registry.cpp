#include "weftrpc/service_registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/testing.h"
#include "weftrpc/testing.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<weftrpc::service_registry::Client*> clients;
};

Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

std::vector<weftrpc::service_registry::Client*> liveClients() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().clients;
}

}  // namespace

namespace weftrpc::service_registry {

// Partly emulated: no service centre is reached; tests announce the services.
Client::Client(const std::string& connectionString) : m_connectionString(connectionString) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().clients.push_back(this);
}

Client::~Client() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto& c = registry().clients;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

}  // namespace weftrpc::service_registry

namespace weftrpc::testing {

std::vector<std::string> registryClients() {
    std::vector<std::string> out;
    for (auto* c : liveClients())
        out.push_back(c->connectionString());
    return out;
}

void announceService(const std::string& name, const std::string& value, uint32_t a, uint32_t b) {
    for (auto* c : liveClients())
        c->serviceAdded(name, value, a, b);
}

void withdrawService(const std::string& name, uint32_t a, uint32_t b) {
    for (auto* c : liveClients())
        c->serviceRemoved(name, a, b);
}

void reset() {}

}  // namespace weftrpc::testing

namespace {
const platform::testing::ResetRegistration g_reset(&weftrpc::testing::reset);
}
