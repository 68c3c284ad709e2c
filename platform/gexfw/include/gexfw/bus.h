// The UI framework's bus: named calls into the client's UI components.
#pragma once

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
};

GexBusServer* gexBus();
