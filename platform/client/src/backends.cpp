// The back-end services behind "com.lumo.serviceconnection": a connection per lookup,
// played by tests and the demonstration by app id.
#include "client/testing.h"

namespace client::testing {

BackEnds& BackEnds::instance() {
    // Never destroyed: connections made for a plug-in may be let go after static
    // destruction has begun.
    static BackEnds* backEnds = new BackEnds;
    return *backEnds;
}

void BackEnds::clear() {
    std::vector<comptr<ServiceConnection>> connections;  // released outside the lock
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Swapping under the lock empties the list. The old connections are released only when the
    // local vector dies, which comes after the lock guard because locals are destroyed in reverse
    // order.
    connections.swap(m_connections);
    m_sink = nullptr;
    // These defaults hold for connections made from now on: they start ready and answer an open
    // with 1.
    ready = true;
    openAnswer = 1;
}

comptr<ServiceConnection> BackEnds::make() {
    comptr<ServiceConnection> connection = client::testing::make<ServiceConnection>();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Each connection copies the ready flag and open answer current at its making, so later
    // changes affect only connections made afterwards.
    connection->ready = ready;
    connection->nextConnection = openAnswer;
    ServiceConnection* raw = connection.get();  // kept alive by m_connections
    // The sink is copied under the lock and called after releasing it. The sink can therefore call
    // back into BackEnds, or replace itself, without running under the lock.
    raw->sentBytes.setSink([this, raw](const std::string& bytes) {
        std::function<void(uint32_t, const std::string&)> sink;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            sink = m_sink;
        }
        if (sink)
            sink(raw->serviceId, bytes);
    });
    m_connections.push_back(connection);
    return connection;
}

std::vector<comptr<ServiceConnection>> BackEnds::connections() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_connections;
}

comptr<ServiceConnection> BackEnds::connection(uint32_t appId) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Searching from the back finds the newest connection for the app id when several were made
    // for it.
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
        if ((*it)->serviceId == appId)
            return *it;
    }
    return {};
}

std::vector<std::string> BackEnds::sent(uint32_t appId) const {
    std::vector<std::string> bytes;
    // Bytes are gathered from every connection with the app id, oldest connection first, each in
    // the order its calls() lists them.
    for (const comptr<ServiceConnection>& c : connections()) {
        if (c->serviceId != appId)
            continue;
        for (const std::string& b : c->sentBytes.calls())
            bytes.push_back(b);
    }
    return bytes;
}

bool BackEnds::deliver(uint32_t appId, const std::string& bytes) {
    comptr<ServiceConnection> c = connection(appId);
    if (!c)
        return false;
    // Data goes to the handle that lastOpened() reports on the newest matching connection. False
    // means only that no connection has this app id.
    c->deliverData(c->lastOpened(), bytes);
    return true;
}

bool BackEnds::deliverReady(uint32_t appId) {
    comptr<ServiceConnection> c = connection(appId);
    if (!c)
        return false;
    c->deliverReady();
    return true;
}

void BackEnds::setSendSink(std::function<void(uint32_t appId, const std::string& bytes)> sink) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_sink = std::move(sink);
}

BackEnds& installBackEnds() {
    BackEnds& backEnds = BackEnds::instance();
    // Every lookup of the service connection runs make() and gets a new recorded connection. The
    // lambda holds the singleton by reference, and that singleton is never destroyed.
    setServiceMaker("com.lumo.serviceconnection", kz_interface_id<ILumoServiceConnectionEx>::text(),
                    [&backEnds]() -> comptr<IUnk> {
                        comptr<ServiceConnection> made = backEnds.make();
                        return comptr<IUnk>(static_cast<ILumoServiceConnectionEx*>(made.get()));
                    });
    return backEnds;
}

}  // namespace client::testing
