/*
 * Keeps a process-wide list of live service_registry clients and, when asked, one hosted service
 * centre, both behind one mutex. A Client adds itself when constructed and removes itself when
 * destroyed. If its connection string names a centre, it opens a link, sends a watch request and
 * turns the centre's added and removed messages into serviceAdded and serviceRemoved calls, with
 * zero for both numbers. The testing functions feed announcements straight to every live client,
 * or replace or stop the hosted centre. reset stops the centre and is registered through
 * platform::testing::ResetRegistration.
 */
#include "weftrpc/service_registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/testing.h"
#include "weftrpc/link.h"
#include "weftrpc/servicecentre.h"
#include "weftrpc/testing.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<weftrpc::service_registry::Client*> clients;
    // The centre this process hosts, when it hosts one.
    std::unique_ptr<weftrpc::detail::ServiceCentre> centre;
};

Registry& registry() {
    // Never deleted, so the registry stays usable even while other static objects are being
    // destroyed.
    static auto* r = new Registry;
    return *r;
}

std::vector<weftrpc::service_registry::Client*> liveClients() {
    // Returns a copy taken under the lock, so callers call into clients without holding the mutex;
    // a client made or destroyed inside such a call then does not relock a mutex its own thread
    // holds.
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().clients;
}

}  // namespace

namespace weftrpc::service_registry {

struct Client::Private {
    std::unique_ptr<detail::Link> link;
};

// Watches the centre named by the connection string; a string that names none (an empty
// one, say) leaves the client without announcements.
Client::Client(const std::string& connectionString)
    : m_connectionString(connectionString), d(std::make_unique<Private>()) {
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        // Registered before any connection attempt, so a client whose centre is missing or
        // unreachable still hears every announcement a test makes.
        registry().clients.push_back(this);
    }
    const std::string centre = detail::centreOf(connectionString);
    if (centre.empty())
        return;
    d->link = detail::connectTo(centre);
    if (!d->link)
        return;
    d->link->setHandlers([this](const Variant& message) { onCentreMessage(message); }, nullptr);
    d->link->send(Variant::Map{{"op", "watch"}});
}

Client::~Client() {
    // The link goes first, so no centre message reaches this client while it is being unregistered
    // and torn down.
    d->link.reset();
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto& c = registry().clients;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void Client::onCentreMessage(const Variant& message) {
    const std::string op = message.value("op").toString();
    const std::string name = message.value("name").toString();
    if (op == "added")
        serviceAdded(name, message.value("endpoint").toString(), 0, 0);
    else if (op == "removed")
        serviceRemoved(name, 0, 0);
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

std::string hostServiceCentre(bool listen) {
    auto centre = std::make_unique<detail::ServiceCentre>(listen);
    const std::string connection = centre->connectionString();
    std::unique_ptr<detail::ServiceCentre> old;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        // The replaced centre lands in old and is destroyed at return, after the lock is released.
        old = std::exchange(registry().centre, std::move(centre));
    }
    return connection;
}

void stopServiceCentre() {
    std::unique_ptr<detail::ServiceCentre> centre;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        // The centre moved out here is destroyed at the end of the function, outside the lock.
        centre = std::move(registry().centre);
    }
}

void reset() {
    stopServiceCentre();
}

}  // namespace weftrpc::testing

namespace {
const platform::testing::ResetRegistration g_reset(&weftrpc::testing::reset);
}
