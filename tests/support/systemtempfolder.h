// Points the system's temporary folder (TMPDIR, Qt's temporary location and the pages'
// "systemp") at a folder for the object's life, so that a test's own files beside it lie
// outside every folder where pages may write.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

class SystemTempFolder {
public:
    explicit SystemTempFolder(const QString& folder)
        : m_before(qgetenv("TMPDIR")), m_wasSet(qEnvironmentVariableIsSet("TMPDIR")) {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~SystemTempFolder() {
        if (m_wasSet)
            qputenv("TMPDIR", m_before);
        else
            qunsetenv("TMPDIR");
    }
    SystemTempFolder(const SystemTempFolder&) = delete;
    SystemTempFolder& operator=(const SystemTempFolder&) = delete;

private:
    QByteArray m_before;
    bool m_wasSet;
};
