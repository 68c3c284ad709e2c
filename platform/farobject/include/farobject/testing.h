// Test controls of the remote-object stand-in. Only tests and stand-in programs include this.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>

namespace farobject::testing {

// Restores the stand-in's state: no events recorded and no sink. Nodes stay with their
// owners.
void reset();

// ---- Nodes --------------------------------------------------------------------------

struct NodeInfo {
    std::string connectionString;
    std::string nodeName;
    std::string transport;
    QList<QObject*> objects;  // registered, in order; null once an object is gone
};

// Nodes alive now, in the order they were made.
QList<NodeInfo> nodes();
// The live node of that name; false when there is none.
bool findNode(const std::string& nodeName, NodeInfo* info);

// ---- Events -------------------------------------------------------------------------

// What happened to nodes, in order: "create <node>", "register <node> <object name>",
// "unregister <node> <object name>", "delete <node>".
QStringList events();
// Forgets the events so far (for tests that look at what follows a point).
void clearEvents();
// Called with every event as it happens.
void setEventSink(std::function<void(const QString&)> sink);

}  // namespace farobject::testing
