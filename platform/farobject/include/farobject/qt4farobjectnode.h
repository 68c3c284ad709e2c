// A node that publishes QObjects, by their object names, to the other processes of the
// client through its service centre. The node does not own what it publishes.
#pragma once

#include <QList>
#include <QPointer>
#include <string>

class QObject;

namespace weftrpc {

class Qt4FarObjectNode {
public:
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

private:
    std::string m_connectionString;
    std::string m_nodeName;
    std::string m_transport;
    QList<QPointer<QObject>> m_objects;
};

}  // namespace weftrpc
