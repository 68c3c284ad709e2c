// The stand-in client's services behind the root object's page services: the back-end
// connections, tickets, reports, shared configuration and links.
#include <QStringList>

#include "client/testing.h"

namespace client::testing {

namespace {

QString bytesText(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), int(bytes.size()));
}

// Reads exactly `length` bytes rather than stopping at a terminator. A null pointer gives "<null>"
// whatever the length.
QString bytesText(const char* data, uint32_t length) {
    return data ? QString::fromUtf8(data, int(length)) : QStringLiteral("<null>");
}

QString narrowText(const char* text) {
    return text ? QString::fromUtf8(text) : QStringLiteral("<null>");
}

QString wideText(const wchar_t* text) {
    return text ? QString::fromWCharArray(text) : QStringLiteral("<null>");
}

// std::set iterates in ascending order, so the text does not depend on insertion order: {3,1,2}
// logs as "{1,2,3}", and an empty set logs as "{}".
QString setText(const std::set<uint32_t>& values) {
    QStringList items;
    for (uint32_t v : values)
        items << QString::number(v);
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Used by both connectSignal methods below. It returns false before reaching Qt when the signal,
// receiver or method is null. Otherwise the returned QMetaObject::Connection converts to true only
// when Qt matched both signatures.
bool connectQtSignal(QObject* sender, const char* signal, QObject* receiver, const char* method,
                     Qt::ConnectionType type) {
    if (!signal || !receiver || !method)
        return false;
    return bool(QObject::connect(sender, signal, receiver, method, type));
}

}  // namespace

// ---- Connections ----

void ServiceConnection::send(uint32_t connection, const std::string& bytes) {
    // The raw bytes are also kept in sentBytes so a test can compare exact payloads, including
    // bytes that are not valid UTF-8 and would be altered in the text form.
    calls.record(QStringLiteral("send(%1,%2)").arg(connection).arg(bytesText(bytes)));
    sentBytes.record(bytes);
    // The echo is delivered as if it arrived on the most recently opened connection
    // (m_lastOpened), not on the `connection` argument.
    if (echo)
        m_data(m_lastOpened, bytes);
}

uint32_t ServiceConnection::open(uint32_t flag) {
    calls.record(QStringLiteral("open(%1)").arg(flag));
    // Ids come from a post-incremented counter. If nextConnection starts at 1, two opens return 1
    // and then 2, and the echo target becomes 2.
    m_lastOpened = nextConnection++;
    return m_lastOpened;
}

void ServiceConnection::close(uint32_t connId) {
    // Only logged. m_lastOpened is not cleared, so an echo after close still goes to the closed
    // id.
    calls.record(QStringLiteral("close(%1)").arg(connId));
}

bool ServiceConnection::isReady() {
    calls.record(QStringLiteral("isReady"));
    // Every poll is logged, so the log also shows how often the page asked.
    return ready;
}

void ServiceConnection::setId(uint32_t id) {
    calls.record(QStringLiteral("setId(%1)").arg(id));
    // Kept for id(), so setId(7) followed by id() returns 7.
    serviceId = id;
}

uint32_t ServiceConnection::id() {
    calls.record(QStringLiteral("id"));
    return serviceId;
}

bool ServiceConnection::joinGroup(uint32_t high, uint64_t low) {
    calls.record(QStringLiteral("joinGroup(%1,%2)").arg(high).arg(low));
    // Join and leave both answer with groupAnswer, so they always succeed or fail together.
    return groupAnswer;
}

bool ServiceConnection::leaveGroup(uint32_t high, uint64_t low) {
    calls.record(QStringLiteral("leaveGroup(%1,%2)").arg(high).arg(low));
    return groupAnswer;
}

void ServiceConnection::setDefaultSendOption(uint32_t option) {
    calls.record(QStringLiteral("setDefaultSendOption(%1)").arg(option));
}

void ServiceConnection::sendWithOption(uint32_t connection, const std::string& bytes,
                                       uint32_t option) {
    calls.record(QStringLiteral("sendWithOption(%1,%2,%3)")
                     .arg(connection)
                     .arg(bytesText(bytes))
                     .arg(option));
    // Echoes like send. The option is logged but does not change what is echoed.
    if (echo)
        m_data(m_lastOpened, bytes);
}

