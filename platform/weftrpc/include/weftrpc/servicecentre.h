// The service centre that a stand-in client hosts: nodes register their names and
// endpoints with it, registry clients watch it. Part of the RPC stand-in's internals.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "weftrpc/link.h"

namespace weftrpc::detail {

// The prefix of the stand-in's connection strings; what follows names the centre.
constexpr const char kConnectionPrefix[] = "lumorpc:";
// The centre's server name in a connection string; empty when it names none.
std::string centreOf(const std::string& connectionString);

class ServiceCentre {
public:
    explicit ServiceCentre(bool listen);
    ~ServiceCentre();
    std::string connectionString() const;

private:
    struct Peer {
        std::unique_ptr<Link> link;
        std::vector<std::pair<std::string, std::string>> services;  // name, endpoint
        bool watching = false;
    };

    void accept(std::unique_ptr<Link> link);
    void handle(Peer* peer, const Variant& message);
    void drop(Peer* peer);
    void announce(const Variant& message);

    std::vector<std::unique_ptr<Peer>> m_peers;
    // Last: it goes first, so no accept reaches a centre being destroyed.
    Server m_server;
};

}  // namespace weftrpc::detail
