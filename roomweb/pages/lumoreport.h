// The page service "Report": usage and metrics reports of pages, forwarded to the
// client's report services, which it looks up afresh for every report. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include "client/report.h"
#include "kzbase/commgr.h"

class LumoReport : public QObject {
    Q_OBJECT
public:
    // Keeps a reference on the root; sets the parent's property "Report" to this object.
    LumoReport(QObject* parent, IKZComRoot* comRoot);
    ~LumoReport() override;

    Q_INVOKABLE void metricsReport(quint32 scode, QString uri, quint32 timeConsumption,
                                   QString code);
    Q_INVOKABLE void clickReport(QString bigT);
    Q_INVOKABLE void report(QString pcstrType, QString pcstrOrigData, bool bPersist);
    Q_INVOKABLE void httpRealTimeReport(quint32 eBusinessID, QString pReportBuf, QString pActType,
                                        quint32 dwBufferCode);
    Q_INVOKABLE void httpRealTimeReportEx(quint32 uModeID, QString pReportBuf, QString pActType,
                                          quint32 dwBufferCode);
    Q_INVOKABLE void reportEncrypt(QString pcstrType, QString pcstrOrigData, bool bPersist);

private:
    using TypedDataReport = void (ILumoDataReport::*)(const char*, const char*, uint32_t, bool);
    using RealTimeReport = void (ILumoDataReport::*)(uint32_t, const char*, uint32_t,
                                                     const wchar_t*, uint32_t);
    // A report of the data report service: its type, and the page's data as UTF-8 bytes.
    void _typedData(TypedDataReport report, const QString& type, const QString& data, bool persist);
    // A real-time report: the page's buffer as UTF-8 bytes, its kind as wide text.
    void _realTime(RealTimeReport report, quint32 id, const QString& buffer, const QString& actType,
                   quint32 bufferCode);

    comptr<IKZComRoot> m_comRoot;
};
