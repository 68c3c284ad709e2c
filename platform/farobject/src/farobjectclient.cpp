/*
 * Implements the remote-object client over a Link that carries variant maps keyed by "op". A
 * ClientCore is shared by the client and its FarObject handles, and held weakly by signal
 * connections. It sends "hello", "invoke", "connect" and "disconnect", and handles "roots",
 * "added", "removed", "reply" and "signal". It keeps the published objects' descriptions, the
 * pending calls by call number and the signal callbacks by connection number. Deleting the client
 * closes the core, but the handles keep it alive, so their calls then return false or an empty
 * connection.
 */
#include "farobject/farobjectclient.h"

#include <map>

#include "answers.h"
#include "weftrpc/link.h"

namespace weftrpc {

namespace detail {

// A published object as the node described it: its name and its methods in the order they were
// sent.
struct ObjectDescription {
    std::string name;
    std::vector<MetaMethod> methods;
};

// What a client, its objects and their signal connections share. Main thread only.
class ClientCore : public std::enable_shared_from_this<ClientCore> {
public:
    void open(const std::string& endpoint, FarObjectClient::Listener* listener) {
        m_listener = listener;
        m_link = connectTo(endpoint);
        if (!m_link)
            return;
        // The handler holds only a weak pointer, so the core and the link it owns do not keep each
        // other alive.
        std::weak_ptr<ClientCore> weak = shared_from_this();
        m_link->setHandlers(
            [weak](const Variant& message) {
                if (auto core = weak.lock())
                    core->onMessage(message);
            },
            nullptr);
        // Asks the node for its current roots; they arrive as a "roots" message, which fills
        // m_objects and tells the listener.
        m_link->send(Variant::Map{{"op", "hello"}});
    }

    // The client is deleted: nothing more is sent or heard.
    void close() {
        // After this, pending callbacks are never called and every signal connection reports
        // itself disconnected; m_link being null makes invoke and connectSignal refuse.
        m_link.reset();
        m_listener = nullptr;
        m_calls.clear();
        m_signals.clear();
    }

    const ObjectDescription* object(uint32_t id) const {
        auto it = m_objects.find(id);
        return it == m_objects.end() ? nullptr : &it->second;
    }

    bool invoke(uint32_t object, const MetaMethod& method, const std::vector<Variant>& arguments,
                InvokeCallback callback, void* receiver) {
        if (!m_link)
            return false;
        // Call numbers start at 1 and grow with each call; the number ties the later "reply" to
        // its callback and receiver.
        const uint32_t call = m_nextCall++;
        m_calls[call] = {callback, receiver};
        const Variant message = Variant::Map{{"op", "invoke"},
                                             {"call", call},
                                             {"object", object},
                                             {"method", method.index()},
                                             {"args", Variant::List(arguments)}};
        // The guard is in scope only for this send, in the InsideCall mode, where the answer from
        // a node in this process is to come before invoke returns.
        if (farobject::detail::answersInsideCalls()) {
            ImmediateDelivery immediate;
            m_link->send(message);
        } else {
            m_link->send(message);
        }
        return true;
    }

    uint32_t connectSignal(uint32_t object, const std::string& signal,
                           std::function<void(Stream&)> callback) {
        // 0 stands for no connection; real ids start at 1, so FarObject::connectSignal returns an
        // empty connection for 0.
        if (!m_link)
            return 0;
        const uint32_t id = m_nextSignal++;
        m_signals[id] = std::move(callback);
        m_link->send(
            Variant::Map{{"op", "connect"}, {"object", object}, {"signal", signal}, {"conn", id}});
        return id;
    }

    void disconnectSignal(uint32_t id) {
        // A message goes out only for a connection still known, so a second disconnect sends
        // nothing.
        if (m_signals.erase(id) && m_link)
            m_link->send(Variant::Map{{"op", "disconnect"}, {"conn", id}});
    }

