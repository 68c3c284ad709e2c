/*
 * Implements the transport's links and servers. A Server enters its state in a process-wide name
 * registry and may also listen on a local socket; connectTo finds the name there and makes a pair
 * of InProcLinks, handing the far end to the server's accept handler from a posted call, or else
 * falls back to a socket. Each link end owns an EndState shared with the deliveries posted for it,
 * so a delivery that runs after the end is deleted finds alive false and drops its message. Socket
 * links carry each variant as a length-prefixed frame, decoded by takeFrames.
 */
#include "weftrpc/link.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>
#include <unistd.h>

namespace weftrpc::detail {

namespace {

// Counts the ImmediateDelivery objects alive on this thread; InProcLink::send delivers at once
// only while it is above zero on the main thread.
thread_local int t_immediate = 0;

bool onMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

// Runs `fn` on the main thread from its event loop; dropped without a Qt application.
void post(std::function<void()> fn) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace

// What a posted delivery needs of a link end: it outlives the end, and once the end is
// gone (alive false) nothing more is handed on.
struct EndState {
    std::mutex mutex;
    bool alive = true;
    // Set once a close is handed on (even to an empty handler); after it, later messages and a
    // second close are dropped.
    bool closeDelivered = false;
    Link::MessageHandler onMessage;
    Link::CloseHandler onClose;
    // Messages that came before the owner set its handlers.
    std::vector<Variant> early;

    void deliver(const Variant& message) {
        Link::MessageHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!alive || closeDelivered)
                return;
            // Messages arriving before setHandlers wait here; setHandlers posts them again in the
            // order they came.
            if (!onMessage) {
                early.push_back(message);
                return;
            }
            handler = onMessage;
        }
        // A copy: the handler may delete the link that called it.
        handler(message);
    }

    void deliverClose() {
        Link::CloseHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!alive || closeDelivered)
                return;
            closeDelivered = true;
            handler = onClose;
        }
        if (handler)
            handler();
    }
};

Link::Link(bool reachesOtherProcesses)
    : m_state(std::make_shared<EndState>()), m_reachesOtherProcesses(reachesOtherProcesses) {}

// Clearing the handlers under the lock makes any delivery still queued for this end return without
// calling them.
Link::~Link() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->alive = false;
    m_state->onMessage = nullptr;
    m_state->onClose = nullptr;
    m_state->early.clear();
}

void Link::setHandlers(MessageHandler onMessage, CloseHandler onClose) {
    std::vector<Variant> early;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->onMessage = std::move(onMessage);
        m_state->onClose = std::move(onClose);
        early.swap(m_state->early);
    }
    // The held messages are posted rather than called here, so no handler runs inside setHandlers;
    // each post shares the state, which stays valid if the link is deleted first.
    for (const Variant& message : early) {
        std::shared_ptr<EndState> state = m_state;
        post([state, message] { state->deliver(message); });
    }
}

ImmediateDelivery::ImmediateDelivery() {
    ++t_immediate;
}

ImmediateDelivery::~ImmediateDelivery() {
    --t_immediate;
}

// ---- Frames -------------------------------------------------------------------------

std::string frame(const Variant& message) {
    Stream stream;
    stream << message;
    const std::string& body = stream.bytes();
    const auto n = static_cast<uint32_t>(body.size());
    // A 300-byte body gives n = 0x12C, written as the bytes 2C 01 00 00.
    std::string out{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF),
                    char((n >> 24) & 0xFF)};
    return out + body;
}

bool takeFrames(std::string& buffer, const std::function<void(const Variant&)>& onMessage) {
    size_t pos = 0;
    while (buffer.size() - pos >= 4) {
        uint32_t n = 0;
        // Assembles the little-endian length from its highest byte down to its lowest.
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | static_cast<uint8_t>(buffer[pos + size_t(i)]);
        // Checked before the body has come, so an oversized length is refused as soon as its four
        // bytes are in.
        if (n > kMaxFrameBytes)
            return false;
        if (buffer.size() - pos - 4 < n)
            break;
        Stream stream(buffer.substr(pos + 4, n));
        Variant message;
        // A frame must hold exactly one variant; bytes left after it are refused too.
        if (!stream.read(&message) || !stream.atEnd())
            return false;
        pos += 4 + n;
        onMessage(message);
    }
    // Consumed frames go in one step: a buffer with a whole 10-byte frame and 3 more bytes keeps
    // those 3.
    buffer.erase(0, pos);
    return true;
}

