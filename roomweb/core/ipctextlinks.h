// The channel's WM_COPYDATA text links with other desktop programs, one per program name,
// as code below the channel reaches them. The channel's link object implements it; a
// module that is handed or finds that object sends through this interface and hears the
// object's signal
//     ipcCopydataMessage(const QString& msg)
// which carries every text that arrives on any of the links (UTF-8 on the wire, untrusted).
//
// GUI thread only. The object belongs to the channel: hold it through a QPointer.
#pragma once

#include <QObject>
#include <QString>

class IpcTextLinks {
public:
    // Sends `msg` as UTF-8 over the link of the program `clientApp`; a program without a
    // link gets nothing (the object logs it).
    virtual void sendIpcMessage(QString clientApp, QString msg) = 0;

protected:
    ~IpcTextLinks() = default;
};
Q_DECLARE_INTERFACE(IpcTextLinks, "roomweb.IpcTextLinks")

namespace lumo {

// The links object among the descendants of `owner` (the channel object); null when none.
inline QObject* findIpcTextLinks(QObject* owner) {
    if (!owner)
        return nullptr;
    for (QObject* child : owner->findChildren<QObject*>()) {
        if (qobject_cast<IpcTextLinks*>(child))
            return child;
    }
    return nullptr;
}

}  // namespace lumo
