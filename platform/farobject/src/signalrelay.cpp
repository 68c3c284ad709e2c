#include "signalrelay.h"

namespace farobject::detail {

// The relay has no meta-object of its own: the method index just past QObject's is the
// one slot it answers in qt_metacall.
SignalRelay::SignalRelay(QObject* sender, const QMetaMethod& signal,
                         std::function<void(const QVariantList&)> onEmit)
    : m_signal(signal), m_onEmit(std::move(onEmit)) {
    QMetaObject::connect(sender, signal.methodIndex(), this,
                         QObject::staticMetaObject.methodCount(), Qt::DirectConnection);
}

int SignalRelay::qt_metacall(QMetaObject::Call call, int id, void** arguments) {
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id == 0) {
        QVariantList values;
        for (int i = 0; i < m_signal.parameterCount(); ++i)
            values.append(QVariant(m_signal.parameterType(i), arguments[i + 1]));
        m_onEmit(values);
    }
    return id - 1;
}

}  // namespace farobject::detail
