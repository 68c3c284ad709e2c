// Answers a page service's question for the application-data folder, as the root's
// "WindowsApi" does (appDataPathFromWindowsApi asks the sibling of that name). A test
// program that uses it lists this header among its sources, so that it is moc'ed.
#pragma once

#include <QObject>
#include <QString>

class FakeWindowsApi : public QObject {
    Q_OBJECT
public:
    FakeWindowsApi(QObject* parent, const QString& folder) : QObject(parent), m_folder(folder) {
        setObjectName(QStringLiteral("WindowsApi"));
    }
    Q_INVOKABLE QString appdataPath() { return m_folder; }

private:
    QString m_folder;
};
