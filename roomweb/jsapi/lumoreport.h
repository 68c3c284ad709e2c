// The page service "Report": usage and metrics reports of pages, forwarded to the
// client's report services, which it looks up afresh for every report. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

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
    comptr<IKZComRoot> m_comRoot;
};
