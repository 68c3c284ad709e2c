// The wrapper: calls by name on the other process's service, queued while it is absent,
// and open requests answered through futures.
#include <windows.h>

#include <QFutureInterface>
#include <QMutexLocker>
#include <algorithm>
#include <mutex>

#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/pages/lumoremotewindowcalls.h"
#include "roomweb/pages/lumoremotewindowservice.h"
#include "roomweb/pages/lumoremotewindowserviceclient.h"

using weftrpc::Variant;

namespace {

// Tag that every log line of this file is written under.
const char* const kTag = "cefchannel";

// The live wrappers of the process: an answer finds the one that holds its request.
struct LiveWrappers {
    // Guards the list below. invokeCallback holds it while it takes a wrapper's m_mutex, so this
    // lock always comes first.
    std::mutex mutex;
    std::vector<LumoRemoteWindowServiceWrapper*> wrappers;
};

// Allocated once and never deleted, so an answer that arrives while statics are torn down still
// finds a valid list.
LiveWrappers& liveWrappers() {
    static auto* live = new LiveWrappers;
    return *live;
}

// True in the process that makes windows of that kind: the OSR host for OSR windows,
// the client process for the others.
bool makesWindowsOfKind(bool isCreateOsrWin) {
    // For example, the client process (not OSR) asking for a non-OSR window gets true, so it may
    // make the window itself.
    return isOsrProcess() == isCreateOsrWin;
}

}  // namespace

// An open request: the page's future, with what is needed to make the window here when
// the other process does not.
class LumoRemoteWindowServiceWrapper::OpenRequest : public IInvokeCallbacker {
public:
    OpenRequest(const QVariantMap& options, bool isCreateOsrWin)
        : m_options(options), m_isCreateOsrWin(isCreateOsrWin) {
        // The future is running from the start, so a page that waits on it blocks until finish
        // reports a result.
        m_promise.reportStarted();
    }

    ~OpenRequest() override {
        // Every request ends once, at the latest here.
        finish(QVariantMap());
    }

    QFuture<QVariantMap> future() { return m_promise.future(); }

    // A missing "isSuc" counts as success, and a missing handle is -1. The window is brought
    // forward only when both hold and the options ask for it with "ensureForeground" equal to 1. A
    // refused window is made here when this process makes that kind, and that answer replaces the
    // remote one.
    void received(weftrpc::Stream& reply) override {
        QVariantMap answer = remotewindow::readOpenAnswer(reply);
        const bool isSuc = answer.value(QStringLiteral("isSuc"), true).toBool();
        const int handle = answer.value(QStringLiteral("windowHandle"), -1).toInt();
        if (isSuc && handle != -1 &&
            m_options.value(QStringLiteral("ensureForeground"), -1).toInt() == 1)
            SetForegroundWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(uint32_t(handle))));
        if (!isSuc && makesWindowsOfKind(m_isCreateOsrWin))
            answer = LumoRemoteWindowBrowserCreator::createBrowser(m_options);
        answer.remove(QStringLiteral("isSuc"));
        finish(answer);
    }

    // Reports only the first result: later calls, including the one from the destructor, do
    // nothing once the future is finished.
    void finish(const QVariantMap& result) {
        if (m_promise.isFinished())
            return;
        m_promise.reportResult(result);
        m_promise.reportFinished();
    }

private:
    QFutureInterface<QVariantMap> m_promise;
    QVariantMap m_options;
    bool m_isCreateOsrWin;
};

LumoRemoteWindowServiceWrapper::LumoRemoteWindowServiceWrapper() {
    // Calls made before the other process is up wait for it.
    m_delayTimer.setInterval(200);
    connect(&m_delayTimer, &QTimer::timeout, this,
            &LumoRemoteWindowServiceWrapper::onRemoteWinDelayCallTimerout);
    // Started at construction, so calls made before any remote object is set are queued, not
    // refused.
    m_delayTimer.start();
    std::lock_guard<std::mutex> lock(liveWrappers().mutex);
    // Registers this wrapper so invokeCallback can find the requests it holds.
    liveWrappers().wrappers.push_back(this);
}