// ---- Links within the process -------------------------------------------------------

namespace {

// Slot 0 is the connecting end, slot 1 the server's; a slot is emptied when its end is deleted, so
// a send to it does nothing.
struct InProcPair {
    std::mutex mutex;
    std::shared_ptr<EndState> ends[2];
};

class InProcLink final : public Link {
public:
    InProcLink(std::shared_ptr<InProcPair> pair, int side, bool reachesOtherProcesses)
        : Link(reachesOtherProcesses), m_pair(std::move(pair)), m_side(side) {
        std::lock_guard<std::mutex> lock(m_pair->mutex);
        m_pair->ends[m_side] = state();
    }

    ~InProcLink() override {
        std::shared_ptr<EndState> peer;
        {
            std::lock_guard<std::mutex> lock(m_pair->mutex);
            m_pair->ends[m_side].reset();
            peer = m_pair->ends[1 - m_side];
        }
        if (peer)
            post([peer] { peer->deliverClose(); });
    }

    void send(const Variant& message) override {
        std::shared_ptr<EndState> peer;
        {
            std::lock_guard<std::mutex> lock(m_pair->mutex);
            peer = m_pair->ends[1 - m_side];
        }
        if (!peer)
            return;
        // Delivery inside send happens only on the main thread with an ImmediateDelivery alive
        // there; otherwise it is posted.
        if (t_immediate > 0 && onMainThread())
            peer->deliver(message);
        else
            post([peer, message] { peer->deliver(message); });
    }

private:
    std::shared_ptr<InProcPair> m_pair;
    int m_side;
};

// ---- Links over a local socket ------------------------------------------------------

// The socket belongs to the main thread; a send from another thread is handed to it.
class SocketLink final : public Link {
public:
    explicit SocketLink(std::unique_ptr<QLocalSocket> socket)
        : Link(true), m_socket(std::move(socket)) {
        std::shared_ptr<EndState> st = state();
        // The lambda runs in the socket's context, and the socket belongs to this link, so the
        // connection goes with it.
        QObject::connect(m_socket.get(), &QLocalSocket::readyRead, m_socket.get(),
                         [this] { readFrames(); });
        QObject::connect(m_socket.get(), &QLocalSocket::disconnected, m_socket.get(),
                         [st] { post([st] { st->deliverClose(); }); });
        // Data already buffered before readyRead was connected is read here.
        if (m_socket->bytesAvailable() > 0)
            readFrames();
    }

    ~SocketLink() override {
        // Disconnecting first keeps the signals above from firing while the socket is aborted.
        m_socket->disconnect();
        m_socket->abort();
    }

    void send(const Variant& message) override {
        // From another thread the frame is built now and written on the socket's thread, only if
        // the end is still alive then.
        if (QThread::currentThread() != m_socket->thread()) {
            // The link may be gone by then: the state tells.
            std::shared_ptr<EndState> st = state();
            QLocalSocket* socket = m_socket.get();
            const std::string bytes = frame(message);
            post([st, socket, bytes] {
                std::lock_guard<std::mutex> lock(st->mutex);
                if (st->alive)
                    socket->write(bytes.data(), qint64(bytes.size()));
            });
            return;
        }
        // On the socket's thread a message is dropped unless the socket is connected.
        if (m_socket->state() == QLocalSocket::ConnectedState) {
            const std::string bytes = frame(message);
            m_socket->write(bytes.data(), qint64(bytes.size()));
        }
    }

private:
    void readFrames() {
        const QByteArray bytes = m_socket->readAll();
        m_buffer.append(bytes.constData(), size_t(bytes.size()));
        std::shared_ptr<EndState> st = state();
        const bool ok = takeFrames(m_buffer, [st](const Variant& message) {
            post([st, message] { st->deliver(message); });
        });
        // After a bad frame the buffer is dropped, the socket aborted and a close posted;
        // closeDelivered keeps the owner from hearing a second close from the disconnected signal.
        if (!ok) {
            m_buffer.clear();
            m_socket->abort();
            post([st] { st->deliverClose(); });
        }
    }

