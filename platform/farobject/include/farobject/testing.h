// Test controls of the remote-object stand-in. Only tests and stand-in programs include this.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>

namespace farobject::testing {

// Restores the stand-in's state: no events or calls recorded, no sink, answers from the
// event loop again (held ones dropped, those on other threads waited for). Nodes and
// clients stay with their owners.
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
// The live node of that name stops answering, as one whose process died: it leaves the
// service centre (whose watchers hear it go) and its clients' links close; what it
// published stays with it. False when there is no such node.
bool dropNode(const std::string& nodeName);

// ---- Events -------------------------------------------------------------------------

// What happened to nodes, in order: "create <node>", "register <node> <object name>",
// "unregister <node> <object name>", "delete <node>".
QStringList events();
// Forgets the events so far (for tests that look at what follows a point).
void clearEvents();
// Called with every event as it happens.
void setEventSink(std::function<void(const QString&)> sink);

// ---- Calls and answers --------------------------------------------------------------

// The calls that nodes of this process received, in order, as "<node> <object>.<method>
// (<arguments>)" with the arguments as weftrpc::toText writes them, e.g.
// "lumocefosr remoteowindowservice.moveWindow(3,10,20)".
QStringList callsReceived();
void clearCallsReceived();

// How the answer of a call reaches the caller's callback.
enum class AnswerMode {
    // From the caller's event loop, as it arrives (the default).
    FromEventLoop,
    // Before invoke returns, when the node is in this process (its call runs inside).
    InsideCall,
    // Kept until releaseAnswers(), which hands them on in order on the calling thread.
    Held,
    // Each from a thread of its own; waitForAnswerThreads() waits for them.
    FromOtherThread,
};
void setAnswerMode(AnswerMode mode);
int heldAnswers();
void releaseAnswers();
void waitForAnswerThreads();

}  // namespace farobject::testing
