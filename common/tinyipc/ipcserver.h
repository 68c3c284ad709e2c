// A small link between processes over window messages. A server owns a message-only
// window titled with its name; a peer process finds it, asks to connect, and both sides
// then exchange packets in WM_COPYDATA messages. Every listener call is made on the thread
// that started the server; a worker thread of the server receives the other processes'
// messages.
//
// Window messages carry no sender identity and the protocol adds none, so what a peer
// sends is untrusted: packets are parsed defensively, a connect must name a window of a
// live process, and a disconnect acts only on the process of a known connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tinyipc {

// The private window messages and the packet header, as peers speak them.
namespace protocol {
constexpr uint32_t kData = 0x8200;        // inside the server: a packet was received
constexpr uint32_t kConnect = 0x8201;     // wParam: the peer's window
constexpr uint32_t kAccept = 0x8202;      // wParam: the server's process id
constexpr uint32_t kDisconnect = 0x8203;  // wParam: the sender's process id
constexpr uint32_t kPeerDied = 0x8204;    // inside the server: wParam, the process handle
constexpr uint32_t kPacketMark = 1;       // first header word of every packet
constexpr size_t kHeaderSize = 12;        // mark, type, value: unsigned 32-bit, little-endian
constexpr unsigned kSendTimeoutMs = 3000;
}  // namespace protocol

// Reads little-endian values from received bytes; a read past the end fails and leaves
// the reader where it was.
class MessageReader {
public:
    MessageReader(const char* data, size_t size) : m_data(data), m_size(size) {}
    explicit MessageReader(const std::string& bytes) : MessageReader(bytes.data(), bytes.size()) {}

    bool readUint32(uint32_t& value);
    bool readBytes(size_t count, std::string& out);
    // The same bytes in place: `out` points into the reader's data and lives as long as it.
    bool readBytes(size_t count, std::string_view& out);
    size_t remaining() const { return m_size - m_pos; }

private:
    const char* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

void appendUint32(std::string& out, uint32_t value);

// The body of a packet: a 32-bit kind, then whatever a derived message adds.
class Message {
public:
    explicit Message(uint32_t kind = 0) : m_kind(kind) {}
    virtual ~Message() = default;

    uint32_t kind() const { return m_kind; }
    void setKind(uint32_t kind) { m_kind = kind; }

    // Appends the kind (4 bytes, little-endian); derived messages append their fields.
    virtual void write(std::string& out) const;
    // Reads what write() wrote; false when the bytes run short or do not parse.
    virtual bool read(MessageReader& in);

private:
    uint32_t m_kind;
};

class IpcClient;

// Told about one connection's life. Handlers are not owned.
class IpcClientHandler {
public:
    virtual ~IpcClientHandler() = default;
    virtual void closed(IpcClient* client) = 0;
    virtual void connected(IpcClient* client) = 0;
    // `id` comes from one process-wide counter starting at 1.
    virtual void attached(IpcClient* client, uint32_t id) = 0;
};

// One connected peer. Owned by the server: valid from onClientConnect until
// onClientClose returns, closeClient is called or the server stops.
class IpcClient {
public:
    static constexpr int kConnected = 2;

    virtual ~IpcClient() = default;
    virtual void addHandler(IpcClientHandler* handler) = 0;
    virtual void removeHandler(IpcClientHandler* handler) = 0;
    virtual bool isConnected() const = 0;
    virtual uint32_t pid() const = 0;
    // The peer window's text (at most 260 characters).
    virtual std::wstring name() const = 0;
    virtual int state() const = 0;
    // With the time-out (the default), a send to a peer that does not answer within
    // kSendTimeoutMs fails; without it, the send waits for the peer however long it takes.
    virtual void setSendTimeout(bool useTimeout) = 0;
};

class IpcServerListener {
public:
    virtual ~IpcServerListener() = default;
    virtual void onClientConnect(IpcClient* client) = 0;
    // After this returns the client is freed.
    virtual void onClientClose(IpcClient* client) = 0;
    // `a` and `b` are the packet's type and value; `payload` the bytes after the header.
    virtual void onClientMessage(IpcClient* client, uint32_t a, uint32_t b,
                                 const std::string& payload) = 0;
};

// Used from the thread that started it. A listener may close clients or stop the server
// from inside its calls; it must not delete the server there.
class IpcServer {
public:
    // A server that is not started.
    static std::unique_ptr<IpcServer> create();

    virtual ~IpcServer() = default;
    // `name` is ASCII (it becomes the server window's title). Returns once the server
    // window exists; false when the server runs already or its windows cannot be made.
    virtual bool start(const std::string& name, IpcServerListener* listener) = 0;
    // Ends the worker, then tells every peer and the listener that its link ended.
    virtual void stop() = 0;
    // Packet = 1, a, b, then the message's bytes. Queued (true) before the connection is
    // established; false for a client this server does not know or a failed send.
    virtual bool send(IpcClient* client, uint32_t a, uint32_t b, const Message& message) = 0;
    // Tells the peer, stops watching its process and frees the client, without a
    // listener call; false for a client this server does not know.
    virtual bool closeClient(IpcClient* client) = 0;
};

}  // namespace tinyipc
