// The client's service centre and the environment that names it.
#include <QByteArray>
#include <mutex>

#include "client/testing.h"
#include "weftrpc/testing.h"

namespace client::testing {

namespace {

// Hosts the RPC service centre and advertises it through two process environment variables: one
// holds kRegistryNodeKey, and the other, named with that key, holds the connection string.
// g_hosted, guarded by g_mutex, makes stopServiceCentre return at once unless a host has happened,
// so repeated or early stops do nothing.
const char kKeyVariable[] = "regnodekey_{0DBE9D6F-6373-4611-BED8-E6BB62B1228B}";

QByteArray connectionVariable() {
    return QByteArray("LumoServiceCenterConnectionString1.0_") +
           QByteArray::number(kRegistryNodeKey);
}

std::mutex g_mutex;
bool g_hosted = false;

}  // namespace

std::string hostServiceCentre(bool listen) {
    const std::string connection = weftrpc::testing::hostServiceCentre(listen);
    std::lock_guard<std::mutex> lock(g_mutex);
    qputenv(kKeyVariable, QByteArray::number(kRegistryNodeKey));
    qputenv(connectionVariable().constData(), QByteArray::fromStdString(connection));
    g_hosted = true;
    return connection;
}

void stopServiceCentre() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_hosted)
            return;
        g_hosted = false;
        qunsetenv(kKeyVariable);
        qunsetenv(connectionVariable().constData());
    }
    // The centre is stopped only after the lock has been released.
    weftrpc::testing::stopServiceCentre();
}

}  // namespace client::testing