LumoRemoteWindowServiceWrapper::~LumoRemoteWindowServiceWrapper() {
    {
        std::lock_guard<std::mutex> lock(liveWrappers().mutex);
        auto& w = liveWrappers().wrappers;
        // Unregistered before the connections are cut, so no answer lookup can reach this wrapper
        // while it is being destroyed.
        w.erase(std::remove(w.begin(), w.end(), this), w.end());
    }
    for (auto& connection : m_signalConnections)
        connection.disconnect();
}

// The request is stored before the call goes out: an answer that comes during invoke is looked up
// among the open requests and would be dropped if the request were not there yet.
QFuture<QVariantMap> LumoRemoteWindowServiceWrapper::openBrowserWindow(const QVariantMap& options,
                                                                       bool isCreateOsrWin) {
    auto request = std::make_unique<OpenRequest>(options, isCreateOsrWin);
    IInvokeCallbacker* receiver = request.get();
    // The future is taken before the request is moved into the list, while the pointer is still at
    // hand.
    QFuture<QVariantMap> future = request->future();
    {
        QMutexLocker lock(&m_mutex);
        m_openRequests.push_back(std::move(request));
    }
    // When the call is neither sent nor queued, the request is ended at once, so the returned
    // future already holds an empty map.
    if (!_execute("openBrowserWindow",
                  {remotewindow::wireOptions(options), Variant(isCreateOsrWin)}, receiver))
        _abandon(receiver);
    return future;
}

bool LumoRemoteWindowServiceWrapper::sendMessage(int fromId, int toId, const QString& message) {
    return _execute("sendMessage",
                    {Variant(fromId), Variant(toId), remotewindow::wireText(message)});
}

bool LumoRemoteWindowServiceWrapper::broadCastMessage(int fromId, const QString& message) {
    return _execute("broadCastMessage", {Variant(fromId), remotewindow::wireText(message)});
}

bool LumoRemoteWindowServiceWrapper::closeOtherWindow(int windowId) {
    return _execute("closeOtherWindow", {Variant(windowId)});
}

bool LumoRemoteWindowServiceWrapper::closeWindows(const QVariantList& windowIds) {
    return _execute("closeWindows", {remotewindow::wireWindowIds(windowIds)});
}

bool LumoRemoteWindowServiceWrapper::showWindow(int windowId, bool visible) {
    return _execute("showWindow", {Variant(windowId), Variant(visible)});
}

bool LumoRemoteWindowServiceWrapper::topMostWindow(int windowId, bool v) {
    return _execute("topMostWindow", {Variant(windowId), Variant(v)});
}

bool LumoRemoteWindowServiceWrapper::moveWindow(int windowId, int x, int y) {
    return _execute("moveWindow", {Variant(windowId), Variant(x), Variant(y)});
}

bool LumoRemoteWindowServiceWrapper::resizeWindow(int windowId, int w, int h) {
    return _execute("resizeWindow", {Variant(windowId), Variant(w), Variant(h)});
}

bool LumoRemoteWindowServiceWrapper::reloadIgnoreCache(int windowId) {
    return _execute("reloadIgnoreCache", {Variant(windowId)});
}

void LumoRemoteWindowServiceWrapper::closeAllPendingOpenRequests() {
    LUMO_LOG(kTag, 1) << "closeAllPendingOpenRequests";
    std::vector<std::unique_ptr<IInvokeCallbacker>> requests;
    {
        QMutexLocker lock(&m_mutex);
        m_pendingCalls.clear();
        // The requests leave the list under the lock and are destroyed when `requests` goes out of
        // scope, after the lock is released. The queued calls that pointed at them are cleared in
        // the same step, so no queued call keeps a pointer to a deleted request.
        requests.swap(m_openRequests);
    }
    // Each request answers its page with an empty map as it goes.
}

