// The page service "Tarrow": the main frame's Tarrow connection, a message channel to
// back-end services addressed by numeric URIs. The connection object is the client's and
// is fetched afresh for every call; its data is forwarded to pages once per connection
// object, including one that appears after this object was made. GUI thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "kzbase/commgr.h"

class LumoTarrowConnection : public QObject {
    Q_OBJECT
public:
    // Keeps a reference on the root; sets the parent's property "Tarrow" to this object.
    LumoTarrowConnection(QObject* parent, IKZComRoot* comRoot);
    ~LumoTarrowConnection() override;

    Q_INVOKABLE void send(quint32 uri, QByteArray msg);
    Q_INVOKABLE void watchUri(quint32 uri);
    Q_INVOKABLE void revokeUri(quint32 uri);

signals:
    void dataArrived(quint32 uri, QByteArray data);

public slots:
    void on_channelJoined(quint32 sid, QString channelName, quint32 asid, quint32 userCount,
                          quint32 logoIndex, QString customLogoURL, bool bIsLimit, int style);
    void on_channelTemplateChanged(quint32 sid, quint32 subsid, quint32 oldTemplateId,
                                   quint32 newTemplateId);

private:
    // The client's connection object, its data connected to this object the first time
    // it is seen; null when the client has none.
    QObject* _connection();

    comptr<IKZComRoot> m_comRoot;
    // The connection objects whose data this object forwards.
    QList<QPointer<QObject>> m_forwarded;
};
