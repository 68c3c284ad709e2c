// The test of the client's data tables: a row passes a filter when it has every field
// the filter names.
#pragma once

#include "client/propbag.h"
#include "kzbase/datatable.h"

namespace client::testing {

inline bool passesFilter(IPropBagWrapper* bag, const Data::CFilterAND& filter) {
    if (!bag)
        return false;
    for (NAME_ID id : filter.notNullIds())
        if (!bag->has(id))
            return false;
    return true;
}

}  // namespace client::testing
