/*
 * Hands out 1, 2, 3 and onward from one relaxed atomic counter, retrying past 0 after wrapping.
 */
#include "roomweb/core/processcounter.h"

#include <atomic>

namespace lumo {

uint32_t nextCounterValue() {
    static std::atomic<uint32_t> counter{0};
    uint32_t value;
    do {
        value = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    } while (value == 0);
    return value;
}

}  // namespace lumo
