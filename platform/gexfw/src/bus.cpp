#include "gexfw/bus.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include "gexfw/testing.h"

namespace {

struct BusState {
    QMutex mutex;
    QMap<QString, std::function<QVariant(const QVariantList&)>> answers;
    QList<gexfw::testing::BusCall> calls;
};

BusState& state() {
    static BusState* s = new BusState;
    return *s;
}

QString key(const QString& service, const QString& iface, const QString& method) {
    return service + QLatin1Char('/') + iface + QLatin1Char('/') + method;
}

}  // namespace

// Partial: no endpoints of its own; only answers registered by tests and the demo.
QVariant GexBusServer::directCall(const QString& service, const QString& iface,
                                  const QString& method, const QVariantList& args) {
    std::function<QVariant(const QVariantList&)> answer;
    {
        BusState& s = state();
        QMutexLocker lock(&s.mutex);
        s.calls.append({service, iface, method, args});
        answer = s.answers.value(key(service, iface, method));
    }
    return answer ? answer(args) : QVariant();
}

GexBusServer* gexBus() {
    static GexBusServer bus;
    return &bus;
}

namespace gexfw::testing {

void setBusAnswer(const QString& service, const QString& iface, const QString& method,
                  std::function<QVariant(const QVariantList&)> answer) {
    BusState& s = state();
    QMutexLocker lock(&s.mutex);
    if (answer)
        s.answers.insert(key(service, iface, method), std::move(answer));
    else
        s.answers.remove(key(service, iface, method));
}

void setBusAnswer(const QString& service, const QString& iface, const QString& method,
                  const QVariant& value) {
    setBusAnswer(service, iface, method, [value](const QVariantList&) { return value; });
}

QList<BusCall> busCalls() {
    BusState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.calls;
}

void resetBus() {
    BusState& s = state();
    QMutexLocker lock(&s.mutex);
    s.answers.clear();
    s.calls.clear();
}

}  // namespace gexfw::testing
