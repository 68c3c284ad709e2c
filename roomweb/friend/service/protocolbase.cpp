/*
 * Frames, sends and receives the protobuf envelopes of one back-end service. Requests are built
 * with newRequest, framed by encodeFrame and handed to the Connection. Arriving bytes reach
 * on_dataArrived directly from the Connection's signal, which passes them to unpackFrame, then
 * parseBody into a stack arena, then dispatch. addHandler resolves each slot once, by name, into a
 * QMetaMethod plus the unqualified type of its first parameter. dispatch invokes only the records
 * whose type equals the parsed message's descriptor name.
 */
#include "roomweb/friend/service/protocolbase.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

#include "roomweb/core/brixpack.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/perfscope.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/friend/module/friendconfig.h"
#include "roomweb/friend/protocol/qes_game_role.pb.h"
#include "roomweb/friend/protocol/qes_user_heartbeat.pb.h"
#include "roomweb/friend/service/connection.h"
#include "roomweb/host/hostidentity.h"

namespace service {

using mf::kFriendErrorTag;
using mf::kFriendTag;

namespace {

// The low byte of every uri word. Readers drop it with a right shift of 8 and never check it.
constexpr uint32_t kUriLowByte = 99;
constexpr uint16_t kResultCode = 200;

// Example: uri 5 gives (5 << 8) | 99 = 1379, and unpackFrame gets 1379 >> 8 = 5 back. Only uris
// below 2^24 survive the round trip, because the shift drops the top 8 bits.
uint32_t uriWord(uint32_t uri) {
    return uri << 8 | kUriLowByte;
}

// A debug text on one line: line feeds become two blanks.
QString oneLine(const std::string& text) {
    QString line = QString::fromStdString(text);
    line.replace(QLatin1Char('\n'), QLatin1String("  "));
    return line;
}

// The unqualified type that a parameter type names: "qes::game::role::QesGameRoleMsg*"
// gives "QesGameRoleMsg"; empty when it is not a pointer.
QByteArray pointeeName(const QByteArray& type) {
    // Further examples: "ProtocolBase*" gives "ProtocolBase", "int" gives an empty array and
    // "a::b::C *" gives "C". dispatch compares this name with the message descriptor's unqualified
    // name.
    if (!type.endsWith('*'))
        return {};
    QByteArray name = type.left(type.size() - 1).trimmed();
    const int cut = name.lastIndexOf("::");
    return cut < 0 ? name : name.mid(cut + 2);
}

}  // namespace

// The Connection has no Qt parent; the unique_ptr owns it. If its constructor throws, this object
// is never made. The direct connection runs on_dataArrived inside the Connection's own signal
// emission.
ProtocolBase::ProtocolBase(int appId, const std::string& serviceName,
                           const google::protobuf::Message* prototype)
    : m_appId(appId),
      m_serviceName(serviceName),
      m_prototype(prototype),
      m_connection(std::make_unique<Connection>(nullptr, static_cast<uint32_t>(appId))) {
    connect(m_connection.get(), &Connection::sigDataArrived, this, &ProtocolBase::on_dataArrived,
            Qt::DirectConnection);
    LUMO_LOG(kFriendTag, 1) << "*****************createService appid=" << m_appId << " "
                            << QString::fromStdString(m_serviceName);
}

ProtocolBase::~ProtocolBase() = default;

// operator[] creates the uri's list even when no slot is found, so handlerCount can then report 0
// for a uri that has an entry.
void ProtocolBase::addHandler(int uri, QObject* receiver, const char* slotName) {
    if (!receiver || !slotName)
        return;
    std::vector<Handler>& handlers = m_handlers[static_cast<uint32_t>(uri)];
    const QMetaObject* meta = receiver->metaObject();
    const QByteArray name(slotName);
    // Duplicates are checked only within this uri's list. The same receiver and slot may still be
    // registered under another uri.
    for (const Handler& h : handlers) {
        if (h.receiver == receiver && h.slotName == name) {
            LUMO_LOG(kFriendTag, 1)
                << "Event handler has existed " << meta->className() << "::" << slotName;
            return;
        }
    }
    // The last declared of several overloads wins, as the walk goes downwards.
    for (int i = meta->methodCount() - 1; i >= QObject::staticMetaObject.methodCount(); --i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != name)
            continue;
        // A handler is called with two pointers; a method of the name taking anything
        // else could not be called safely and does not count.
        const QList<QByteArray> types = method.parameterTypes();
        // This break ends the search at the first method of the name, counting from the last
        // declared. If that method does not fit, earlier overloads are not tried and the failure
        // is logged below.
        if (types.size() != 2 || pointeeName(types[0]).isEmpty() ||
            pointeeName(types[1]) != "ProtocolBase")
            break;
        // The stored type name lets dispatch skip a slot whose first parameter is not the arriving
        // message's type, rather than cast the pointer wrongly.
        handlers.push_back(Handler{receiver, name, method, pointeeName(types[0]).toStdString()});
        return;
    }
    LUMO_LOG(kFriendTag, 1) << "Event handler fail: can not find " << meta->className()
                            << "::" << slotName;
}

