// The remote-object client: reaches the root objects that another node publishes, looks
// their methods up by name, invokes them with variants and connects to their signals.
//
// The listener, answer callbacks and signal callbacks are called on the process's main
// thread, from its event loop (tests may make answers come elsewhere; see testing.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "weftrpc/variant.h"

namespace weftrpc {

namespace detail {
class ClientCore;
}

class MetaMethod {
public:
    MetaMethod() = default;
    MetaMethod(std::string name, int parameterCount, uint32_t index)
        : m_name(std::move(name)), m_parameterCount(parameterCount), m_index(index) {}

    const std::string& name() const { return m_name; }
    int parameterCount() const { return m_parameterCount; }
    // The method's place on the publishing node.
    uint32_t index() const { return m_index; }

private:
    std::string m_name;
    int m_parameterCount = 0;
    uint32_t m_index = 0;
};

class MetaObject {
public:
    MetaObject() = default;
    explicit MetaObject(std::vector<MetaMethod> methods) : m_methods(std::move(methods)) {}

    // Every invokable method of that name, in the order the object declares them.
    std::vector<MetaMethod> findMethod(const std::string& name) const;
    const std::vector<MetaMethod>& methods() const { return m_methods; }

private:
    std::vector<MetaMethod> m_methods;
};

// Called with the receiver given to invoke and a stream holding the answer (one variant,
// null for a method that answers nothing).
using InvokeCallback = void (*)(void* receiver, Stream& reply);

// A connection made by FarObject::connectSignal; disconnect() ends it (nothing happens
// when it is ended already or the object's client is gone).
class FarObjectSignalConnection {
public:
    FarObjectSignalConnection() = default;
    void disconnect();
    bool isConnected() const;

private:
    friend class FarObject;
    FarObjectSignalConnection(std::weak_ptr<detail::ClientCore> core, uint32_t id)
        : m_core(std::move(core)), m_id(id) {}

    std::weak_ptr<detail::ClientCore> m_core;
    uint32_t m_id = 0;
};

// A handle on one root object of another node. It stays usable after its client is
// deleted; calls then go nowhere.
class FarObject {
public:
    ~FarObject();
    FarObject(const FarObject&) = delete;
    FarObject& operator=(const FarObject&) = delete;

    uint32_t id() const { return m_id; }
    const std::string& objectName() const { return m_objectName; }
    const MetaObject* metaObject() const { return &m_metaObject; }

    // Sends the call; true when it left (the callback then hears the answer once, unless
    // the node goes away first), false when the client is gone.
    bool invoke(const MetaMethod& method, const std::vector<Variant>& arguments,
                InvokeCallback callback, void* receiver);
    // Hears each emission of the object's signal of that name; its data is one variant
    // holding the list of the signal's arguments.
    FarObjectSignalConnection connectSignal(const std::string& signal,
                                            std::function<void(Stream& data)> callback);

private:
    friend class FarObjectClient;
    FarObject(std::shared_ptr<detail::ClientCore> core, uint32_t id, std::string objectName,
              MetaObject metaObject);

    std::shared_ptr<detail::ClientCore> m_core;
    uint32_t m_id;
    std::string m_objectName;
    MetaObject m_metaObject;
};

class FarObjectClient {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // Root objects published by the node: those there when the client connected,
        // then each one registered later.
        virtual void rootObjectsAdded(const std::vector<uint32_t>& ids) = 0;
        virtual void rootObjectRemoved(uint32_t id) = 0;
    };

    // Connects to the node at `endpoint` (the value its service was announced with).
    FarObjectClient(const std::string& serviceName, const std::string& endpoint,
                    Listener* listener);
    ~FarObjectClient();
    FarObjectClient(const FarObjectClient&) = delete;
    FarObjectClient& operator=(const FarObjectClient&) = delete;

    const std::string& serviceName() const { return m_serviceName; }
    // A new handle on a root object, owned by the caller; null for an id the node has not
    // published (or has withdrawn).
    FarObject* getFarObject(uint32_t id) const;

private:
    std::string m_serviceName;
    std::shared_ptr<detail::ClientCore> m_core;
};

}  // namespace weftrpc
