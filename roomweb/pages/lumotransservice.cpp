/*
 * Gives a page one of the client's service connections: the invokable members forward to the
 * ILumoServiceConnectionEx (the Base64 variants decode their text first), and the connection's
 * ready, closed, state and data callbacks come back as Qt signals. Sending with a trace id goes
 * through the channel service over the bus helper, but only while the process-wide TraceState says
 * the client takes trace ids; otherwise it falls back to the plain sends. TraceState is one static
 * shared by every instance: constructors fill isTraceIdVer and subscribe to ServiceDataArrived,
 * and makeTraceId builds ids from it.
 */
#include "roomweb/pages/lumotransservice.h"

#include <windows.h>

#include <random>
#include <set>

#include "client/commonservice.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/comroot.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/sigslothelpers.h"

static const char* const kTag = "WebApi";

namespace {

// makeTraceId puts the counter back to 1 once it has passed this value.
constexpr quint32 kLastCounter = 99999999;

// The length is passed, so embedded zero bytes are copied too.
std::string bytesOf(const QByteArray& data) {
    return std::string(data.constData(), size_t(data.size()));
}

QByteArray fromBase64(const QString& text) {
    const std::string bytes = lumoutils::base64Decode(text.toStdString());
    return QByteArray(bytes.data(), int(bytes.size()));
}

// A decimal unsigned 64-bit number; 0 for anything else.
quint64 low64Of(const QString& text) {
    bool ok = false;
    // Base 10 only: "12a", or a number above 2^64-1, fails and gives 0.
    const quint64 value = text.toULongLong(&ok, 10);
    return ok ? value : 0;
}

std::set<uint32_t> typesOf(const QVariantList& types) {
    // Duplicates collapse, and an entry toUInt cannot convert gives 0: [3, 3, "x"] becomes {0, 3}.
    std::set<uint32_t> out;
    for (const QVariant& type : types)
        out.insert(type.toUInt());
    return out;
}

comptr<ILumoDebusHelper> debusHelper() {
    // Looked up afresh at each call and may be empty, so every caller checks it.
    return getServiceInterface<ILumoDebusHelper>(com_service::getComRoot(),
                                                 lumo::service::kCommonService);
}

}  // namespace

LumoTransService::TraceState& LumoTransService::traceState() {
    // A function-local static: one state for the whole process, made at the first call.
    static TraceState state;
    return state;
}

// A generator of our own, so that the C library's rand() state of the process (which
// the client and other modules share) stays as it was.
int LumoTransService::traceRandom(quint32 seed) {
    // Seeded afresh at each call, so the same seed always gives the same value.
    std::minstd_rand generator(seed);
    return int(generator() % 100000);
}

LumoTransService::LumoTransService(QObject* parent, comptr<ILumoServiceConnectionEx> connection)
    : QObject(parent), m_connection(std::move(connection)) {
    setObjectName(QStringLiteral("Service"));
    // Without a connection no callback is connected, and the connection members answer their
    // defaults.
    if (m_connection) {
        sigslotConnect(m_connection->readySignal(), this, &LumoTransService::_onReady);
        sigslotConnect(m_connection->closedSignal(), this, &LumoTransService::_onClosed);
        sigslotConnect(m_connection->stateSignal(), this, &LumoTransService::_onState);
        sigslotConnect(m_connection->dataSignal(), this, &LumoTransService::_onData);
    }
    comptr<ILumoDebusHelper> helper = debusHelper();
    // Without the helper, isTraceIdVer stays as it is and this instance never receives
    // ServiceDataArrived.
    if (!helper)
        return;
    TraceState& state = traceState();
    // Asked only while false: a true answer holds for the process, and a false one is asked again
    // by the next instance.
    if (!state.isTraceIdVer) {
        state.isTraceIdVer =
            debusHelperInvoke(helper.get(), "ChannelService", "IChannel", "isTraceIdVer", {})
                .toBool();
        LUMO_LOG(kTag, 1) << "isTraceIdVer=" << state.isTraceIdVer;
    }
    // The slot is named as text, so renaming onDataArrivedTraceId breaks delivery without a
    // compile error.
    helper->subscribe(lumo::kChannelServiceEvents, "ServiceDataArrived", this,
                      "onDataArrivedTraceId");
}

LumoTransService::~LumoTransService() {
    detachFromClient();
}

void LumoTransService::detachFromClient() {
    if (!m_connection)
        return;
    // Closed while m_connection is still held, since closeConnection needs it; after
    // disconnect_all no callback of the connection reaches this object.
    if (m_connId != 0)
        closeConnection(m_connId);
    disconnect_all();
    m_connection.reset();
}

uint LumoTransService::getConnection() {
    if (!m_connection)
        return 0;
    // Each call opens anew and overwrites m_connId, so closeConnection then accepts only the id
    // returned last.
    m_connId = m_connection->open(1);
    return m_connId;
}

void LumoTransService::closeConnection(uint connId) {
    if (connId != m_connId) {
        LUMO_LOG(kTag, 1) << "closeConnection connid is no valid"
                          << ", m_connId=" << m_connId << ", connId=" << connId;
        return;
    }
    // Cleared before close, so whatever the close sets off already sees no open connection, and
    // onDataArrivedTraceId drops it.
    m_connId = 0;
    if (m_connection)
        m_connection->close(connId);
}

bool LumoTransService::isServiceReady() {
    return m_connection && m_connection->isReady();
}

void LumoTransService::setId(uint id) {
    if (m_connection)
        m_connection->setId(id);
}

uint LumoTransService::id() {
    return m_connection ? m_connection->id() : 0;
}