void ServiceConnection::send2(uint32_t sid, uint32_t subSid, const std::string& bytes) {
    // Unlike send, this neither stores the bytes in sentBytes nor echoes them.
    calls.record(QStringLiteral("send2(%1,%2,%3)").arg(sid).arg(subSid).arg(bytesText(bytes)));
}

void ServiceConnection::subscribe(uint32_t high, uint64_t low, const std::set<uint32_t>& types) {
    calls.record(QStringLiteral("subscribe(%1,%2,%3)").arg(high).arg(low).arg(setText(types)));
}

void ServiceConnection::unsubscribe(uint32_t high, uint64_t low, const std::set<uint32_t>& types) {
    calls.record(QStringLiteral("unsubscribe(%1,%2,%3)").arg(high).arg(low).arg(setText(types)));
}

// ---- Tickets ----

void ZabTicket::requestTicket(uintptr_t requester) {
    // uintptr_t is widened to quint64 so that arg() takes its 64-bit integer overload.
    calls.record(QStringLiteral("request(%1)").arg(quint64(requester)));
    // When answersInside is set, the answer goes through m_arrived with the same requester before
    // requestTicket returns. Otherwise nothing arrives until a test emits it.
    if (answersInside)
        m_arrived(requester, answerInside);
}

void ZabTicket::requestTicketWithContext(uintptr_t requester, const char* context) {
    // The context is only logged; the answer is the same one requestTicket gives.
    calls.record(QStringLiteral("request(%1,%2)").arg(quint64(requester)).arg(narrowText(context)));
    if (answersInside)
        m_arrived(requester, answerInside);
}

bool Ticket::connectSignal(const char* signal, QObject* receiver, const char* method,
                           Qt::ConnectionType type) {
    return connectQtSignal(this, signal, receiver, method, type);
}

void TicketSimulator::handleTicket(const QString& alias, const QString& data) {
    // The two-argument arg() substitutes both at once, so an alias that contains "%2" is not
    // replaced again by the data.
    calls.record(QStringLiteral("handle(%1,%2)").arg(alias, data));
}

void TicketSimulator::addRoutedTicket(const QString& alias) {
    calls.record(QStringLiteral("addRouted(%1)").arg(alias));
}

void CustomDataProvider::registerProvider(const char* service) {
    // Only logged. isProviderReady answers from the `ready` field whatever service name it is
    // given and whether or not it was registered.
    calls.record(QStringLiteral("register(%1)").arg(narrowText(service)));
}

bool CustomDataProvider::isProviderReady(const char* service) {
    calls.record(QStringLiteral("isReady(%1)").arg(narrowText(service)));
    return ready;
}

// ---- Reports ----

void MetricsReport::metricsReport(uint32_t scode, const char* uri, uint32_t timeConsumption,
                                  const char* code) {
    // A null uri or code is logged as "<null>" rather than being dereferenced.
    calls.record(QStringLiteral("metrics(%1,%2,%3,%4)")
                     .arg(scode)
                     .arg(narrowText(uri))
                     .arg(timeConsumption)
                     .arg(narrowText(code)));
}

void DataReport::clickReport(const char* bigT) {
    calls.record(QStringLiteral("click(%1)").arg(narrowText(bigT)));
}

void DataReport::httpRealTimeReport(uint32_t businessId, const char* buffer, uint32_t length,
                                    const wchar_t* actType, uint32_t bufferCode) {
    // Both real-time reports share recordRealTime and differ only in the name at the start of the
    // log line.
    recordRealTime("realTime", businessId, buffer, length, actType, bufferCode);
}

void DataReport::httpRealTimeReportEx(uint32_t modeId, const char* buffer, uint32_t length,
                                      const wchar_t* actType, uint32_t bufferCode) {
    recordRealTime("realTimeEx", modeId, buffer, length, actType, bufferCode);
}

void DataReport::report(const char* type, const char* data, uint32_t length, bool persist) {
    recordTypedData("report", type, data, length, persist);
}

void DataReport::reportEncrypt(const char* type, const char* data, uint32_t length, bool persist) {
    recordTypedData("reportEncrypt", type, data, length, persist);
}

void DataReport::recordRealTime(const char* name, uint32_t id, const char* buffer, uint32_t length,
                                const wchar_t* actType, uint32_t bufferCode) {
    // The buffer is logged both as text of exactly `length` bytes and as the length itself.
    calls.record(QStringLiteral("%1(%2,%3,%4,%5,%6)")
                     .arg(QLatin1String(name))
                     .arg(id)
                     .arg(bytesText(buffer, length))
                     .arg(length)
                     .arg(wideText(actType))
                     .arg(bufferCode));
}

