// Test controls of the CEF-wrapper stand-in. Only tests and stand-in programs include this.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace lumocefcore::testing {

// Calls made on the core app, as texts such as "quit" or
// "setWinIdGeneratorModeAndParam(1,0,123)".
QStringList coreCalls();
void setDebugPort(int port);

// One report sent, with every field it carried as text.
struct SentReport {
    QString source;  // "perform" or "quarn"
    QString eventId;
    QString appKey;
    QString version;
    quint64 uid = 0;
    QMap<QString, QString> fields;
};
QList<SentReport> sentReports();
// Forgets the calls and reports and gives the perform report back its first state.
void reset();

}  // namespace lumocefcore::testing
