// Test controls of the RPC stand-in. Only tests and stand-in programs include this.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "weftrpc/service_registry.h"
#include "weftrpc/variant.h"

namespace weftrpc {
// Test failures show variants as text.
inline void PrintTo(const Variant& value, std::ostream* out) {
    *out << toText(value);
}
}  // namespace weftrpc

namespace weftrpc::testing {

// Restores the stand-in's state: no service centre hosted. The registry clients belong to
// their makers.
void reset();

// ---- Service registry ---------------------------------------------------------------

// Connection strings of the registry clients alive now, in the order they were made.
std::vector<std::string> registryClients();
// Tells every live registry client at once that a service came online or went away, as
// a centre may (twice, say); no centre is involved.
void announceService(const std::string& name, const std::string& value, uint32_t a, uint32_t b);
void withdrawService(const std::string& name, uint32_t a, uint32_t b);

// ---- Service centre -----------------------------------------------------------------

// Hosts a service centre in this process (replacing one hosted before) and answers its
// connection string. Nodes made with that string register their names and endpoints
// with it; registry clients made with it hear every node that comes and goes (one whose
// link breaks, as when its process ends, goes). With `listen` the centre and the nodes
// that register with it are reachable from other processes, over local sockets open to
// the same user only; without, from this process only.
std::string hostServiceCentre(bool listen);
void stopServiceCentre();

// A registry client that keeps what it hears: the services online with the value each was
// announced with, and every announcement in order ("+name=value", "-name").
class ServiceWatcher : public service_registry::Client {
public:
    using Client::Client;
    void serviceAdded(const std::string& name, const std::string& value, uint32_t,
                      uint32_t) override {
        online[name] = value;
        heard.push_back("+" + name + "=" + value);
    }
    void serviceRemoved(const std::string& name, uint32_t, uint32_t) override {
        online.erase(name);
        heard.push_back("-" + name);
    }

    std::map<std::string, std::string> online;
    std::vector<std::string> heard;
};

}  // namespace weftrpc::testing
