// The page service "UrlCheck": pages hand it a URL, the client's URL-safety checker rates
// it, and every rating the checker reports comes back as urlCheckedArrived, whoever
// asked. Made by the root object with the root as parent; the checker is looked up at
// the first check that finds it and kept, with its signal connected once. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

class ILumoCheckUrlStatus;

class LumoUrlCheckStatus : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // Sets the parent's property "UrlCheck" to this object.
    explicit LumoUrlCheckStatus(QObject* parent);
    ~LumoUrlCheckStatus() override;

    Q_INVOKABLE void checkUrl(QString url);

signals:
    void urlCheckedArrived(QString url, int status);

private:
    void _on_urlChecked(const QString& url, int status);

    comptr<ILumoCheckUrlStatus> m_urlChecker;
};
