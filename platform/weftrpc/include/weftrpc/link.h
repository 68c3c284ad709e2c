// The stand-in's transport, shared by the RPC and remote-object stand-ins: links that
// carry variants between two parties, in this process or over a local socket to another.
// Not part of the client libraries' interface; only the stand-ins include it.
//
// Every handler runs on the process's main thread (the Qt application's thread), from its
// event loop, never inside send(); without a Qt application nothing is delivered.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "weftrpc/variant.h"

namespace weftrpc::detail {

struct EndState;

// One end of a link. Deleting it closes the link: the other end hears onClose.
class Link {
public:
    using MessageHandler = std::function<void(const Variant&)>;
    using CloseHandler = std::function<void()>;

    virtual ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Sends one message; nothing once the other end is gone.
    virtual void send(const Variant& message) = 0;
    void setHandlers(MessageHandler onMessage, CloseHandler onClose);
    // True when parties of other processes can reach the server this link leads to.
    bool reachesOtherProcesses() const { return m_reachesOtherProcesses; }

protected:
    explicit Link(bool reachesOtherProcesses);
    const std::shared_ptr<EndState>& state() const { return m_state; }

private:
    std::shared_ptr<EndState> m_state;
    bool m_reachesOtherProcesses;
};

// A link to the server named `name`: directly when this process serves it, else over
// the local socket of that name; null when neither answers.
std::unique_ptr<Link> connectTo(const std::string& name);
// Over the local socket only (a server of this process that listens answers there too).
std::unique_ptr<Link> connectToSocket(const std::string& name);

struct ServerState;

// Serves links under a name, made unique by the process id and a counter.
class Server {
public:
    using AcceptHandler = std::function<void(std::unique_ptr<Link>)>;

    // `listen`: reachable from other processes too, over a local socket open to the
    // same user only; false when that socket could not be made.
    Server(const std::string& kind, bool listen, AcceptHandler onAccept);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& name() const;
    bool listens() const;

private:
    std::shared_ptr<ServerState> m_state;
};

// While alive on the main thread, messages sent on that thread to a party of this
// process are handled before send() returns (tests use it to answer inside a call).
class ImmediateDelivery {
public:
    ImmediateDelivery();
    ~ImmediateDelivery();
    ImmediateDelivery(const ImmediateDelivery&) = delete;
    ImmediateDelivery& operator=(const ImmediateDelivery&) = delete;
};

// Largest message a socket link carries; a bigger frame closes the link.
constexpr uint32_t kMaxFrameBytes = 16u << 20;

// Reads whole frames (32-bit little-endian length, then one encoded variant) from the
// front of `buffer`, handing each message on; false when the buffer holds a frame that is
// too big or does not decode (the link is then closed). A partial frame stays.
bool takeFrames(std::string& buffer, const std::function<void(const Variant&)>& onMessage);
std::string frame(const Variant& message);

}  // namespace weftrpc::detail
