// A process's handle on the other process's remote window service: the client watches
// for the node that publishes it, the wrapper is what the rest of the process calls.
//
// Until the remote calls exist the wrapper answers every open request at once with an
// error and keeps what it was asked, and the client reports the service ready only when
// told so.
#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class LumoRemoteWindowServiceWrapper : public QObject {
    Q_OBJECT
public:
    explicit LumoRemoteWindowServiceWrapper(QObject* parent = nullptr);

    // The window's information, or {"errorMsg": ...} when the service cannot be asked.
    QFuture<QVariantMap> openBrowserWindow(const QVariantMap& param,
                                           bool ifNotExistThenCreateOsrBrowser);
    void closeWindows(const QList<int>& windowIds);
    void closeAllPendingOpenRequests();
    // The calls made, as "openBrowserWindow(url,1)", "closeWindows(1,2)", ..., and the
    // parameters of each open request.
    QStringList calls() const { return m_calls; }
    QList<QVariantMap> openRequests() const { return m_openRequests; }

private:
    QStringList m_calls;
    QList<QVariantMap> m_openRequests;
};

class LumoRemoteWindowServiceClient : public QObject {
    Q_OBJECT
public:
    // `nodeName` is the node that publishes the service: "lumocefosr" in the client
    // process, "roomweb" in the OSR host.
    explicit LumoRemoteWindowServiceClient(const QString& nodeName, QObject* parent = nullptr);

    QString nodeName() const { return m_nodeName; }
    LumoRemoteWindowServiceWrapper* wrapper() const { return m_wrapper; }
    bool isRemoteServiceReady() const { return m_remoteReady; }
    void setRemoteServiceReady(bool ready) { m_remoteReady = ready; }

private:
    QString m_nodeName;
    LumoRemoteWindowServiceWrapper* m_wrapper;
    bool m_remoteReady = false;
};
