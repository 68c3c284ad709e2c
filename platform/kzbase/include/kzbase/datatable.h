// The client's data tables: rows kept by a key (a uid, a sid), each row one of the
// client's property bags, read through filters that say which fields a row must have.
// A query answers a row set, which holds its rows for as long as it lives.
#pragma once

#include <cstdint>
#include <vector>

#include "kzbase/nameid.h"
#include "kzbase/unk.h"

class IPropBagWrapper;  // the client's property bag (client/propbag.h)

namespace Data {

// Rows whose every named field is present.
class CFilterAND {
public:
    CFilterAND& notNull(const NAME_ID& id) {
        m_notNull.push_back(id);
        return *this;
    }
    const std::vector<NAME_ID>& notNullIds() const { return m_notNull; }

private:
    std::vector<NAME_ID> m_notNull;
};

// The rows of a query or of a change notice, in the table's order.
class IRowSet : public IUnk {
public:
    virtual uint32_t count() = 0;  // slot 4
    // slot 5: the row at `index`, null past the end.
    virtual comptr<IPropBagWrapper> row(uint32_t index) = 0;

protected:
    ~IRowSet() = default;
};

class ITable : public IUnk {
public:
    // slot 4: the rows that pass the filter.
    virtual comptr<IRowSet> query(const CFilterAND& filter) = 0;
    // slot 5: the row of the key, null for a key the table does not hold.
    virtual comptr<IPropBagWrapper> find(uint64_t key) = 0;

protected:
    ~ITable() = default;
};

}  // namespace Data

KZ_INTERFACE_ID(Data::IRowSet)
KZ_INTERFACE_ID(Data::ITable)
