// The service-registry client: hears which services of the client's service centre
// come online and go away. Subclasses override the notifications they need; they are
// called on the process's main thread, from its event loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "weftrpc/variant.h"

namespace weftrpc::service_registry {

class Client {
public:
    explicit Client(const std::string& connectionString);
    virtual ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    virtual void ready() {}
    virtual void received() {}
    virtual void resultReceived() {}
    virtual void closeUnexpected() {}
    virtual void reserved() {}
    virtual void serviceAdded(const std::string& name, const std::string& value, uint32_t a,
                              uint32_t b) {
        (void)name, (void)value, (void)a, (void)b;
    }
    virtual void serviceRemoved(const std::string& name, uint32_t a, uint32_t b) {
        (void)name, (void)a, (void)b;
    }

    const std::string& connectionString() const { return m_connectionString; }

private:
    struct Private;
    void onCentreMessage(const Variant& message);

    std::string m_connectionString;
    std::unique_ptr<Private> d;
};

}  // namespace weftrpc::service_registry
