// Pooled memory over the C heap, with the count of blocks not yet given back and a
// switch that makes allocations fail, for tests.
#include "kzbase/mempool.h"

#include <atomic>
#include <cstdlib>

#include "kzbase/testing.h"
#include "state.h"

namespace {
std::atomic<long> g_liveBlocks{0};
std::atomic<int> g_failuresDue{0};
}  // namespace

// Partly emulated: no pooling, every block comes from the C heap.
void* mp_alloc(size_t size) {
    int due = g_failuresDue.load(std::memory_order_relaxed);
    while (due > 0) {
        if (g_failuresDue.compare_exchange_weak(due, due - 1, std::memory_order_relaxed))
            return nullptr;
    }
    void* block = std::malloc(size ? size : 1);
    if (block)
        g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void mp_free(void* block) {
    if (!block)
        return;
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

namespace kzbase::testing {

long poolLiveBlocks() {
    return g_liveBlocks.load();
}

void failPoolAllocations(int count) {
    g_failuresDue.store(count > 0 ? count : 0);
}

}  // namespace kzbase::testing

namespace kzbase::detail {

void resetPool() {
    g_failuresDue.store(0);
}

}  // namespace kzbase::detail
