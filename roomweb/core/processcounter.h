// The process-wide counter that stands where the client is handed a 32-bit id or cookie
// for one of our objects: an address does not fit in 32 bits here, and a freed object's
// address may be taken by a newer one.
#pragma once

#include <cstdint>

namespace lumo {

// The counter's next number: 1, 2, 3, ..., never 0 (0 is skipped when the counter
// wraps). Any thread.
uint32_t nextCounterValue();

}  // namespace lumo
