/*
 * Forwards pages' calls to the client's Tarrow connection object, and passes its incoming data
 * back to pages. Every call first runs _connection, which asks the client's debus helper for the
 * object anew. The first time a given object is seen, _connection connects that object's
 * dataArrived signal to this object's signal of the same name. Calls are then made on the object
 * by method name through Qt's meta-object system. The constructor runs _connection once so data
 * can flow before any call, and it subscribes to channel events so that a template change revokes
 * every URI on the current connection.
 */
#include "roomweb/pages/lumotarrowconnection.h"

#include <QMetaObject>
#include <QVariant>

#include "client/commonservice.h"
#include "roomweb/core/boundary.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"

LumoTarrowConnection::LumoTarrowConnection(QObject* parent, IKZComRoot* comRoot)
    : QObject(parent), m_comRoot(comRoot) {
    setObjectName(QStringLiteral("Tarrow"));
    if (parent)
        parent->setProperty("Tarrow", QVariant::fromValue<QObject*>(this));
    _connection();
    lumo::AppContext* app = lumo::AppContext::current();
    // When the channel is not joined yet, the constructor also waits for the join notice, whose
    // handler subscribes to template changes again.
    if (!app || !app->isChannelJoined())
        lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelBeenJoined", this,
                                  "on_channelJoined");
    lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelTemplateChanged", this,
                              "on_channelTemplateChanged");
}

LumoTarrowConnection::~LumoTarrowConnection() = default;

// Each object found is connected once: a later object (after the client's login has
// made it, or replaced it) gets its data forwarded as well.
QObject* LumoTarrowConnection::_connection() {
    auto helper = getServiceInterface<ILumoDebusHelper>(m_comRoot, lumo::service::kCommonService);
    const QVariant answer =
        debusHelperInvoke(helper.get(), "MainframeService", "ILogin", "getTarrowConn", {});
    // An invalid answer, or one that holds no QObject, gives null, and every caller then does
    // nothing.
    if (!answer.isValid())
        return nullptr;
    QObject* connection = answer.canConvert<QObject*>() ? answer.value<QObject*>() : nullptr;
    if (!connection)
        return nullptr;
    // A destroyed connection object leaves a null QPointer in the list. Removing those keeps the
    // list from growing as the client replaces its object.
    m_forwarded.removeAll(QPointer<QObject>());
    if (!m_forwarded.contains(connection)) {
        m_forwarded.append(connection);
        // This is a signal-to-signal connection: each dataArrived of the client's object is
        // re-emitted by this object with the same URI and bytes.
        connect(connection, SIGNAL(dataArrived(quint32, const QByteArray&)), this,
                SIGNAL(dataArrived(quint32, const QByteArray&)));
    }
    return connection;
}

void LumoTarrowConnection::send(quint32 uri, QByteArray msg) {
    if (QPointer<QObject> connection = _connection())
        QMetaObject::invokeMethod(connection, "send", Q_ARG(quint32, uri),
                                  Q_ARG(const QByteArray&, msg));
}

void LumoTarrowConnection::watchUri(quint32 uri) {
    if (QPointer<QObject> connection = _connection())
        QMetaObject::invokeMethod(connection, "watchUri", Q_ARG(quint32, uri));
}

void LumoTarrowConnection::revokeUri(quint32 uri) {
    if (QPointer<QObject> connection = _connection())
        QMetaObject::invokeMethod(connection, "revokeUri", Q_ARG(quint32, uri));
}

void LumoTarrowConnection::on_channelJoined(quint32, QString, quint32, quint32, quint32, QString,
                                            bool, int) {
    lumo::guarded("LumoTarrowConnection::on_channelJoined", [&] {
        lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelTemplateChanged", this,
                                  "on_channelTemplateChanged");
    });
}

void LumoTarrowConnection::on_channelTemplateChanged(quint32, quint32, quint32 oldTemplateId,
                                                     quint32 newTemplateId) {
    lumo::guarded("LumoTarrowConnection::on_channelTemplateChanged", [&] {
        // Equal template ids are no change, so the connection's URIs are left as they are.
        if (oldTemplateId == newTemplateId)
            return;
        if (QPointer<QObject> connection = _connection())
            QMetaObject::invokeMethod(connection, "revokeAllUri");
    });
}
