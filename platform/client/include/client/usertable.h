// The client's data table of a channel's users, read as rows.
#pragma once

#include <cstdint>

#include "client/propbag.h"
#include "kzbase/unk.h"

// The rows of a table as read at one moment: each row a user's property bag.
class ILumoUserRows : public IUnk {
public:
    virtual uint32_t count() = 0;  // slot 4
    // slot 5: the row at `index`, null past the end.
    virtual comptr<IPropBagWrapper> row(uint32_t index) = 0;

protected:
    ~ILumoUserRows() = default;
};
KZ_INTERFACE_ID(ILumoUserRows)

class ILumoUserTable : public IUnk {
public:
    virtual comptr<ILumoUserRows> rows() = 0;  // slot 4: every row of the table

protected:
    ~ILumoUserTable() = default;
};
KZ_INTERFACE_ID(ILumoUserTable)
