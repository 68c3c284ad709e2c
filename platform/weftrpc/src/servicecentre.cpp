/*
 * Runs the service centre, a server whose accepted links each become a Peer that owns the link,
 * the services it registered and whether it watches. A register message records a name and
 * endpoint and announces it as added. withdraw removes the peer's first entry of that name and
 * announces it as removed. A peer's first watch replays every service already held, after which it
 * gets each later announcement. When a peer's link closes, drop discards the peer and announces
 * each of its services as removed.
 */
#include "weftrpc/servicecentre.h"

#include <algorithm>

namespace weftrpc::detail {

namespace {

Variant added(const std::string& name, const std::string& endpoint) {
    return Variant::Map{{"op", "added"}, {"name", name}, {"endpoint", endpoint}};
}

Variant removed(const std::string& name) {
    return Variant::Map{{"op", "removed"}, {"name", name}};
}

}  // namespace

std::string centreOf(const std::string& connectionString) {
    const std::string prefix = kConnectionPrefix;
    // Only strings that start with kConnectionPrefix name a centre: that prefix followed by x
    // gives x, and anything else gives an empty string.
    if (connectionString.compare(0, prefix.size(), prefix) != 0)
        return std::string();
    return connectionString.substr(prefix.size());
}

ServiceCentre::ServiceCentre(bool listen)
    : m_server("centre", listen, [this](std::unique_ptr<Link> link) { accept(std::move(link)); }) {}

ServiceCentre::~ServiceCentre() = default;

std::string ServiceCentre::connectionString() const {
    return kConnectionPrefix + m_server.name();
}

void ServiceCentre::accept(std::unique_ptr<Link> link) {
    // The Peer stays owned by m_peers; the handlers hold its raw address, which stays valid until
    // drop erases it.
    auto peer = std::make_unique<Peer>();
    Peer* p = peer.get();
    p->link = std::move(link);
    p->link->setHandlers([this, p](const Variant& message) { handle(p, message); },
                         [this, p] { drop(p); });
    m_peers.push_back(std::move(peer));
}

void ServiceCentre::handle(Peer* peer, const Variant& message) {
    const Variant::Map& m = message.toMap();
    auto text = [&m](const char* key) {
        auto it = m.find(key);
        return it == m.end() ? std::string() : it->second.toString();
    };
    const std::string op = text("op");
    if (op == "register") {
        // A repeated name is added again, not replaced, and each withdraw then removes one entry.
        peer->services.emplace_back(text("name"), text("endpoint"));
        announce(added(text("name"), text("endpoint")));
    } else if (op == "withdraw") {
        auto& s = peer->services;
        auto it = std::find_if(s.begin(), s.end(),
                               [&](const auto& e) { return e.first == text("name"); });
        // Withdrawing a name this peer never registered is ignored and announces nothing.
        if (it == s.end())
            return;
        s.erase(it);
        announce(removed(text("name")));
    } else if (op == "watch" && !peer->watching) {
        // A second watch from the same peer does nothing, so the replay is never sent twice.
        peer->watching = true;
        for (const auto& other : m_peers)
            for (const auto& [name, endpoint] : other->services)
                peer->link->send(added(name, endpoint));
    }
}

// A peer that went away (its process may have ended) takes its services with it.
void ServiceCentre::drop(Peer* peer) {
    auto it = std::find_if(m_peers.begin(), m_peers.end(),
                           [peer](const auto& p) { return p.get() == peer; });
    if (it == m_peers.end())
        return;
    // Copied first, because erasing the peer destroys its services list.
    const auto services = peer->services;
    m_peers.erase(it);
    for (const auto& service : services)
        announce(removed(service.first));
}

void ServiceCentre::announce(const Variant& message) {
    // Peers that never sent watch get nothing.
    for (const auto& peer : m_peers) {
        if (peer->watching)
            peer->link->send(message);
    }
}

}  // namespace weftrpc::detail
