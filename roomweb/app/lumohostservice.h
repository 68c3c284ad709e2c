// The OSR host's page-facing host service ("LumoHostService"), published on the node
// "lumocefosr": the component version, the host's feature level and the one JavaScript
// resource folder whose pages the host serves from local files. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

class LumoHostService : public QObject {
    Q_OBJECT
public:
    explicit LumoHostService(QObject* parent = nullptr);

    Q_INVOKABLE QString getQuarnVersion();
    Q_INVOKABLE bool isFeatureSupport(int featureLevel);
    // Registers the packages "assetpkg.rcc" and "jspkg.rcc" of the folder and maps each
    // page folder under ":/web/" to its origins. One folder per process: the same
    // folder again succeeds at once, another one fails. A folder is kept only once its
    // packages registered, so a failed call never blocks the right folder later.
    Q_INVOKABLE bool registerJsResource(QString jsResourceDir);

    QString registeredDir() const { return m_jsResourceDir; }

private:
    QString m_jsResourceDir;
};
