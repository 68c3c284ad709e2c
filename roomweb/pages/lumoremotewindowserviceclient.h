// A process's handle on the other process's remote window service. The client watches
// the client's service registry for the node that publishes the service ("lumocefosr"
// in the client process, "roomweb" in the OSR host), connects to it and hands the object
// "remoteowindowservice" to its wrapper; the wrapper is what the rest of the process
// calls.
//
// Both live on the GUI thread with their owner (the app or the OSR app). Answers to open
// requests may come on any thread: they are handed to the wrapper's thread before a
// request is looked up, finished or deleted.
#pragma once

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farobject/farobjectclient.h"
#include "roomweb/host/remoteobjectnodes.h"
#include "weftrpc/variant.h"

// Receives the answer of one call.
class IInvokeCallbacker {
public:
    virtual ~IInvokeCallbacker() = default;
    virtual void received(weftrpc::Stream& reply) = 0;
};

class LumoRemoteWindowServiceWrapper : public QObject {
    Q_OBJECT
public:
    // More calls than this wait for the remote object at most; a further one is refused.
    static constexpr int kMaxQueuedCalls = 1000;

    LumoRemoteWindowServiceWrapper();
    ~LumoRemoteWindowServiceWrapper() override;

    // The new window's answer map ("windowId", "windowHandle", "cefId", "isOsr"); an
    // empty map when the call could not be made, the service went down, the request was
    // closed, or no window was made.
    QFuture<QVariantMap> openBrowserWindow(const QVariantMap& options, bool isCreateOsrWin);
    // True when the call was sent or queued.
    bool sendMessage(int fromId, int toId, const QString& message);
    bool broadCastMessage(int fromId, const QString& message);
    bool closeOtherWindow(int windowId);
    bool closeWindows(const QVariantList& windowIds);
    bool showWindow(int windowId, bool visible);
    bool topMostWindow(int windowId, bool v);
    bool moveWindow(int windowId, int x, int y);
    bool resizeWindow(int windowId, int w, int h);
    bool reloadIgnoreCache(int windowId);
    // Drops the queued calls and answers every open request with an empty map.
    void closeAllPendingOpenRequests();

    // From the client: the service object was found, or is gone. A new object replaces
    // the one there is, with its signal connection.
    void setRemoteObject(uint32_t id, std::unique_ptr<weftrpc::FarObject> object);
    void remoteObjectGone();
    uint32_t remoteObjectId() const { return m_farObjectId; }
    bool isDelayTimerActive() const { return m_delayTimer.isActive(); }

signals:
    void pageErrored(int windowId, QString failedUrl, int statusCode);

private slots:
    void onRemoteWinDelayCallTimerout();

private:
    class OpenRequest;
    struct PendingCall {
        std::string method;
        std::vector<weftrpc::Variant> arguments;
        IInvokeCallbacker* receiver = nullptr;
    };

    // Sends the call when the remote object is there, else queues it while the delay
    // timer runs.
    bool _execute(const std::string& method, std::vector<weftrpc::Variant> arguments,
                  IInvokeCallbacker* receiver = nullptr);
    bool _invoke(const std::string& method, const std::vector<weftrpc::Variant>& arguments,
                 IInvokeCallbacker* receiver);
    // Takes the request out of the open ones; null when it is no longer there.
    std::unique_ptr<IInvokeCallbacker> _takeRequest(IInvokeCallbacker* receiver);
    // Ends a request that will get no answer with an empty map.
    void _abandon(IInvokeCallbacker* receiver);
    void _onAnswer(IInvokeCallbacker* receiver, const weftrpc::Variant& answer);
    void _relayPageError(weftrpc::Stream& data);
    static void invokeCallback(void* receiver, weftrpc::Stream& reply);

    std::unique_ptr<weftrpc::FarObject> m_farObject;
    std::vector<weftrpc::FarObjectSignalConnection> m_signalConnections;
    uint32_t m_farObjectId = 0;
    QTimer m_delayTimer;
    // Guards the two lists: the answer callback reads the open requests from any thread.
    mutable QMutex m_mutex;
    std::vector<PendingCall> m_pendingCalls;
    std::vector<std::unique_ptr<IInvokeCallbacker>> m_openRequests;
};

class LumoRemoteWindowServiceClient : public QObject,
                                      public ServiceCenterClient::Listener,
                                      public weftrpc::FarObjectClient::Listener {
    Q_OBJECT
public:
    // `nodeName` is the node that publishes the service: "lumocefosr" in the client
    // process, "roomweb" in the OSR host.
    explicit LumoRemoteWindowServiceClient(const QString& nodeName, QObject* parent = nullptr);
    ~LumoRemoteWindowServiceClient() override;

    QString nodeName() const { return QString::fromStdString(m_serviceName); }
    LumoRemoteWindowServiceWrapper* wrapper() const { return m_wrapper.get(); }
    // The other process's node is online (its service object may not be found yet).
    bool isRemoteServiceReady() const { return m_objectClient != nullptr; }

    // The service registry's notices.
    void added(const std::string& name, const std::string& value, uint32_t a, uint32_t b) override;
    void removed(const std::string& name, uint32_t a, uint32_t b) override;
    // The remote-object client's notices.
    void rootObjectsAdded(const std::vector<uint32_t>& ids) override;
    void rootObjectRemoved(uint32_t id) override;

private:
    std::string m_serviceName;
    std::unique_ptr<LumoRemoteWindowServiceWrapper> m_wrapper;
    std::unique_ptr<ServiceCenterClient> m_registryClient;
    std::unique_ptr<weftrpc::FarObjectClient> m_objectClient;
};
