/*
 * Implements the publishing node and the test controls over it. Each node joins a process-wide
 * registry and event log and registers with the service centre named in its connection string. Its
 * Server turns incoming links into Sessions. A session answers "hello" with the object
 * descriptions, runs "invoke" through invokeWithVariants and replies, and relays the signals a
 * client connects to. Publishing or withdrawing an object is sent to every session as "added" or
 * "removed", and an object's destruction withdraws it. dropNode closes a node's links but keeps
 * its objects; the node's destructor does both.
 */
#include "farobject/qt4farobjectnode.h"

#include <QMetaMethod>
#include <QMutex>
#include <QObject>
#include <algorithm>
#include <map>
#include <vector>

#include "answers.h"
#include "farobject/testing.h"
#include "platform/recorder.h"
#include "platform/testing.h"
#include "qtvalues.h"
#include "signalrelay.h"
#include "weftrpc/link.h"
#include "weftrpc/servicecentre.h"

namespace {

// Every live node of the process in creation order, plus the event log; the mutex guards only the
// node list.
struct NodeRegistry {
    QMutex mutex;
    QList<weftrpc::Qt4FarObjectNode*> nodes;
    platform::Recorder<QString, QStringList> events;
};

NodeRegistry& registry() {
    static auto* r = new NodeRegistry;
    return *r;
}

void event(const QString& text) {
    registry().events.record(text);
}

}  // namespace

// The node's links: one to the service centre, one per remote-object client.
namespace {

using weftrpc::Variant;
using weftrpc::detail::Link;

bool isSignal(const QMetaMethod& m) {
    return m.methodType() == QMetaMethod::Signal;
}

Variant describe(uint32_t id, const QObject* object) {
    const QMetaObject* meta = object->metaObject();
    Variant::List methods;
    // Starts after QObject's own methods, so methods such as deleteLater are never offered; the
    // index sent is the method's absolute place in the object's meta-object, which invoke uses
    // unchanged.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (!farobject::detail::isPublished(m))
            continue;
        methods.push_back(Variant::Map{{"name", m.name().toStdString()},
                                       {"params", static_cast<int32_t>(m.parameterCount())},
                                       {"index", static_cast<uint32_t>(i)}});
    }
    return Variant::Map{
        {"id", id}, {"name", object->objectName().toStdString()}, {"methods", methods}};
}

QString argumentsText(const Variant::List& arguments) {
    QStringList texts;
    for (const Variant& a : arguments)
        texts << QString::fromStdString(weftrpc::toText(a));
    // For example, arguments 3, 10 and 20 give "3,10,20", the form of the recorded calls.
    return texts.join(QLatin1Char(','));
}

}  // namespace

struct weftrpc::Qt4FarObjectNode::Private {
    // One per published object: ids start at 1 and are never reused within a node, the QPointer
    // turns null once the object is gone, and destroyed is the connection that withdraws it.
    struct Entry {
        uint32_t id;
        QPointer<QObject> object;
        QMetaObject::Connection destroyed;
    };
    // Relays are keyed by the client's connection number; they are declared after link, so they
    // are destroyed first and never hold a dead link.
    struct Session {
        std::unique_ptr<Link> link;
        std::map<uint32_t, std::unique_ptr<farobject::detail::SignalRelay>> relays;
    };

    Qt4FarObjectNode* node = nullptr;
    std::unique_ptr<Link> centre;
    std::unique_ptr<weftrpc::detail::Server> server;
    std::vector<Entry> entries;
    uint32_t nextId = 1;
    std::vector<std::unique_ptr<Session>> sessions;

    // Null for an unknown id, and also for an entry whose object has gone, since its QPointer is
    // then null.
    QObject* objectOf(uint32_t id) const {
        for (const Entry& e : entries) {
            if (e.id == id)
                return e.object.data();
        }
        return nullptr;
    }

    void toSessions(const Variant& message) {
        for (const auto& s : sessions)
            s->link->send(message);
    }

    void add(QObject* object) {
        const uint32_t id = nextId++;
        // An object deleted while published is withdrawn as it goes.
        QMetaObject::Connection destroyed =
            QObject::connect(object, &QObject::destroyed, [this, id] { withdraw(id); });
        entries.push_back({id, object, destroyed});
        // Sent only to sessions open now; a client that connects later sees the object in its
        // "roots" answer.
        toSessions(Variant::Map{{"op", "added"}, {"objects", Variant::List{describe(id, object)}}});
    }

