// The connect operation of the client's QObject interfaces, recorded.
#pragma once

#include <QObject>

#include "client/testing.h"

namespace client::testing {

// Records "connect(signal,method,type)" and connects `source`'s signal to the receiver's
// method (both as SIGNAL() and SLOT() give them); false when an argument is missing or
// either is unknown.
inline bool recordedConnect(QObject* source, Calls& calls, const char* signal, QObject* receiver,
                            const char* method, Qt::ConnectionType type) {
    calls.record(QStringLiteral("connect(%1,%2,%3)")
                     .arg(QString::fromLatin1(signal ? signal : ""),
                          QString::fromLatin1(method ? method : ""))
                     .arg(int(type)));
    if (!signal || !receiver || !method)
        return false;
    return bool(QObject::connect(source, signal, receiver, method, type));
}

}  // namespace client::testing
