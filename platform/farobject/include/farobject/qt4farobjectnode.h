// A node that publishes QObjects, by their object names, to the other processes of the
// client through its service centre: remote-object clients call the objects' invokable
// methods and public slots by name with variants, which the node turns into the
// methods' argument types, and hear their signals. The node does not own what it
// publishes. It lives on the process's main thread.
#pragma once

#include <QList>
#include <QPointer>
#include <memory>
#include <string>

class QObject;

namespace farobject::testing {
bool dropNode(const std::string& nodeName);
}

namespace weftrpc {

class Qt4FarObjectNode {
public:
    // Registers `nodeName` with the service centre that `connectionString` names; with
    // none (an empty string, say) the node is reachable by nobody.
    Qt4FarObjectNode(const std::string& connectionString, const std::string& nodeName,
                     const std::string& transport);
    ~Qt4FarObjectNode();
    Qt4FarObjectNode(const Qt4FarObjectNode&) = delete;
    Qt4FarObjectNode& operator=(const Qt4FarObjectNode&) = delete;

    bool registerObject(QObject* object);
    // Withdraws a published object; false when it was not published here.
    bool unregisterObject(QObject* object);

    const std::string& nodeName() const { return m_nodeName; }
    const std::string& connectionString() const { return m_connectionString; }
    const std::string& transport() const { return m_transport; }
    const QList<QPointer<QObject>>& objects() const { return m_objects; }

    struct Private;

private:
    friend bool farobject::testing::dropNode(const std::string& nodeName);

    std::string m_connectionString;
    std::string m_nodeName;
    std::string m_transport;
    QList<QPointer<QObject>> m_objects;
    std::unique_ptr<Private> d;
};

}  // namespace weftrpc
