// The page service "ConfigCenter": the key/value texts of the client's configuration
// centre, read afresh on every call, and their arrival as one notice. GUI thread only.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <map>
#include <string>

#include "kzbase/commgr.h"

class LumoConfigCenter : public QObject {
    Q_OBJECT
public:
    // Keeps a reference on the root; sets the parent's property "ConfigCenter" to this
    // object and asks the centre for its ready notice.
    LumoConfigCenter(QObject* parent, IKZComRoot* comRoot);
    ~LumoConfigCenter() override;

    Q_INVOKABLE bool isReady();
    // The value of the key; empty when the centre does not know it.
    Q_INVOKABLE QString getVaule(QString strKey);
    Q_INVOKABLE QString getSourceJsData();

signals:
    void configReadyNotify(QMap<QString, QString> configMap);

public slots:
    void on_configReadyNotify(const std::map<std::string, std::string>& config);

private:
    comptr<IKZComRoot> m_comRoot;
};
