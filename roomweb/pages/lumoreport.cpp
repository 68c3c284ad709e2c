/*
 * Forwards page reports to the client's report services. Each call looks up its service interface
 * afresh and does nothing when the service is absent. Text fields go out in the client's code
 * page; page data goes out as UTF-8 bytes with an explicit length. Two private helpers share this
 * work, each taking the member function it forwards to.
 */
#include "roomweb/pages/lumoreport.h"

#include <QByteArray>
#include <string>

#include "client/report.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/host/comservice.h"

namespace {

// Texts that the client reads in its code page, and page data as UTF-8 bytes with
// their length.
std::string narrow(const QString& text) {
    return lumo::toClientText(text);
}

}  // namespace

LumoReport::LumoReport(QObject* parent, IKZComRoot* comRoot) : QObject(parent), m_comRoot(comRoot) {
    setObjectName(QStringLiteral("Report"));
    // Pages reach this object through the parent's "Report" property, so it is set only when a
    // parent is given.
    if (parent)
        parent->setProperty("Report", QVariant::fromValue<QObject*>(this));
}

LumoReport::~LumoReport() = default;

void LumoReport::metricsReport(quint32 scode, QString uri, quint32 timeConsumption, QString code) {
    // Metrics go to the common service; the other reports go to the main frame service.
    auto metrics =
        getServiceInterface<ILumoMetricsReport>(m_comRoot, lumo::service::kCommonService);
    if (metrics)
        metrics->metricsReport(scode, narrow(uri).c_str(), timeConsumption, narrow(code).c_str());
}

void LumoReport::clickReport(QString bigT) {
    auto data = getServiceInterface<ILumoDataReport>(m_comRoot, lumo::service::kMainFrameService);
    if (data)
        data->clickReport(narrow(bigT).c_str());
}

void LumoReport::report(QString pcstrType, QString pcstrOrigData, bool bPersist) {
    _typedData(&ILumoDataReport::report, pcstrType, pcstrOrigData, bPersist);
}

void LumoReport::httpRealTimeReport(quint32 eBusinessID, QString pReportBuf, QString pActType,
                                    quint32 dwBufferCode) {
    _realTime(&ILumoDataReport::httpRealTimeReport, eBusinessID, pReportBuf, pActType,
              dwBufferCode);
}

void LumoReport::httpRealTimeReportEx(quint32 uModeID, QString pReportBuf, QString pActType,
                                      quint32 dwBufferCode) {
    _realTime(&ILumoDataReport::httpRealTimeReportEx, uModeID, pReportBuf, pActType, dwBufferCode);
}

void LumoReport::reportEncrypt(QString pcstrType, QString pcstrOrigData, bool bPersist) {
    _typedData(&ILumoDataReport::reportEncrypt, pcstrType, pcstrOrigData, bPersist);
}

void LumoReport::_typedData(TypedDataReport report, const QString& type, const QString& data,
                            bool persist) {
    auto service =
        getServiceInterface<ILumoDataReport>(m_comRoot, lumo::service::kMainFrameService);
    if (!service)
        return;
    // The byte array outlives the call, so constData stays valid. The narrowed type is a temporary
    // that lives until the end of the full statement.
    const QByteArray bytes = data.toUtf8();
    (service.get()->*report)(narrow(type).c_str(), bytes.constData(), uint32_t(bytes.size()),
                             persist);
}

void LumoReport::_realTime(RealTimeReport report, quint32 id, const QString& buffer,
                           const QString& actType, quint32 bufferCode) {
    auto service =
        getServiceInterface<ILumoDataReport>(m_comRoot, lumo::service::kMainFrameService);
    if (!service)
        return;
    const QByteArray bytes = buffer.toUtf8();
    (service.get()->*report)(id, bytes.constData(), uint32_t(bytes.size()),
                             actType.toStdWString().c_str(), bufferCode);
}