    void remove(QObject* object) {
        for (const Entry& e : entries) {
            // Withdraws through the first entry holding the object; an object that is not found is
            // ignored.
            if (e.object == object) {
                withdraw(e.id);
                return;
            }
        }
    }

    void withdraw(uint32_t id) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it == entries.end())
            return;
        // Disconnected before erasing, so the destroyed handler cannot call withdraw again for an
        // id that is already gone.
        QObject::disconnect(it->destroyed);
        entries.erase(it);
        toSessions(Variant::Map{{"op", "removed"}, {"id", id}});
    }

    void forgetObjects() {
        for (const Entry& e : entries)
            QObject::disconnect(e.destroyed);
        entries.clear();
    }

    // Unreachable from then on: the centre hears the node go, the clients' links close.
    void drop() {
        // Entries are kept, so a dropped node still holds its objects and their destroyed
        // connections until it is deleted.
        sessions.clear();
        server.reset();
        centre.reset();
    }

    void accept(std::unique_ptr<Link> link) {
        auto session = std::make_unique<Session>();
        Session* s = session.get();
        s->link = std::move(link);
        // The close handler removes the session, which also destroys its link and its relays.
        s->link->setHandlers([this, s](const Variant& message) { handle(s, message); },
                             [this, s] { endSession(s); });
        sessions.push_back(std::move(session));
    }

    void endSession(Session* s) {
        auto it = std::find_if(sessions.begin(), sessions.end(),
                               [s](const auto& p) { return p.get() == s; });
        // A session that has already been removed is left alone.
        if (it != sessions.end())
            sessions.erase(it);
    }

    void handle(Session* s, const Variant& message) {
        const std::string op = message.value("op").toString();
        if (op == "hello") {
            Variant::List objects;
            // Entries whose object pointer is null are left out of the answer.
            for (const Entry& e : entries) {
                if (e.object)
                    objects.push_back(describe(e.id, e.object));
            }
            s->link->send(Variant::Map{{"op", "roots"}, {"objects", objects}});
        } else if (op == "invoke") {
            invoke(s, message);
        } else if (op == "connect") {
            connectSignal(s, message);
        } else if (op == "disconnect") {
            // An unknown connection number erases nothing.
            s->relays.erase(message.value("conn").toUInt32());
        }
    }

    void invoke(Session* s, const Variant& message) {
        QObject* object = objectOf(message.value("object").toUInt32());
        const int index = int(message.value("method").toUInt32());
        const Variant::List& arguments = message.value("args").toList();
        Variant result;
        // For an unknown object nothing is recorded or called, but a reply with a null value is
        // still sent, so the caller's callback still runs.
        if (object) {
            const QMetaObject* meta = object->metaObject();
            // An index that is not a method of the object is still recorded, with its number as
            // the name, e.g. "node obj.99(1)".
            const QString method = index >= 0 && index < meta->methodCount()
                                       ? QString::fromLatin1(meta->method(index).name())
                                       : QString::number(index);
            farobject::detail::recordCall(QStringLiteral("%1 %2.%3(%4)")
                                              .arg(QString::fromStdString(node->nodeName()),
                                                   object->objectName(), method,
                                                   argumentsText(arguments)));
            farobject::detail::invokeWithVariants(object, index, arguments, &result);
        }
        // The session may have ended inside the call.
        if (std::none_of(sessions.begin(), sessions.end(),
                         [s](const auto& p) { return p.get() == s; }))
            return;
        // The caller's call number goes back unchanged, so the client can find the pending
        // callback.
        s->link->send(
            Variant::Map{{"op", "reply"}, {"call", message.value("call")}, {"value", result}});
    }

    void connectSignal(Session* s, const Variant& message) {
        QObject* object = objectOf(message.value("object").toUInt32());
        if (!object)
            return;
        const std::string name = message.value("signal").toString();
        const QMetaObject* meta = object->metaObject();
        // Starts at 0, so signals that QObject declares itself can be connected, unlike the
        // methods that describe offers. The first signal with the name is used; an unknown name
        // gets no relay and no answer.
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (!isSignal(m) || m.name().toStdString() != name)
                continue;
            const Variant conn = message.value("conn");
            Link* link = s->link.get();
            // A second connect with the same number replaces the earlier relay.
            s->relays[conn.toUInt32()] = std::make_unique<farobject::detail::SignalRelay>(
                object, m, [link, conn](const QVariantList& values) {
                    Variant::List data;
                    for (const QVariant& v : values)
                        data.push_back(farobject::detail::fromQVariant(v));
                    link->send(Variant::Map{{"op", "signal"}, {"conn", conn}, {"data", data}});
                });
            return;
        }
    }
};