void DataReport::recordTypedData(const char* name, const char* type, const char* data,
                                 uint32_t length, bool persist) {
    // The three strings go through one multi-argument arg(), so a "%" inside a type or the data
    // cannot be taken for a later placeholder.
    calls.record(QStringLiteral("%1(%2,%3,%4,%5)")
                     .arg(QLatin1String(name), narrowText(type), bytesText(data, length))
                     .arg(length)
                     .arg(boolText(persist)));
}

// ---- Configuration and links ----

bool SharedConfig::connectSignal(const char* signal, QObject* receiver, const char* method,
                                 Qt::ConnectionType type) {
    return connectQtSignal(this, signal, receiver, method, type);
}

void SharedConfig::makeReady(const QMap<QString, SharedContent>& config) {
    // This method writes nothing to a call log. Contents and ready are set before the emit, so a
    // slot reacting to configReadyNotify already sees both.
    contents = config;
    ready = true;
    emit configReadyNotify(config);
}

void LinkHandler::openLink(const QString& url, bool flag) {
    calls.record(QStringLiteral("open(%1,%2)").arg(url, boolText(flag)));
}

void TarrowConnection::send(quint32 uri, const QByteArray& msg) {
    // The message is decoded as UTF-8 for the log only.
    calls.record(QStringLiteral("send(%1,%2)").arg(uri).arg(QString::fromUtf8(msg)));
}

void TarrowConnection::watchUri(quint32 uri) {
    calls.record(QStringLiteral("watchUri(%1)").arg(uri));
}

void TarrowConnection::revokeUri(quint32 uri) {
    calls.record(QStringLiteral("revokeUri(%1)").arg(uri));
}

void TarrowConnection::revokeAllUri() {
    calls.record(QStringLiteral("revokeAllUri"));
}

PageServices installPageServices() {
    // Each call makes a fresh set of objects. Registering them replaces any earlier objects under
    // the same service names and ids.
    PageServices p;
    p.commonConnection = make<ServiceConnection>();
    p.innerConnection = make<ServiceConnection>();
    p.zabTicket = make<ZabTicket>();
    p.ticket = make<Ticket>();
    p.simulator = make<TicketSimulator>();
    p.dataProvider = make<CustomDataProvider>();
    p.metrics = make<MetricsReport>();
    p.dataReport = make<DataReport>();
    p.sharedConfig = make<SharedConfig>();
    p.linkHandler = make<LinkHandler>();
    p.sdkVersion = make<SdkVersion>();

    // Several interfaces share one service name: both ticket interfaces share ticketService, and
    // four share `common`. Each is stored under its own interface id text on that service, so they
    // coexist.
    const std::string common = "com.lumo.commonservice";
    const std::string ticketService = "com.lumo.commoncomponentlevelservice";
    setServiceInterface<ILumoServiceConnectionEx>("com.lumo.commonserviceconnection",
                                                  p.commonConnection);
    // Two separate ServiceConnection objects are used, so calls through the two connection
    // services are logged apart.
    setServiceInterface<ILumoServiceConnectionEx>("com.lumo.serviceconnection", p.innerConnection);
    setServiceInterface<ILumoZABTicket>(ticketService, p.zabTicket);
    setServiceInterface<ILumoTicket>(ticketService, p.ticket);
    setServiceInterface<ILumoTicketSimulator>(common, p.simulator);
    setServiceInterface<ILumoCustomDataProviderNotify>("com.lumo.pluginservice", p.dataProvider);
    setServiceInterface<ILumoMetricsReport>(common, p.metrics);
    setServiceInterface<ILumoDataReport>("com.lumo.mainframeservice", p.dataReport);
    setServiceInterface<ILumoSharedConfig>(common, p.sharedConfig);
    setServiceInterface<ILumoLinkHandler>(common, p.linkHandler);
    // The SDK version is placed on the root rather than on a service. A caller finds it through
    // the root's QueryInterface by the interface's id text.
    setRootInterface(kz_interface_id<IKZSdkVersion>::text(), p.sdkVersion.get());
    return p;
}

}  // namespace client::testing