void LumoRemoteWindowServiceWrapper::setRemoteObject(uint32_t id,
                                                     std::unique_ptr<weftrpc::FarObject> object) {
    // The old object's signal connections are cut before it is replaced, so no signal from it
    // reaches this wrapper. A null object clears the id to 0 and connects nothing. The delay timer
    // is not touched here; queued calls go out on its next tick.
    for (auto& connection : m_signalConnections)
        connection.disconnect();
    m_signalConnections.clear();
    m_farObject = std::move(object);
    m_farObjectId = m_farObject ? id : 0;
    if (!m_farObject)
        return;
    m_signalConnections.push_back(m_farObject->connectSignal(
        "pageErrored", [this](weftrpc::Stream& data) { _relayPageError(data); }));
}

void LumoRemoteWindowServiceWrapper::remoteObjectGone() {
    for (auto& connection : m_signalConnections)
        connection.disconnect();
    m_signalConnections.clear();
    m_farObject.reset();
    m_farObjectId = 0;
    // Restarted so that calls made while the object is absent are queued again instead of refused.
    m_delayTimer.start();
    // Requests already sent will get no answer; queued ones wait for the next object.
    std::vector<std::unique_ptr<IInvokeCallbacker>> sent;
    {
        QMutexLocker lock(&m_mutex);
        auto queued = [this](const std::unique_ptr<IInvokeCallbacker>& r) {
            return std::any_of(m_pendingCalls.begin(), m_pendingCalls.end(),
                               [&r](const PendingCall& c) { return c.receiver == r.get(); });
        };
        // Open requests that still have a queued call stay at the front, in their order; the
        // others were already sent. For example, A sent and B queued leaves only B open. A moves
        // to `sent`, and its destructor finishes its future with an empty map when `sent` goes out
        // of scope.
        auto split = std::stable_partition(m_openRequests.begin(), m_openRequests.end(), queued);
        std::move(split, m_openRequests.end(), std::back_inserter(sent));
        m_openRequests.erase(split, m_openRequests.end());
    }
}

void LumoRemoteWindowServiceWrapper::onRemoteWinDelayCallTimerout() {
    // With no object the timer keeps running and the queue waits. Once the object is there, the
    // queue is flushed once and the timer stops, so later calls with no object are refused until
    // remoteObjectGone restarts it.
    if (!m_farObject)
        return;
    std::vector<PendingCall> calls;
    {
        QMutexLocker lock(&m_mutex);
        calls.swap(m_pendingCalls);
    }
    m_delayTimer.stop();
    // Sent outside the lock: an answer may come inside the call.
    for (const PendingCall& call : calls) {
        // A queued open request that cannot be sent is ended with an empty map; plain calls have
        // no receiver to end.
        if (!_invoke(call.method, call.arguments, call.receiver) && call.receiver)
            _abandon(call.receiver);
    }
}

bool LumoRemoteWindowServiceWrapper::_execute(const std::string& method,
                                              std::vector<Variant> arguments,
                                              IInvokeCallbacker* receiver) {
    if (m_farObject)
        return _invoke(method, arguments, receiver);
    if (!m_delayTimer.isActive()) {
        LUMO_LOG(kTag, 1) << "m_remoteObj is null: " << method;
        return false;
    }
    QMutexLocker lock(&m_mutex);
    // At most kMaxQueuedCalls wait: with 1000 queued, the 1001st call returns false, and an open
    // request then ends with an empty map.
    if (m_pendingCalls.size() >= size_t(kMaxQueuedCalls)) {
        LUMO_LOG(kTag, 1) << "queue full, call dropped: " << method;
        return false;
    }
    m_pendingCalls.push_back({method, std::move(arguments), receiver});
    LUMO_LOG(kTag, 1) << "push to queue: " << method;
    return true;
}