namespace weftrpc {

Qt4FarObjectNode::Qt4FarObjectNode(const std::string& connectionString, const std::string& nodeName,
                                   const std::string& transport)
    : m_connectionString(connectionString),
      m_nodeName(nodeName),
      m_transport(transport),
      d(std::make_unique<Private>()) {
    d->node = this;
    {
        QMutexLocker lock(&registry().mutex);
        registry().nodes.append(this);
    }
    event(QStringLiteral("create ") + QString::fromStdString(nodeName));
    const std::string centre = detail::centreOf(connectionString);
    // An empty centre name, or a failed connection, leaves the node with no centre and no server:
    // listed in this process but reachable by no client.
    d->centre = centre.empty() ? nullptr : detail::connectTo(centre);
    if (!d->centre)
        return;
    // Reachable from as far as the centre is.
    d->server = std::make_unique<detail::Server>(
        "node-" + nodeName, d->centre->reachesOtherProcesses(),
        [p = d.get()](std::unique_ptr<detail::Link> link) { p->accept(std::move(link)); });
    // The centre learns the server's own name, which clients are given as the endpoint to connect
    // to.
    d->centre->send(
        Variant::Map{{"op", "register"}, {"name", nodeName}, {"endpoint", d->server->name()}});
}

Qt4FarObjectNode::~Qt4FarObjectNode() {
    // Links are closed first, so no session can call into the node; forgetObjects then disconnects
    // the destroyed handlers that capture Private before it is freed.
    d->drop();
    d->forgetObjects();
    {
        QMutexLocker lock(&registry().mutex);
        registry().nodes.removeAll(this);
    }
    event(QStringLiteral("delete ") + QString::fromStdString(m_nodeName));
}

bool Qt4FarObjectNode::registerObject(QObject* object) {
    if (!object)
        return false;
    // Nothing checks for duplicates: registering an object again adds a second entry with a new
    // id.
    m_objects.append(object);
    d->add(object);
    event(QStringLiteral("register %1 %2")
              .arg(QString::fromStdString(m_nodeName), object->objectName()));
    return true;
}

bool Qt4FarObjectNode::unregisterObject(QObject* object) {
    // removeAll drops every occurrence of the object from m_objects.
    if (!object || m_objects.removeAll(object) == 0)
        return false;
    d->remove(object);
    event(QStringLiteral("unregister %1 %2")
              .arg(QString::fromStdString(m_nodeName), object->objectName()));
    return true;
}

}  // namespace weftrpc

namespace farobject::testing {

namespace {
NodeInfo infoOf(const weftrpc::Qt4FarObjectNode* node) {
    NodeInfo info;
    info.connectionString = node->connectionString();
    info.nodeName = node->nodeName();
    info.transport = node->transport();
    for (const auto& o : node->objects())
        info.objects.append(o.data());
    return info;
}
}  // namespace

QList<NodeInfo> nodes() {
    QMutexLocker lock(&registry().mutex);
    QList<NodeInfo> out;
    for (auto* n : registry().nodes)
        out.append(infoOf(n));
    return out;
}

bool findNode(const std::string& nodeName, NodeInfo* info) {
    // Works on a copy from nodes(), so the registry lock is not held while comparing; with two
    // nodes of one name, the earlier one is found.
    for (const NodeInfo& n : nodes()) {
        if (n.nodeName == nodeName) {
            if (info)
                *info = n;
            return true;
        }
    }
    return false;
}

bool dropNode(const std::string& nodeName) {
    weftrpc::Qt4FarObjectNode* found = nullptr;
    {
        QMutexLocker lock(&registry().mutex);
        // The loop does not stop at the first match, so with several nodes of one name the last
        // one made is dropped.
        for (auto* n : registry().nodes) {
            if (n->nodeName() == nodeName)
                found = n;
        }
    }
    if (found)
        found->d->drop();
    return found != nullptr;
}

QStringList events() {
    return registry().events.calls();
}

void clearEvents() {
    registry().events.clear();
}

void setEventSink(std::function<void(const QString&)> sink) {
    registry().events.setSink(std::move(sink));
}

void reset() {
    // Nodes, their objects and their links are not touched; only the event log and the answers and
    // calls state are restored.
    registry().events.reset();
    detail::resetAnswers();
}

}  // namespace farobject::testing

namespace {
// Hands reset to ResetRegistration during static initialisation.
const platform::testing::ResetRegistration g_reset(&farobject::testing::reset);
}
