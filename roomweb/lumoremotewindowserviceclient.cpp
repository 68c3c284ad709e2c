/*
 * Logs each call on the wrapper as a text in m_calls and keeps each open request's parameters,
 * answering every open at once with an already finished error future. The client holds only its
 * node name and owns one wrapper as its Qt child.
 */
#include "roomweb/lumoremotewindowserviceclient.h"

#include "roomweb/finishedfuture.h"

LumoRemoteWindowServiceWrapper::LumoRemoteWindowServiceWrapper(QObject* parent) : QObject(parent) {}

QFuture<QVariantMap> LumoRemoteWindowServiceWrapper::openBrowserWindow(
    const QVariantMap& param, bool ifNotExistThenCreateOsrBrowser) {
    // The flag is written as 0 or 1, so a call with url u and true reads "openBrowserWindow(u,1)";
    // a param without "url" leaves the url part empty.
    m_calls << QStringLiteral("openBrowserWindow(%1,%2)")
                   .arg(param.value(QStringLiteral("url")).toString())
                   .arg(int(ifNotExistThenCreateOsrBrowser));
    m_openRequests << param;
    return finishedFuture(
        QVariantMap{{QStringLiteral("errorMsg"), QStringLiteral("remote service not ready")}});
}

void LumoRemoteWindowServiceWrapper::closeWindows(const QList<int>& windowIds) {
    QStringList ids;
    for (int id : windowIds)
        ids << QString::number(id);
    m_calls << QStringLiteral("closeWindows(%1)").arg(ids.join(QLatin1Char(',')));
}

void LumoRemoteWindowServiceWrapper::closeAllPendingOpenRequests() {
    m_calls << QStringLiteral("closeAllPendingOpenRequests");
}

LumoRemoteWindowServiceClient::LumoRemoteWindowServiceClient(const QString& nodeName,
                                                             QObject* parent)
    : QObject(parent), m_nodeName(nodeName), m_wrapper(new LumoRemoteWindowServiceWrapper(this)) {}