    bool isSignalConnected(uint32_t id) const { return m_signals.count(id) != 0; }

private:
    void onMessage(const Variant& message) {
        // The listener may delete the client; this core stays until the end of the call.
        std::shared_ptr<ClientCore> self = shared_from_this();
        const std::string op = message.value("op").toString();
        // Both ops carry a list of descriptions; an id already known is overwritten, and the
        // listener hears only a non-empty list.
        if (op == "roots" || op == "added") {
            std::vector<uint32_t> ids;
            for (const Variant& o : message.value("objects").toList()) {
                ObjectDescription description;
                description.name = o.value("name").toString();
                for (const Variant& m : o.value("methods").toList())
                    description.methods.emplace_back(m.value("name").toString(),
                                                     m.value("params").toInt(),
                                                     m.value("index").toUInt32());
                const uint32_t id = o.value("id").toUInt32();
                m_objects[id] = std::move(description);
                ids.push_back(id);
            }
            if (m_listener && !ids.empty())
                m_listener->rootObjectsAdded(ids);
        } else if (op == "removed") {
            const uint32_t id = message.value("id").toUInt32();
            // Only an object this client knew about is reported as removed.
            if (m_objects.erase(id) && m_listener)
                m_listener->rootObjectRemoved(id);
        } else if (op == "reply") {
            auto it = m_calls.find(message.value("call").toUInt32());
            if (it == m_calls.end())
                return;
            // The entry is copied and erased before delivery, so a reply heard twice runs the
            // callback once, and a callback that invokes again does not disturb this lookup.
            const PendingCall pending = it->second;
            m_calls.erase(it);
            if (pending.callback)
                farobject::detail::deliverAnswer(pending.callback, pending.receiver,
                                                 message.value("value"));
        } else if (op == "signal") {
            auto it = m_signals.find(message.value("conn").toUInt32());
            if (it == m_signals.end())
                return;
            // The callback is copied, so it may disconnect its own connection, which erases the
            // map entry, while it is still running.
            const std::function<void(Stream&)> callback = it->second;
            Stream data;
            data << message.value("data");
            if (callback)
                callback(data);
        }
    }

    struct PendingCall {
        InvokeCallback callback = nullptr;
        void* receiver = nullptr;
    };

    std::unique_ptr<Link> m_link;
    FarObjectClient::Listener* m_listener = nullptr;
    std::map<uint32_t, ObjectDescription> m_objects;
    std::map<uint32_t, PendingCall> m_calls;
    std::map<uint32_t, std::function<void(Stream&)>> m_signals;
    uint32_t m_nextCall = 1;
    uint32_t m_nextSignal = 1;
};

}  // namespace detail

// Returns copies of the methods whose name matches exactly, in m_methods order; empty when none
// match.
std::vector<MetaMethod> MetaObject::findMethod(const std::string& name) const {
    std::vector<MetaMethod> found;
    for (const MetaMethod& method : m_methods) {
        if (method.name() == name)
            found.push_back(method);
    }
    return found;
}

void FarObjectSignalConnection::disconnect() {
    if (auto core = m_core.lock())
        core->disconnectSignal(m_id);
    // The core is forgotten even when there was nothing to disconnect, so isConnected is false
    // from now on.
    m_core.reset();
}

bool FarObjectSignalConnection::isConnected() const {
    auto core = m_core.lock();
    return core && core->isSignalConnected(m_id);
}

FarObject::FarObject(std::shared_ptr<detail::ClientCore> core, uint32_t id, std::string objectName,
                     MetaObject metaObject)
    : m_core(std::move(core)),
      m_id(id),
      m_objectName(std::move(objectName)),
      m_metaObject(std::move(metaObject)) {}

FarObject::~FarObject() = default;

bool FarObject::invoke(const MetaMethod& method, const std::vector<Variant>& arguments,
                       InvokeCallback callback, void* receiver) {
    // The shared core outlives the client, so after the client is deleted the link is null and
    // this returns false.
    return m_core->invoke(m_id, method, arguments, callback, receiver);
}

FarObjectSignalConnection FarObject::connectSignal(const std::string& signal,
                                                   std::function<void(Stream& data)> callback) {
    const uint32_t id = m_core->connectSignal(m_id, signal, std::move(callback));
    return id ? FarObjectSignalConnection(m_core, id) : FarObjectSignalConnection();
}

FarObjectClient::FarObjectClient(const std::string& serviceName, const std::string& endpoint,
                                 Listener* listener)
    : m_serviceName(serviceName), m_core(std::make_shared<detail::ClientCore>()) {
    // Runs only after make_shared, because open calls shared_from_this, which needs the core to be
    // owned by a shared_ptr already.
    m_core->open(endpoint, listener);
}

FarObjectClient::~FarObjectClient() {
    // The core is closed rather than destroyed here, because FarObject handles may still share it.
    m_core->close();
}

FarObject* FarObjectClient::getFarObject(uint32_t id) const {
    const detail::ObjectDescription* description = m_core->object(id);
    if (!description)
        return nullptr;
    // The caller owns the handle; its MetaObject copies the description as it is now and does not
    // change with later messages.
    return new FarObject(m_core, id, description->name, MetaObject(description->methods));
}

}  // namespace weftrpc
