// The client's property-name ids: a 16-bit id per field name of its property bags.
#pragma once

#include <cstdint>

typedef uint16_t NAME_ID;

// The id of `name`, handed out on first use; the same name always gets the same id.
NAME_ID insert_name_id(const wchar_t* name);
// The name of an id, or null for an id never handed out.
const wchar_t* query_name(NAME_ID id);
