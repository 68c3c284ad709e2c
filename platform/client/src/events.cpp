// Named events delivered to Qt slots by name, and the late-bound call.
#include <QCoreApplication>
#include <QMetaMethod>
#include <QThread>
#include <array>

#include "client/testing.h"

namespace client::testing {

namespace {

// Joins the three parts with slashes, so ("svc", "if", "m") gives "svc/if/m". Both setAnswer and
// invoke key the answers map this way, so a stored answer matches only the same triple.
std::string callKey(const std::string& service, const std::string& iface,
                    const std::string& method) {
    return service + '/' + iface + '/' + method;
}

// The receiver's slot named `slot` taking all `argc` arguments, else one taking none.
QMetaMethod findSlot(const QObject* receiver, const std::string& slot, int argc) {
    // Scans every method the meta-object lists, inherited ones and signals included. An exact
    // argument-count match returns at once. A zero-parameter overload of the same name is
    // remembered and returned only if no exact match turns up. If neither exists, the default
    // QMetaMethod is returned, and it is invalid.
    const QMetaObject* meta = receiver->metaObject();
    QMetaMethod none;
    for (int i = 0; i < meta->methodCount(); ++i) {
        QMetaMethod m = meta->method(i);
        if (m.name() != QByteArray(slot.c_str()))
            continue;
        if (m.parameterCount() == argc)
            return m;
        if (m.parameterCount() == 0)
            none = m;
    }
    return none;
}

// Partly emulated: at most ten arguments, each converted to the slot's parameter type.
bool deliver(QObject* receiver, const std::string& slot, const QVariantList& args) {
    // When only a no-parameter overload exists, the arguments are dropped: three args delivered to
    // such a slot call it with none, because the loops below run over the slot's parameters.
    QMetaMethod method = findSlot(receiver, slot, args.size());
    // The ceiling of ten matches the ten QGenericArgument parameters that QMetaMethod::invoke
    // accepts.
    if (!method.isValid() || args.size() > 10)
        return false;
    // The converted values are kept in this list so the pointers handed to invoke stay valid
    // during the call. The pointers are taken in a second loop, after the list has stopped
    // growing, because append may move its elements.
    QVariantList converted;
    std::array<QGenericArgument, 10> generic{};
    for (int i = 0; i < method.parameterCount(); ++i) {
        QVariant v = args.at(i);
        int type = method.parameterType(i);
        // A QVariant parameter takes the value as it is. Any other parameter needs a matching type
        // or a successful conversion, such as the string "42" to int. Otherwise delivery fails
        // before anything is invoked.
        if (type != QMetaType::QVariant && v.userType() != type && !v.convert(type))
            return false;
        converted.append(v);
    }
    for (int i = 0; i < converted.size(); ++i) {
        const QVariant& v = converted.at(i);
        // A QVariant parameter gets a pointer to the QVariant itself. Other parameters get the
        // declared type name and a pointer to the variant's converted payload.
        generic[i] =
            method.parameterType(i) == QMetaType::QVariant
                ? QGenericArgument("QVariant", &v)
                : QGenericArgument(method.parameterTypes().at(i).constData(), v.constData());
    }
    // Entries past the slot's parameter count stay default-constructed and stand for absent
    // arguments. A direct connection runs the slot synchronously on this thread.
    return method.invoke(receiver, Qt::DirectConnection, generic[0], generic[1], generic[2],
                         generic[3], generic[4], generic[5], generic[6], generic[7], generic[8],
                         generic[9]);
}

}  // namespace

bool DebusHelper::subscribe(const char* service, const char* event, QObject* receiver,
                            const char* slot) {
    // Any null part rejects the subscription. Duplicates are not checked, so subscribing the same
    // receiver and slot twice makes fire deliver twice.
    if (!service || !event || !receiver || !slot)
        return false;
    subscriptions.push_back({service, event, receiver, slot});
    return true;
}

// Partly emulated: no client endpoints; answers only what was set with setAnswer.
QVariant DebusHelper::invoke(const char* service, const char* iface, const char* method,
                             QVariantList args) {
    // Null parts become empty strings, so the key and the record stay well-formed. Every call is
    // recorded before the lookup, whether or not an answer exists.
    Call call{service ? service : "", iface ? iface : "", method ? method : "", args};
    calls.push_back(call);
    auto it = answers.find(callKey(call.service, call.iface, call.method));
    // A triple with no setAnswer yields an invalid QVariant.
    return it == answers.end() ? QVariant() : it->second;
}

void DebusHelper::setAnswer(const std::string& service, const std::string& iface,
                            const std::string& method, const QVariant& answer) {
    // Setting the same triple again replaces the earlier answer.
    answers[callKey(service, iface, method)] = answer;
}

int DebusHelper::fire(const char* service, const char* event, const QVariantList& args) {
    int called = 0;
    // A copy: a slot may subscribe further receivers.
    std::vector<Subscription> targets;
    for (const Subscription& s : subscriptions)
        if (s.service == service && s.event == event && s.receiver)
            targets.push_back(s);
    QCoreApplication* app = QCoreApplication::instance();
    // On the application's thread, slots run immediately. From any other thread, each delivery is
    // queued to the application object and runs later in its event loop. Without an application
    // instance nothing is delivered.
    bool onGuiThread = app && QThread::currentThread() == app->thread();
    for (const Subscription& s : targets) {
        if (onGuiThread) {
            // Only deliveries that found a slot and invoked it successfully are counted.
            called += s.receiver && deliver(s.receiver, s.slot, args) ? 1 : 0;
        } else if (app) {
            // The QPointer lets the queued call skip a receiver destroyed before it runs. The slot
            // name and args are copied into the lambda so they outlive this loop.
            QPointer<QObject> receiver = s.receiver;
            std::string slot = s.slot;
            QMetaObject::invokeMethod(
                app,
                [receiver, slot, args] {
                    if (receiver)
                        deliver(receiver, slot, args);
                },
                Qt::QueuedConnection);
        }
    }
    // Queued deliveries are never counted, so a fire from another thread returns 0 even when slots
    // later run.
    return called;
}

}  // namespace client::testing
