// The client's data table of a channel's users.
#pragma once

#include "kzbase/unk.h"

class IPropBagList;

class ILumoUserTable : public IUnk {
public:
    // slot 4: every row of the table as it is now, each row a user's property bag.
    virtual comptr<IPropBagList> rows() = 0;

protected:
    ~ILumoUserTable() = default;
};
KZ_INTERFACE_ID(ILumoUserTable)