    std::unique_ptr<QLocalSocket> m_socket;
    std::string m_buffer;
};

}  // namespace

// ---- Servers ------------------------------------------------------------------------

struct ServerState {
    std::mutex mutex;
    std::string name;
    bool alive = true;
    bool listens = false;
    Server::AcceptHandler onAccept;
    std::unique_ptr<QLocalServer> socketServer;

    void accept(std::unique_ptr<Link> link) {
        Server::AcceptHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!alive)
                return;
            handler = onAccept;
        }
        // The handler is a copy called outside the lock, so it may make or destroy links and
        // servers.
        handler(std::move(link));
    }
};

namespace {

struct ServerRegistry {
    std::mutex mutex;
    // Weak entries keep the registry from holding a server's state alive; the destructor erases
    // its entry.
    std::map<std::string, std::weak_ptr<ServerState>> servers;
};

ServerRegistry& registry() {
    static auto* r = new ServerRegistry;
    return *r;
}

std::atomic<unsigned> g_nextServer{1};

}  // namespace

Server::Server(const std::string& kind, bool listen, AcceptHandler onAccept)
    : m_state(std::make_shared<ServerState>()) {
    // For process 4242 and its first server of kind "centre" this gives "lumorpc-4242-1-centre".
    m_state->name = "lumorpc-" + std::to_string(getpid()) + "-" +
                    std::to_string(g_nextServer.fetch_add(1)) + "-" + kind;
    m_state->onAccept = std::move(onAccept);
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().servers[m_state->name] = m_state;
    }
    if (!listen)
        return;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(m_state->name);
    // Clears a leftover socket of the same name before listening.
    QLocalServer::removeServer(name);
    // If listening fails the server still serves this process, with listens() false.
    if (!server->listen(name))
        return;
    QLocalServer* raw = server.get();
    std::shared_ptr<ServerState> st = m_state;
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw, st] {
        // Drains every pending connection; clearing the parent makes the link's unique_ptr the
        // socket's only owner.
        while (QLocalSocket* socket = raw->nextPendingConnection()) {
            socket->setParent(nullptr);
            st->accept(std::make_unique<SocketLink>(std::unique_ptr<QLocalSocket>(socket)));
        }
    });
    m_state->socketServer = std::move(server);
    m_state->listens = true;
}

Server::~Server() {
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().servers.erase(m_state->name);
    }
    // The socket server is moved out under the lock and destroyed once the lock is released.
    std::unique_ptr<QLocalServer> server;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->alive = false;
        m_state->onAccept = nullptr;
        server = std::move(m_state->socketServer);
    }
}

const std::string& Server::name() const {
    return m_state->name;
}

bool Server::listens() const {
    return m_state->listens;
}

std::unique_ptr<Link> connectTo(const std::string& name) {
    std::shared_ptr<ServerState> server;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto it = registry().servers.find(name);
        if (it != registry().servers.end())
            server = it->second.lock();
    }
    if (server) {
        auto pair = std::make_shared<InProcPair>();
        auto near = std::make_unique<InProcLink>(pair, 0, server->listens);
        // Wrapped in a shared_ptr because the posted function must be copyable and a unique_ptr is
        // not.
        auto far = std::make_shared<std::unique_ptr<Link>>(
            std::make_unique<InProcLink>(pair, 1, server->listens));
        // The near end can send at once; those messages wait in the far end's early queue until
        // the server sets its handlers.
        post([server, far] { server->accept(std::move(*far)); });
        return near;
    }
    return connectToSocket(name);
}

std::unique_ptr<Link> connectToSocket(const std::string& name) {
    // An empty name is refused without trying to connect.
    if (name.empty())
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QString::fromStdString(name));
    // Blocks for up to two seconds.
    if (!socket->waitForConnected(2000))
        return nullptr;
    return std::make_unique<SocketLink>(std::move(socket));
}

}  // namespace weftrpc::detail
