/*
 * Emulates a message bus inside the process. Calls and emitted signals are only recorded, and the
 * value a call returns comes from answers that tests register by service, interface and method.
 * One BusState behind state() holds the answers, the two recorders and the signal connections, and
 * its mutex guards the answers and the connections. connectSignal stores a receiver with a slot
 * name. fireBusSignal later hands test arguments to each live receiver whose service and signal
 * match, choosing a method by its name and by whether the arguments convert. resetBus empties all
 * of it between tests.
 */
#include "gexfw/bus.h"

#include <QMap>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <vector>

#include "gexfw/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

// Shared by every bus function; the answers and connections are only read or changed while mutex
// is held.
struct BusState {
    QMutex mutex;
    QMap<QString, std::function<QVariant(const QVariantList&)>> answers;
    platform::Recorder<gexfw::testing::BusCall, QList<gexfw::testing::BusCall>> calls;
    platform::Recorder<gexfw::testing::BusSignal, QList<gexfw::testing::BusSignal>> signalList;
    struct Connection {
        QString service;
        QString signal;
        // A QPointer reads as null once its receiver is destroyed, so such entries stay in the
        // list but are skipped by fireBusSignal and counted by no one.
        QPointer<QObject> receiver;
        QByteArray slot;
    };
    std::vector<Connection> connections;
};

// Allocated once and never deleted, so the state is still there for any code that calls the bus
// during exit.
BusState& state() {
    static BusState* s = new BusState;
    return *s;
}

// Joins the three names with '/'; service "a", interface "b" and method "c" give "a/b/c".
QString key(const QString& service, const QString& iface, const QString& method) {
    return service + QLatin1Char('/') + iface + QLatin1Char('/') + method;
}

}  // namespace

// Partly emulated: no endpoints of its own; only answers that tests and the demo set.
QVariant GexBusServer::directCall(const QString& service, const QString& iface,
                                  const QString& method, const QVariantList& args) {
    BusState& s = state();
    s.calls.record({service, iface, method, args});
    // The answer is copied out under the lock and called after it is released, so an answer may
    // itself call the bus or set answers without waiting on a lock it already holds.
    std::function<QVariant(const QVariantList&)> answer;
    {
        QMutexLocker lock(&s.mutex);
        answer = s.answers.value(key(service, iface, method));
    }
    // With no answer registered the call returns an invalid QVariant.
    return answer ? answer(args) : QVariant();
}

// Partly emulated: nothing listens; the signal is recorded.
void GexBusServer::emitSignalMessage(const QString& service, const QString& signal,
                                     const QVariantList& args) {
    state().signalList.record({service, signal, args});
}

// Partly emulated: only tests raise bus signals (gexfw::testing::fireBusSignal).
bool GexBusServer::connectSignal(const QString& service, const QString& signal, QObject* receiver,
                                 const char* slot) {
    // A null receiver, a null slot or an empty slot name is refused and nothing is stored.
    if (!receiver || !slot || !*slot)
        return false;
    BusState& s = state();
    QMutexLocker lock(&s.mutex);
    // Each call adds an entry, even for the same receiver and slot, so connecting twice makes
    // fireBusSignal call the slot twice.
    s.connections.push_back({service, signal, receiver, QByteArray(slot)});
    return true;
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
    // An empty function removes the answer, so directCall returns an invalid QVariant again.
    if (answer)
        s.answers.insert(key(service, iface, method), std::move(answer));
    else
        s.answers.remove(key(service, iface, method));
}

void setBusAnswer(const QString& service, const QString& iface, const QString& method,
                  const QVariant& value) {
    // Wraps the fixed value in an answer that ignores the call's arguments.
    setBusAnswer(service, iface, method, [value](const QVariantList&) { return value; });
}

QList<BusCall> busCalls() {
    return state().calls.calls();
}

QList<BusSignal> busSignals() {
    return state().signalList.calls();
}

namespace {

// Calls the receiver's method of that name whose parameters the arguments convert to.
bool invokeByName(QObject* receiver, const QByteArray& name, const QVariantList& args) {
    const QMetaObject* meta = receiver->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // QMetaMethod::invoke takes at most ten arguments, so a call with more matches nothing;
        // methods whose parameter count differs are skipped.
        if (method.name() != name || method.parameterCount() != args.size() || args.size() > 10)
            continue;
        // Conversion works on a copy, so a failed try leaves the arguments intact for the next
        // overload; the first method in index order whose parameters all convert is the one
        // called.
        QVariantList converted = args;
        bool fits = true;
        for (int p = 0; p < args.size() && fits; ++p)
            fits = converted[p].convert(method.parameterType(p));
        if (!fits)
            continue;
        QGenericArgument a[10];
        for (int p = 0; p < converted.size(); ++p)
            a[p] = QGenericArgument(converted[p].typeName(), converted[p].constData());
        // The search ends at the first method that fits even if invoke fails, and that failure
        // counts as not called.
        return method.invoke(receiver, Qt::DirectConnection, a[0], a[1], a[2], a[3], a[4], a[5],
                             a[6], a[7], a[8], a[9]);
    }
    return false;
}

}  // namespace

int fireBusSignal(const QString& service, const QString& signal, const QVariantList& args) {
    BusState& s = state();
    std::vector<BusState::Connection> connections;
    {
        QMutexLocker lock(&s.mutex);
        // Connections are copied under the lock and the slots are called without it, so a slot may
        // connect or fire again.
        connections = s.connections;
    }
    int called = 0;
    for (const BusState::Connection& c : connections) {
        if (c.service == service && c.signal == signal && c.receiver &&
            invokeByName(c.receiver, c.slot, args))
            ++called;
    }
    // The number of slots actually invoked, not the number of matching connections.
    return called;
}

int busConnections(const QString& service, const QString& signal) {
    BusState& s = state();
    QMutexLocker lock(&s.mutex);
    int count = 0;
    for (const BusState::Connection& c : s.connections)
        count += c.service == service && c.signal == signal && c.receiver;
    return count;
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetBus() {
    BusState& s = state();
    s.calls.reset();
    s.signalList.reset();
    // gone is declared before the locker, so the locker is destroyed first: the old answers are
    // swapped out under the lock and their functions are freed only after it is released.
    QMap<QString, std::function<QVariant(const QVariantList&)>> gone;  // freed outside the lock
    QMutexLocker lock(&s.mutex);
    gone.swap(s.answers);
    s.connections.clear();
}

}  // namespace gexfw::detail
