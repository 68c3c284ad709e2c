// The UI framework's bus: named calls into the client's UI components.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

class GexBusServer {
public:
    // The answer of `method` of `iface` on `service`; a null QVariant when nothing
    // answers. GUI thread.
    QVariant directCall(const QString& service, const QString& iface, const QString& method,
                        const QVariantList& args);
    // Raises `signal` of `service` for whoever listens on the bus. GUI thread.
    void emitSignalMessage(const QString& service, const QString& signal, const QVariantList& args);
    // From then on, `signal` of `service` invokes the receiver's slot of that bare name
    // with the signal's arguments, on the GUI thread, while the receiver lives. False
    // without a receiver or a slot name.
    bool connectSignal(const QString& service, const QString& signal, QObject* receiver,
                       const char* slot);
};

GexBusServer* gexBus();