void LumoTransService::setDefaultSendOption(quint32 opt) {
    if (m_connection)
        m_connection->setDefaultSendOption(opt);
}

void LumoTransService::sendConnectionData(QByteArray data) {
    if (m_connection)
        m_connection->send(0, bytesOf(data));
}

void LumoTransService::sendConnectionDataBase64(QString data) {
    sendConnectionData(fromBase64(data));
}

void LumoTransService::sendConnectionDataWithOption(QByteArray data, quint32 opt) {
    if (m_connection)
        m_connection->sendWithOption(0, bytesOf(data), opt);
}

void LumoTransService::sendConnectionDataWithOptionBase64(QString data, quint32 opt) {
    sendConnectionDataWithOption(fromBase64(data), opt);
}

void LumoTransService::send2(uint sid, uint subsid, QByteArray data) {
    if (m_connection)
        m_connection->send2(sid, subsid, bytesOf(data));
}

void LumoTransService::send2Base64(uint sid, uint subsid, QString data) {
    send2(sid, subsid, fromBase64(data));
}

// The low part comes as decimal text so that all 64 bits survive; a malformed text subscribes with
// 0.
void LumoTransService::subServiceType(uint top32, QString low64, QVariantList types) {
    if (m_connection)
        m_connection->subscribe(top32, low64Of(low64), typesOf(types));
}

void LumoTransService::unsubServiceType(uint top32, QString low64, QVariantList types) {
    if (m_connection)
        m_connection->unsubscribe(top32, low64Of(low64), typesOf(types));
}

// The running number goes 1 to 99999999 and starts again at 1; a random part of 0 is
// drawn again at the next call.
QString LumoTransService::makeTraceId() {
    TraceState& state = traceState();
    // The uid is looked up until it is non-zero: without the authentication interface, or with a
    // uid of 0, every call asks again.
    if (state.uid == 0) {
        comptr<ILumoAuthentication> auth = getServiceInterface<ILumoAuthentication>(
            com_service::getComRoot(), lumo::service::kCommonService);
        if (auth)
            state.uid = auth->myUid();
    }
    // After the id with 99999999 the counter holds 100000000, so the next call starts again at 1.
    if (state.counter > kLastCounter)
        state.counter = 1;
    if (state.random == 0)
        state.random = traceRandom(GetTickCount());
    // For uid 1234, service id 7, random part 4821 and counter 1 this gives "1234_7_4821_1"; after
    // a detach the id part is 0.
    const QString traceId =
        QStringLiteral("%1_%2_%3_%4").arg(state.uid).arg(id()).arg(state.random).arg(state.counter);
    ++state.counter;
    return traceId;
}

void LumoTransService::sendWithTraceId(QByteArray data, quint32 opt, QString traceId) {
    if (!m_connection)
        return;
    // Without client support the trace id is dropped and the data goes as a plain send.
    if (!traceState().isTraceIdVer) {
        sendConnectionDataWithOption(data, opt);
        return;
    }
    // The service is named by id(), the connection's service id, not by m_connId; the call's
    // answer is not used.
    _callChannelService("sendWithTraceId", {id(), data, opt, traceId});
}

void LumoTransService::sendWithTraceIdBase64(QString data, quint32 opt, QString traceId) {
    sendWithTraceId(fromBase64(data), opt, traceId);
}

void LumoTransService::send2WithTraceId(uint sid, uint subsid, QByteArray data, QString traceId) {
    if (!m_connection)
        return;
    if (!traceState().isTraceIdVer) {
        send2(sid, subsid, data);
        return;
    }
    _callChannelService("send2WithTraceId", {id(), sid, subsid, data, traceId});
}

void LumoTransService::send2WithTraceIdBase64(uint sid, uint subsid, QString data,
                                              QString traceId) {
    send2WithTraceId(sid, subsid, fromBase64(data), traceId);
}

void LumoTransService::_callChannelService(const char* method, const QVariantList& args) {
    if (comptr<ILumoDebusHelper> helper = debusHelper())
        debusHelperInvoke(helper.get(), "ChannelService", "IChannel", method, args);
}

// The event carries the service's id, not a connection's: the data is the page's when
// the id is this connection's service and a connection is open, and it is reported on
// that connection.
void LumoTransService::onDataArrivedTraceId(quint32 id, QByteArray data, QByteArray traceId) {
    lumo::guarded("LumoTransService::onDataArrivedTraceId", [&] {
        // Dropped when detached, with no connection open, without trace support, or for another
        // service's id.
        if (!m_connection || m_connId == 0 || !traceState().isTraceIdVer ||
            id != m_connection->id())
            return;
        emit dataArrivedTraceId(m_connId, data, QString::fromUtf8(traceId));
    });
}

void LumoTransService::_onReady() {
    lumo::guarded("LumoTransService::_onReady", [&] { emit ready(); });
}

void LumoTransService::_onClosed(int) {
    lumo::guarded("LumoTransService::_onClosed", [&] { emit closed(); });
}

// The connection id is not passed on; pages get only the state.
void LumoTransService::_onState(uint32_t, uint32_t state) {
    lumo::guarded("LumoTransService::_onState", [&] { emit connectionStateChange(state); });
}

void LumoTransService::_onData(uint32_t connId, const std::string& bytes) {
    lumo::guarded("LumoTransService::_onData", [&] {
        const QByteArray data(bytes.data(), int(bytes.size()));
        emit dataArrived(connId, data);
        // With trace support this data arrives with its trace id through the ServiceDataArrived
        // event instead, so dataArrivedTraceId is emitted from one source only: here with an empty
        // trace id, or from the named event.
        if (!traceState().isTraceIdVer)
            emit dataArrivedTraceId(connId, data, QString());
    });
}
