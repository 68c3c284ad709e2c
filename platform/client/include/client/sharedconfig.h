// The share dialog's contents that the client downloads ("com.lumo.commonservice"), and
// the client's link handler.
#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

#include "kzbase/unk.h"

// One share entry.
struct SharedContent {
    QString img;
    QString title;
    QString text;
    QString bizName;
    QString jumpUrl;
    QString recognitionUrl;
    QList<int> shareWay;
    int type = 0;
};
Q_DECLARE_METATYPE(SharedContent)

// A QObject whose class declares the signal
//     configReadyNotify(QMap<QString,SharedContent>)
// emitted with every entry by share key when the contents have arrived.
class ILumoSharedConfig : public QObject, public IUnk {
public:
    // slot 4: QObject::connect of this object's `signal` to `receiver`'s `method`.
    virtual bool connectSignal(const char* signal, QObject* receiver, const char* method,
                               Qt::ConnectionType type) = 0;
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    virtual bool isReady() = 0;  // slot 9
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    virtual QMap<QString, SharedContent> getData() = 0;  // slot 12

protected:
    ~ILumoSharedConfig() override = default;
};
KZ_INTERFACE_ID(ILumoSharedConfig)

class ILumoLinkHandler : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    // slot 8: opens the link; `flag` is the caller's (a client link, a login needed).
    virtual void openLink(const QString& url, bool flag) = 0;

protected:
    ~ILumoLinkHandler() = default;
};
KZ_INTERFACE_ID(ILumoLinkHandler)
