// Counts the heap requests made by the benchmark program, so that a benchmark can show
// that a path does not allocate. Every request that obtains memory counts: malloc, calloc,
// realloc and the aligned forms, and so also operator new and Qt's own allocations.
#pragma once

#include <cstdint>

namespace bench {
uint64_t allocations();
}
