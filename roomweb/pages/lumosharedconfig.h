// The page service "SharedConfig": the share dialog's contents by share key, as the
// client downloaded them, and the client's link handler for share links. GUI thread only.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "client/sharedconfig.h"
#include "kzbase/commgr.h"

class LumoSharedConfig : public QObject {
    Q_OBJECT
public:
    // Keeps a reference on the root; sets the parent's property "SharedConfig" to this
    // object and asks the client for its ready notice.
    LumoSharedConfig(QObject* parent, IKZComRoot* comRoot);
    ~LumoSharedConfig() override;

    // An entry as pages see it: "img", "title", "text", "bizName", "jumpUrl",
    // "recognitionUrl", "shareWay" (a list, empty or not) and "type".
    static QVariantMap toVariantMap(const SharedContent& content);

    Q_INVOKABLE bool isReady();
    Q_INVOKABLE QMap<QString, QVariant> getData();
    // A link starting with "lumo://" (exactly so) is the client's own.
    Q_INVOKABLE void openLink(QString jumpUrl);

signals:
    void configReadyNotify(QMap<QString, QVariant> configMap);

public slots:
    void on_configReadyNotify(const QMap<QString, SharedContent>& configMap);

private:
    comptr<IKZComRoot> m_comRoot;
};
