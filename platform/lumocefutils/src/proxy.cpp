#include "lumocefutils/proxy.h"

#include <QMutex>

#include "lumocefutils/testing.h"
#include "state.h"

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

// Partly emulated: the client's network settings are what the test set.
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

namespace lumocefutils::detail {

void resetProxy() {
    QMutexLocker lock(&proxyState().mutex);
    proxyState().proxy.clear();
}

}  // namespace lumocefutils::detail
