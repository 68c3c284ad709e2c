/*
 * Reads the registry-node key from the environment and uses it to find the service-centre
 * connection string in a second variable whose name ends with that key. ServiceCenterClient keeps
 * a name-to-value map of announced services and forwards each add and remove to an optional
 * listener.
 */
#include "roomweb/host/remoteobjectnodes.h"

#include <windows.h>

namespace {

// A variable's value read into a zeroed buffer of 1024 characters; empty when absent.
QString environmentValue(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    // When the value does not fit, the call returns the size it needs, 1024 or more, so such long
    // values read as empty.
    if (n == 0 || n >= 1024)
        return QString();
    return QString::fromWCharArray(buffer, int(n));
}

}  // namespace

uint32_t registryNodeKey() {
    const QString text = environmentValue(L"regnodekey_{0DBE9D6F-6373-4611-BED8-E6BB62B1228B}");
    bool ok = false;
    const uint32_t key = text.toUInt(&ok);
    return ok ? key : 0;
}

QString serviceCenterConnectionString() {
    const uint32_t key = registryNodeKey();
    if (key == 0)
        return QString();
    // For example key 7 gives the variable "LumoServiceCenterConnectionString1.0_7".
    const QString name = QStringLiteral("%1_%2")
                             .arg(QStringLiteral("LumoServiceCenterConnectionString1.0"))
                             .arg(key);
    return environmentValue(name.toStdWString().c_str());
}

ServiceCenterClient::ServiceCenterClient(const std::string& connectionString)
    : weftrpc::service_registry::Client(connectionString) {}

void ServiceCenterClient::serviceAdded(const std::string& name, const std::string& value,
                                       uint32_t a, uint32_t b) {
    m_services.emplace(name, value);  // an existing entry keeps its first value
    if (m_listener)
        m_listener->added(name, value, a, b);
}

void ServiceCenterClient::serviceRemoved(const std::string& name, uint32_t a, uint32_t b) {
    m_services.erase(name);
    if (m_listener)
        m_listener->removed(name, a, b);
}