size_t ProtocolBase::handlerCount(int uri) const {
    auto it = m_handlers.find(static_cast<uint32_t>(uri));
    return it == m_handlers.end() ? 0 : it->second.size();
}

// The uri set here is the one send reads back when framing. The caller fills in the request's own
// sub-message.
template <typename Envelope>
std::unique_ptr<Envelope> ProtocolBase::newRequest(int uri) {
    auto request = std::make_unique<Envelope>();
    request->set_uri(static_cast<uint32_t>(uri));
    request->set_subchannel(com_service::currentSubSid());
    request->set_version(1);
    mf::config::fillPlatformInfo(request->mutable_from());
    return request;
}

// The template is defined in this file, so only these two envelope types can be requested. Any
// other Envelope would fail to link.
template std::unique_ptr<qes::game::role::QesGameRoleMsg>
ProtocolBase::newRequest<qes::game::role::QesGameRoleMsg>(int);
template std::unique_ptr<qes::user::heartbeat::QesUserHeartbeatMsg>
ProtocolBase::newRequest<qes::user::heartbeat::QesUserHeartbeatMsg>(int);

// A null envelope is ignored. The Connection's send result is not looked at, so a closed
// connection silently drops the frame.
void ProtocolBase::send(std::unique_ptr<qes::game::role::QesGameRoleMsg> envelope) {
    if (envelope)
        sendEnvelope(*envelope, envelope->uri());
}

void ProtocolBase::send(std::unique_ptr<qes::user::heartbeat::QesUserHeartbeatMsg> envelope) {
    if (envelope)
        sendEnvelope(*envelope, envelope->uri());
}

// The flag is tested here as well as in logSend, so ShortDebugString is not built when sending is
// not logged.
void ProtocolBase::sendEnvelope(const google::protobuf::Message& envelope, uint32_t uri) {
    if (mf::GConfig.LogSend)
        logSend(static_cast<int>(uri), envelope.ShortDebugString());
    m_connection->send(encodeFrame(uri, envelope));
}

void ProtocolBase::logRecv(int uri, const std::string& text) const {
    if (!mf::GConfig.LogRecv)
        return;
    LUMO_LOG(kFriendTag, 1) << QString::fromStdString(m_serviceName) << " " << m_appId
                            << u"： rev = {uri: " << uri << ", data: {" << oneLine(text) << "}";
}

void ProtocolBase::logSend(int uri, const std::string& text) const {
    if (!mf::GConfig.LogSend)
        return;
    LUMO_LOG(kFriendTag, 1) << QString::fromStdString(m_serviceName) << " " << m_appId
                            << u"： send = {uri: " << uri << ", data: {" << oneLine(text) << "}";
}

// The whole-length field is written as 0 and patched once the size is known. Example: a 5-byte
// body gives 12 + 5 = 17 in the first field. A 70000-byte body puts 70000 & 0xFFFF = 4464 in the
// body-length field.
std::string ProtocolBase::packFrame(uint32_t uri, const std::string& body) {
    brix::PackBuffer buffer;
    brix::Pack pack(buffer);
    // The body's length goes in its low 16 bits, as the peers write it; the body itself
    // is written whole after it.
    pack.push_uint32(0)
        .push_uint32(uriWord(uri))
        .push_uint16(kResultCode)
        .push_uint16(static_cast<uint16_t>(body.size()))
        .push(body.data(), body.size());
    pack.replace_uint32(0, static_cast<uint32_t>(pack.size()));
    return std::string(pack.data(), pack.size());
}

std::string ProtocolBase::encodeFrame(uint32_t uri, const google::protobuf::Message& envelope) {
    const size_t bodySize = envelope.ByteSizeLong();
    // Writes the same header layout without a pack buffer: one string of the exact size, header
    // fields at offsets 0, 4, 8 and 10. The body is serialised into the bytes that follow.
    // SerializeWithCachedSizesToArray relies on the sizes that ByteSizeLong has just cached, so
    // the envelope must not change in between.
    std::string frame(kHeaderSize + bodySize, '\0');
    char* out = frame.data();
    brix::detail::storeLittleEndian(out, static_cast<uint32_t>(frame.size()));
    brix::detail::storeLittleEndian(out + 4, uriWord(uri));
    brix::detail::storeLittleEndian(out + 8, kResultCode);
    brix::detail::storeLittleEndian(out + 10, static_cast<uint16_t>(bodySize));
    envelope.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(out + kHeaderSize));
    return frame;
}

// Both length fields are read and thrown away; the body is every byte after the 12-byte header.
// The returned body views `bytes`, so those bytes must outlive the Frame.
ProtocolBase::Frame ProtocolBase::unpackFrame(std::string_view bytes) {
    brix::Unpack unpack(bytes.data(), bytes.size());
    unpack.pop_uint32();  // the whole length
    Frame frame;
    frame.uri = unpack.pop_uint32() >> 8;
    unpack.pop_uint16();  // the result code
    unpack.pop_uint16();  // the body's length, low 16 bits
    frame.body = std::string_view(unpack.data(), unpack.size());
    return frame;
}

