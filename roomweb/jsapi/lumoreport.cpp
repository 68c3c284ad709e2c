/*
 * Forwards page reports to the client's metrics and data-report services. Each Q_INVOKABLE method
 * looks its service up through the kept com root at call time, and the report is dropped without
 * notice when the service is missing. Type names, URIs, codes and click names are converted to
 * client text. Report payloads go as UTF-8 bytes with an explicit length. The action type of the
 * real-time reports goes as a wide string.
 */
#include "roomweb/jsapi/lumoreport.h"

#include <QByteArray>
#include <string>

#include "client/report.h"
#include "roomweb/clienttext.h"
#include "roomweb/friend/common/base/comservice.h"

namespace {

// Texts that the client reads in its code page, and page data as UTF-8 bytes with
// their length.
std::string narrow(const QString& text) {
    return lumo::toClientText(text);
}

}  // namespace

LumoReport::LumoReport(QObject* parent, IKZComRoot* comRoot) : QObject(parent), m_comRoot(comRoot) {
    setObjectName(QStringLiteral("Report"));
    // With a null parent the object is left unparented and no "Report" property is set anywhere.
    if (parent)
        parent->setProperty("Report", QVariant::fromValue<QObject*>(this));
}

LumoReport::~LumoReport() = default;

void LumoReport::metricsReport(quint32 scode, QString uri, quint32 timeConsumption, QString code) {
    auto metrics =
        getServiceInterface<ILumoMetricsReport>(m_comRoot, lumo::service::kCommonService);
    // The strings returned by narrow live until the end of this statement, so their c_str pointers
    // stay valid for the call.
    if (metrics)
        metrics->metricsReport(scode, narrow(uri).c_str(), timeConsumption, narrow(code).c_str());
}

void LumoReport::clickReport(QString bigT) {
    auto data = getServiceInterface<ILumoDataReport>(m_comRoot, lumo::service::kMainFrameService);
    if (data)
        data->clickReport(narrow(bigT).c_str());
}

void LumoReport::report(QString pcstrType, QString pcstrOrigData, bool bPersist) {
    auto data = getServiceInterface<ILumoDataReport>(m_comRoot, lumo::service::kMainFrameService);
    if (!data)
        return;
    // Passing the length explicitly keeps any embedded NUL characters in the payload; the byte
    // count is cast to 32 bits.
    const QByteArray bytes = pcstrOrigData.toUtf8();
    data->report(narrow(pcstrType).c_str(), bytes.constData(), uint32_t(bytes.size()), bPersist);
}

void LumoReport::httpRealTimeReport(quint32 eBusinessID, QString pReportBuf, QString pActType,
                                    quint32 dwBufferCode) {
    auto data = getServiceInterface<ILumoDataReport>(m_comRoot, lumo::service::kMainFrameService);
    if (!data)
        return;
    const QByteArray bytes = pReportBuf.toUtf8();
    // The wide action-type buffer lives only until the end of this statement.
    data->httpRealTimeReport(eBusinessID, bytes.constData(), uint32_t(bytes.size()),
                             pActType.toStdWString().c_str(), dwBufferCode);
}

void LumoReport::httpRealTimeReportEx(quint32 uModeID, QString pReportBuf, QString pActType,
                                      quint32 dwBufferCode) {
    auto data = getServiceInterface<ILumoDataReport>(m_comRoot, lumo::service::kMainFrameService);
    if (!data)
        return;
    const QByteArray bytes = pReportBuf.toUtf8();
    data->httpRealTimeReportEx(uModeID, bytes.constData(), uint32_t(bytes.size()),
                               pActType.toStdWString().c_str(), dwBufferCode);
}

void LumoReport::reportEncrypt(QString pcstrType, QString pcstrOrigData, bool bPersist) {
    auto data = getServiceInterface<ILumoDataReport>(m_comRoot, lumo::service::kMainFrameService);
    if (!data)
        return;
    const QByteArray bytes = pcstrOrigData.toUtf8();
    data->reportEncrypt(narrow(pcstrType).c_str(), bytes.constData(), uint32_t(bytes.size()),
                        bPersist);
}
