#include "gexfw/bus.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include "gexfw/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

struct BusState {
    QMutex mutex;
    QMap<QString, std::function<QVariant(const QVariantList&)>> answers;
    platform::Recorder<gexfw::testing::BusCall, QList<gexfw::testing::BusCall>> calls;
    platform::Recorder<gexfw::testing::BusSignal, QList<gexfw::testing::BusSignal>> signalList;
};

BusState& state() {
    static BusState* s = new BusState;
    return *s;
}

QString key(const QString& service, const QString& iface, const QString& method) {
    return service + QLatin1Char('/') + iface + QLatin1Char('/') + method;
}

}  // namespace

// Partly emulated: no endpoints of its own; only answers that tests and the demo set.
QVariant GexBusServer::directCall(const QString& service, const QString& iface,
                                  const QString& method, const QVariantList& args) {
    BusState& s = state();
    s.calls.record({service, iface, method, args});
    std::function<QVariant(const QVariantList&)> answer;
    {
        QMutexLocker lock(&s.mutex);
        answer = s.answers.value(key(service, iface, method));
    }
    return answer ? answer(args) : QVariant();
}

// Partly emulated: nothing listens; the signal is recorded.
void GexBusServer::emitSignalMessage(const QString& service, const QString& signal,
                                     const QVariantList& args) {
    state().signalList.record({service, signal, args});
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
    return state().calls.calls();
}

QList<BusSignal> busSignals() {
    return state().signalList.calls();
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetBus() {
    BusState& s = state();
    s.calls.reset();
    s.signalList.reset();
    QMap<QString, std::function<QVariant(const QVariantList&)>> gone;  // freed outside the lock
    QMutexLocker lock(&s.mutex);
    gone.swap(s.answers);
}

}  // namespace gexfw::detail