namespace {

google::protobuf::ArenaOptions firstBlockIn(char* block, size_t size) {
    google::protobuf::ArenaOptions options;
    options.initial_block = block;
    options.initial_block_size = size;
    return options;
}

}  // namespace

// The arena takes its first allocations from the in-object block and further ones from the heap.
// Everything allocated on it is freed when the ParseArena is destroyed.
ProtocolBase::ParseArena::ParseArena() : m_arena(firstBlockIn(m_firstBlock, sizeof m_firstBlock)) {}

// The message is owned by the arena and must not be deleted. The INT_MAX test is there because
// ParsePartialFromArray takes an int length.
google::protobuf::Message* ProtocolBase::parseBody(const google::protobuf::Message& prototype,
                                                   const Frame& frame,
                                                   google::protobuf::Arena& arena) {
    google::protobuf::Message* message = prototype.New(&arena);
    // Parsed in part and then checked, which fails where ParseFromString fails, without
    // the runtime's own log line for every envelope that lacks a required field.
    if (frame.body.size() > size_t(INT_MAX) ||
        !message->ParsePartialFromArray(frame.body.data(), static_cast<int>(frame.body.size())) ||
        !message->IsInitialized())
        return nullptr;
    return message;
}

void ProtocolBase::on_dataArrived(const std::string& data) {
    PERF_SCOPE(1, "service::ProtocolBase::on_dataArrived", "");
    // Checking the size first means unpackFrame cannot throw here. Example: an 11-byte frame is
    // dropped with this log line, and a 12-byte one goes on with an empty body.
    if (data.size() < kHeaderSize) {
        LUMO_LOG(kFriendErrorTag, 1) << "frame of " << static_cast<unsigned long long>(data.size())
                                     << " bytes dropped, shorter than its header";
        return;
    }
    const Frame frame = unpackFrame(data);
    // Without a prototype only the uri is logged and no handler runs.
    if (!m_prototype) {
        if (mf::GConfig.LogRecv)
            LUMO_LOG(kFriendTag, 1) << QString::fromStdString(m_serviceName) << " " << m_appId
                                    << u"： Binary rev = {uri: " << frame.uri << "}";
        return;
    }
    // The message handed to handlers lives only until this call returns, so a handler must copy
    // anything it wants to keep.
    ParseArena arena;  // the message goes with it, when this call ends
    // dispatch runs inside this try, so an exception thrown by a slot is also caught and logged as
    // a parse exception.
    try {
        google::protobuf::Message* message = parseBody(*m_prototype, frame, arena.arena());
        if (!message) {
            LUMO_LOG(kFriendTag, 1) << "protocol parse fail.";
            return;
        }
        if (mf::GConfig.LogRecv)
            logRecv(static_cast<int>(frame.uri), message->ShortDebugString());
        dispatch(frame.uri, message);
    } catch (...) {
        LUMO_LOG(kFriendTag, 1) << "protocol parse exception.";
    }
}

// Records whose receiver was deleted are skipped and pruned after the loop. A handler that deletes
// this object ends the walk at once.
void ProtocolBase::dispatch(uint32_t uri, google::protobuf::Message* message) {
    auto it = m_handlers.find(uri);
    if (it == m_handlers.end())
        return;
    // A handler may add handlers, delete receivers or even this object: the walk goes
    // over the records as they were, and gone records are dropped once it is over.
    const std::vector<Handler> handlers = it->second;
    const std::string& type = message->GetDescriptor()->name();
    const QPointer<ProtocolBase> self(this);
    bool gone = false;
    for (const Handler& h : handlers) {
        QObject* receiver = h.receiver.data();
        if (!receiver) {
            gone = true;
            continue;
        }
        // Example: a slot taking QesUserHeartbeatMsg* registered on the game role service's uri is
        // logged and skipped, because the message would be a QesGameRoleMsg.
        if (h.messageType != type) {
            LUMO_LOG(kFriendErrorTag, 1)
                << "Event handler fail: " << receiver->metaObject()->className()
                << "::" << h.slotName.constData() << " does not take "
                << QString::fromStdString(type);
            continue;
        }
        ProtocolBase* sender = this;
        // Qt's metacall convention: slot 0 holds the return value (unused), and each further slot
        // points to one argument, here the message pointer and the sender pointer.
        void* args[] = {nullptr, &message, &sender};
        QMetaObject::metacall(receiver, QMetaObject::InvokeMetaMethod, h.method.methodIndex(),
                              args);
        // The QPointer turns null when a handler deleted this object. Returning at once keeps
        // members from being touched after that.
        if (!self)
            return;
    }
    if (gone)
        dropGoneHandlers(uri);
}

// The uri's list is looked up again because handlers may have changed the map. Records whose
// receivers died during this dispatch are dropped too.
void ProtocolBase::dropGoneHandlers(uint32_t uri) {
    auto it = m_handlers.find(uri);
    if (it == m_handlers.end())
        return;
    std::vector<Handler>& handlers = it->second;
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                  [](const Handler& h) { return h.receiver.isNull(); }),
                   handlers.end());
}

}  // namespace service