bool LumoRemoteWindowServiceWrapper::_invoke(const std::string& method,
                                             const std::vector<Variant>& arguments,
                                             IInvokeCallbacker* receiver) {
    // The name may match several overloads. The first one whose parameter count equals the
    // argument count is called; openBrowserWindow, for example, needs the one with 2 parameters.
    const std::vector<weftrpc::MetaMethod> methods = m_farObject->metaObject()->findMethod(method);
    if (methods.empty()) {
        LUMO_LOG(kTag, 1) << "Unlikely method empty: " << method;
        return false;
    }
    for (const weftrpc::MetaMethod& m : methods) {
        if (m.parameterCount() == int(arguments.size()))
            return m_farObject->invoke(m, arguments, &invokeCallback, receiver);
    }
    LUMO_LOG(kTag, 1) << "Unlikely not find method: " << method;
    return false;
}

std::unique_ptr<IInvokeCallbacker> LumoRemoteWindowServiceWrapper::_takeRequest(
    IInvokeCallbacker* receiver) {
    QMutexLocker lock(&m_mutex);
    auto it = std::find_if(m_openRequests.begin(), m_openRequests.end(),
                           [receiver](const auto& r) { return r.get() == receiver; });
    if (it == m_openRequests.end())
        return nullptr;
    // Ownership leaves the list, so a second take of the same request finds nothing. This is how a
    // request that was already closed ignores a late answer.
    std::unique_ptr<IInvokeCallbacker> request = std::move(*it);
    m_openRequests.erase(it);
    return request;
}

void LumoRemoteWindowServiceWrapper::_abandon(IInvokeCallbacker* receiver) {
    // The returned pointer is discarded at once, so the request is deleted here.
    _takeRequest(receiver);  // its destructor answers the page with an empty map
}

void LumoRemoteWindowServiceWrapper::_onAnswer(IInvokeCallbacker* receiver, const Variant& answer) {
    std::unique_ptr<IInvokeCallbacker> request = _takeRequest(receiver);
    if (!request)
        return;  // closed already: a late answer
    // received reads from a stream, so the answer read on the callback thread is written back into
    // a fresh one.
    weftrpc::Stream reply;
    reply << answer;
    request->received(reply);
}

// Called by the remote-object library on a thread of its choice. Nothing is looked up,
// finished or deleted here: the answer goes to the thread of the wrapper that holds the
// request.
void LumoRemoteWindowServiceWrapper::invokeCallback(void* receiver, weftrpc::Stream& reply) {
    lumo::guarded("LumoRemoteWindowServiceWrapper::invokeCallback", [&] {
        if (!receiver)
            return;
        LUMO_LOG(kTag, 1) << "LumoRemoteWindowServiceWrapper::invokeCallback";
        auto* request = static_cast<IInvokeCallbacker*>(receiver);
        // The answer is read on the calling thread and copied into the queued call.
        Variant answer;
        reply.read(&answer);
        std::lock_guard<std::mutex> lock(liveWrappers().mutex);
        for (LumoRemoteWindowServiceWrapper* wrapper : liveWrappers().wrappers) {
            // Each wrapper's list is checked under its own lock. If no wrapper holds the request,
            // the answer is dropped.
            QMutexLocker requestsLock(&wrapper->m_mutex);
            const bool holds =
                std::any_of(wrapper->m_openRequests.begin(), wrapper->m_openRequests.end(),
                            [request](const auto& r) { return r.get() == request; });
            if (!holds)
                continue;
            // The call is queued to the wrapper's thread with the wrapper as context; if the
            // wrapper is deleted first, Qt drops the call.
            QMetaObject::invokeMethod(
                wrapper, [wrapper, request, answer] { wrapper->_onAnswer(request, answer); },
                Qt::QueuedConnection);
            return;
        }
    });
}

void LumoRemoteWindowServiceWrapper::_relayPageError(weftrpc::Stream& data) {
    lumo::guarded("LumoRemoteWindowServiceWrapper::pageErrored", [&] {
        remotewindow::PageError error;
        if (!remotewindow::readPageError(data, &error))
            return;
        // Emitted directly on the calling thread; receivers connected to pageErrored decide how
        // their slot is delivered.
        QMetaObject::invokeMethod(this, "pageErrored", Qt::DirectConnection,
                                  Q_ARG(int, error.windowId), Q_ARG(QString, error.failedUrl),
                                  Q_ARG(int, error.statusCode));
    });
}
