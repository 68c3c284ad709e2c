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
    virtual bool isReady() = 0;                                      // slot 4
    virtual bool getValue(const char* key, std::string& value) = 0;  // slot 5: false when unset

protected:
    ~ILumoConfigCenter() override = default;
};
KZ_INTERFACE_ID(ILumoConfigCenter)
