// A process's handle on the other process's remote window service: the client watches
// for the node that publishes it, the wrapper is what the rest of the process calls.
#pragma once

#include <QObject>
#include <QString>

class LumoRemoteWindowServiceWrapper : public QObject {
    Q_OBJECT
public:
    explicit LumoRemoteWindowServiceWrapper(QObject* parent = nullptr);
};

class LumoRemoteWindowServiceClient : public QObject {
    Q_OBJECT
public:
    // `nodeName` is the node that publishes the service: "lumocefosr" in the client
    // process, "roomweb" in the OSR host.
    explicit LumoRemoteWindowServiceClient(const QString& nodeName, QObject* parent = nullptr);

    QString nodeName() const { return m_nodeName; }
    LumoRemoteWindowServiceWrapper* wrapper() const { return m_wrapper; }

private:
    QString m_nodeName;
    LumoRemoteWindowServiceWrapper* m_wrapper;
};
