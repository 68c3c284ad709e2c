// One back-end service of the friend module: its connection (Connection), the framing of
// its protobuf envelopes, the protocol log lines, and the dispatch of each message that
// arrives to the Qt slots registered for its uri.
//
// A frame is, little-endian: the whole frame's length (32 bits), the uri word (uri << 8
// | 99), the result code 200 (16 bits), the low 16 bits of the body's length, then the
// body, the serialised envelope. The reader takes the uri from the uri word and the body
// as every byte after the header; it trusts none of the length fields, as the peers'
// readers do not either.
//
// Made and owned by the services manager (ServicesMgr), one per app id. GUI thread only.
#pragma once

#include <google/protobuf/arena.h>

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace google::protobuf {
class Message;
}
namespace qes::game::role {
class QesGameRoleMsg;
}
namespace qes::user::heartbeat {
class QesUserHeartbeatMsg;
}

namespace service {

class Connection;

class ProtocolBase : public QObject {
    Q_OBJECT
public:
    static constexpr size_t kHeaderSize = 12;

    // The arena in which an arriving envelope is parsed, its first block inside itself (on
    // the stack of the arrival), so that a small envelope costs no heap request.
    class ParseArena {
    public:
        ParseArena();
        google::protobuf::Arena& arena() { return m_arena; }

    private:
        alignas(8) char m_firstBlock[2048];
        google::protobuf::Arena m_arena;
    };

    // A frame's uri and body; the body points into the frame's bytes.
    struct Frame {
        uint32_t uri = 0;
        std::string_view body;
    };

    // Opens the service's connection; throws std::runtime_error "Invalid service or
    // interface!" when the client has no service connection. `prototype` belongs to the
    // protobuf message factory; without one, frames are only logged.
    ProtocolBase(int appId, const std::string& serviceName,
                 const google::protobuf::Message* prototype);
    ~ProtocolBase() override;

    int appId() const { return m_appId; }
    const std::string& serviceName() const { return m_serviceName; }
    const google::protobuf::Message* prototype() const { return m_prototype; }
    void setServiceName(const std::string& name) { m_serviceName = name; }
    void setPrototype(const google::protobuf::Message* prototype) { m_prototype = prototype; }
    Connection* connection() const { return m_connection.get(); }

    // Calls `receiver`'s slot `slotName` for every message of `uri`, with the envelope
    // and this object: the slot takes two pointers, (QesGameRoleMsg*, ProtocolBase*)
    // for instance. Of several slots of that name the last declared is taken. A slot
    // registered already for the receiver, or missing, is logged and not added.
    void addHandler(int uri, QObject* receiver, const char* slotName);
    // The records of `uri`, the gone receivers' ones included until the next message.
    size_t handlerCount(int uri) const;

    // A new request envelope of `uri`: version 1, the current sub-channel, this client's
    // platform information. Envelope is QesGameRoleMsg or QesUserHeartbeatMsg.
    template <typename Envelope>
    static std::unique_ptr<Envelope> newRequest(int uri);
    // Logs, frames and sends the envelope; without an open connection it is dropped.
    void send(std::unique_ptr<qes::game::role::QesGameRoleMsg> envelope);
    void send(std::unique_ptr<qes::user::heartbeat::QesUserHeartbeatMsg> envelope);

    // The protocol log lines, written when the configuration asks for them.
    void logRecv(int uri, const std::string& text) const;
    void logSend(int uri, const std::string& text) const;

    // The frame of `body`; throws brix::PackError when it would exceed the packet
    // buffer's limit.
    static std::string packFrame(uint32_t uri, const std::string& body);
    // The frame of `envelope`, written as one string.
    static std::string encodeFrame(uint32_t uri, const google::protobuf::Message& envelope);
    // The uri and body of `bytes`; throws brix::UnpackError ("pop_uint32: not enough
    // data", "pop_uint16: not enough data") for fewer bytes than a header.
    static Frame unpackFrame(std::string_view bytes);
    // A new message of `prototype`'s type on `arena`, parsed from `frame`'s body; null when
    // the body does not parse (required fields missing included).
    static google::protobuf::Message* parseBody(const google::protobuf::Message& prototype,
                                                const Frame& frame, google::protobuf::Arena& arena);

public slots:
    // A frame from the service. Frames shorter than a header are dropped and logged;
    // nothing thrown by parsing or by a handler leaves here.
    void on_dataArrived(const std::string& data);

private:
    struct Handler {
        QPointer<QObject> receiver;
        QByteArray slotName;
        QMetaMethod method;
        std::string messageType;  // the slot's first parameter type, unqualified
    };

    void sendEnvelope(const google::protobuf::Message& envelope, uint32_t uri);
    void dispatch(uint32_t uri, google::protobuf::Message* message);
    void dropGoneHandlers(uint32_t uri);

    int m_appId;
    std::string m_serviceName;
    const google::protobuf::Message* m_prototype;
    std::map<uint32_t, std::vector<Handler>> m_handlers;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace service
