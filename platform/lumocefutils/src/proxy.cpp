#include "lumocefutils/proxy.h"

#include <QMutex>

#include "lumocefutils/testing_proxy.h"

namespace {

struct ProxyState {
    QMutex mutex;
    QString proxy;
};

ProxyState& proxyState() {
    static auto* s = new ProxyState;
    return *s;
}

}  // namespace

// Partly emulated: the client's settings are whatever the test set.
QString initLumoProxy() {
    QMutexLocker lock(&proxyState().mutex);
    return proxyState().proxy;
}

namespace lumocefutils::testing {

void setProxy(const QString& proxy) {
    QMutexLocker lock(&proxyState().mutex);
    proxyState().proxy = proxy;
}

}  // namespace lumocefutils::testing
