// The page service "Service": one of the client's back-end connections for a page. Pages
// get it only from the root object's factories, which own it through shared pointers
// (the page's and the root's by-id cache); the root detaches it from the client when the
// root goes, and the last shared pointer deletes it. GUI thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <string>

#include "client/serviceconnection.h"
#include "kzbase/sigslot.h"

class LumoTransService : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // What every instance of the process shares: whether the client takes trace ids, and
    // the parts of the next trace id.
    struct TraceState {
        bool isTraceIdVer = false;
        quint64 uid = 0;
        int random = 0;
        quint32 counter = 1;
    };
    static TraceState& traceState();
    // The random part of the trace ids drawn with `seed`: 0 to 99999.
    static int traceRandom(quint32 seed);

    LumoTransService(QObject* parent, comptr<ILumoServiceConnectionEx> connection);
    ~LumoTransService() override;

    // Closes an open connection and lets go of the client's interface; from then on
    // every member answers its default and nothing reaches the client.
    void detachFromClient();
    bool isDetached() const { return !m_connection; }

    Q_INVOKABLE uint getConnection();
    Q_INVOKABLE void closeConnection(uint connId);
    Q_INVOKABLE bool isServiceReady();
    Q_INVOKABLE void setId(uint id);
    Q_INVOKABLE uint id();
    Q_INVOKABLE void setDefaultSendOption(quint32 opt);
    Q_INVOKABLE void sendConnectionData(QByteArray data);
    Q_INVOKABLE void sendConnectionDataBase64(QString data);
    Q_INVOKABLE void sendConnectionDataWithOption(QByteArray data, quint32 opt);
    Q_INVOKABLE void sendConnectionDataWithOptionBase64(QString data, quint32 opt);
    Q_INVOKABLE void send2(uint sid, uint subsid, QByteArray data);
    Q_INVOKABLE void send2Base64(uint sid, uint subsid, QString data);
    Q_INVOKABLE void subServiceType(uint top32, QString low64, QVariantList types);
    Q_INVOKABLE void unsubServiceType(uint top32, QString low64, QVariantList types);
    Q_INVOKABLE QString makeTraceId();
    Q_INVOKABLE void sendWithTraceId(QByteArray data, quint32 opt, QString traceId);
    Q_INVOKABLE void sendWithTraceIdBase64(QString data, quint32 opt, QString traceId);
    Q_INVOKABLE void send2WithTraceId(uint sid, uint subsid, QByteArray data, QString traceId);
    Q_INVOKABLE void send2WithTraceIdBase64(uint sid, uint subsid, QString data, QString traceId);

signals:
    void ready();
    void closed();
    void connectionStateChange(quint32 status);
    void dataArrived(quint32 connId, QByteArray data);
    void dataArrivedTraceId(quint32 connId, QByteArray data, QString traceId);

public slots:
    // The client's named event "ServiceDataArrived".
    void onDataArrivedTraceId(quint32 id, QByteArray data, QByteArray traceId);

private:
    void _onReady();
    void _onClosed(int reason);
    void _onData(uint32_t connId, const std::string& bytes);
    void _onState(uint32_t connId, uint32_t state);
    // The late-bound call `method` of the channel service with `args`; nothing without
    // the bus helper.
    void _callChannelService(const char* method, const QVariantList& args);

    comptr<ILumoServiceConnectionEx> m_connection;
    quint32 m_connId = 0;
};
