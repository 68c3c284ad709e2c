// The root object "Lumo" that pages see: one per channel entry, with the page services
// as its properties once init has made them.
#pragma once

#include <QObject>
#include <QString>

#include "kzbase/commgr.h"

class LumoRoot : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString quarnVersion READ quarnVersion CONSTANT)
public:
    explicit LumoRoot(QObject* parent = nullptr);

    // Makes the page services once; later calls change nothing.
    void init(comptr<IKZComRoot> comRoot);
    bool isInited() const { return m_inited; }
    QString quarnVersion() const;
    // Requests for the origin `urlResource` are answered from the folder
    // `localResource` (ending with "/"), and no longer after the unmap.
    Q_INVOKABLE void mapLocalResource(QString localResource, QString urlResource);
    Q_INVOKABLE void unmapLocalResource(QString localResource, QString urlResource);
    // The OSR host's service went down.
    void notifyHostExit();

signals:
    void sigLumoHostExit();

private:
    bool m_inited = false;
};
