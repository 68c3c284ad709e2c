#include "farobject/qt4farobjectnode.h"

#include <QMutex>
#include <QObject>

#include "farobject/testing.h"
#include "platform/recorder.h"
#include "platform/testing.h"

namespace {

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

namespace weftrpc {

// Partly emulated: publishing stays inside the process; nothing reaches a service centre.
Qt4FarObjectNode::Qt4FarObjectNode(const std::string& connectionString, const std::string& nodeName,
                                   const std::string& transport)
    : m_connectionString(connectionString), m_nodeName(nodeName), m_transport(transport) {
    {
        QMutexLocker lock(&registry().mutex);
        registry().nodes.append(this);
    }
    event(QStringLiteral("create ") + QString::fromStdString(nodeName));
}

Qt4FarObjectNode::~Qt4FarObjectNode() {
    {
        QMutexLocker lock(&registry().mutex);
        registry().nodes.removeAll(this);
    }
    event(QStringLiteral("delete ") + QString::fromStdString(m_nodeName));
}

bool Qt4FarObjectNode::registerObject(QObject* object) {
    if (!object)
        return false;
    m_objects.append(object);
    event(QStringLiteral("register %1 %2")
              .arg(QString::fromStdString(m_nodeName), object->objectName()));
    return true;
}

bool Qt4FarObjectNode::unregisterObject(QObject* object) {
    if (!object || m_objects.removeAll(object) == 0)
        return false;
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
    for (const NodeInfo& n : nodes()) {
        if (n.nodeName == nodeName) {
            if (info)
                *info = n;
            return true;
        }
    }
    return false;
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
    registry().events.reset();
}

}  // namespace farobject::testing

namespace {
const platform::testing::ResetRegistration g_reset(&farobject::testing::reset);
}
