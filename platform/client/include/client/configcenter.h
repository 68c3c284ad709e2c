// The client's configuration centre: a key/value map that becomes ready some time after
// start-up. The centre is a QObject whose class declares the signal
//     configReadyNotify(std::map<std::string,std::string>)
// emitted once with the whole map when it becomes ready.
#pragma once

#include <QObject>
#include <string>

#include "kzbase/unk.h"

class ILumoConfigCenter : public QObject, public IUnk {
public:
    // slot 4: QObject::connect of the centre's `signal` to `receiver`'s `method` (both as
    // SIGNAL() and SLOT() give them); false when either is unknown.
    virtual bool connectSignal(const char* signal, QObject* receiver, const char* method,
                               Qt::ConnectionType type) = 0;
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    virtual bool isReady() = 0;                                      // slot 8
    virtual bool getValue(const char* key, std::string& value) = 0;  // slot 9: false when unset
    // slot 10: the script data the client downloaded for pages (UTF-8).
    virtual std::string getSourceJsData() = 0;

protected:
    ~ILumoConfigCenter() override = default;
};
KZ_INTERFACE_ID(ILumoConfigCenter)
