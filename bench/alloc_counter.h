// Counts heap allocations made by the benchmark program, so that benchmarks can show
// that a path does not allocate.
#pragma once

#include <cstdint>

namespace bench {
uint64_t allocations();
}
