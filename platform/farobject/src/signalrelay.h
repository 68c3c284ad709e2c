// Hears every emission of one signal of any QObject and hands its arguments on as
// QVariants, without knowing the signal's types at compile time.
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QVariantList>
#include <functional>

namespace farobject::detail {

class SignalRelay : public QObject {
public:
    // Connected directly: `onEmit` runs on the emitting thread.
    SignalRelay(QObject* sender, const QMetaMethod& signal,
                std::function<void(const QVariantList&)> onEmit);

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

private:
    QMetaMethod m_signal;
    std::function<void(const QVariantList&)> m_onEmit;
};

}  // namespace farobject::detail
