// The client's test switches ("com.lumo.commonservice").
#pragma once

#include <QString>

#include "kzbase/unk.h"

class ILumoTestConfig : public IUnk {
public:
    // slot 4: the switch's value as text ("1" when on); empty when unset.
    virtual QString value(const char* key) = 0;

protected:
    ~ILumoTestConfig() = default;
};
KZ_INTERFACE_ID(ILumoTestConfig)
