// The program's own malloc family, interposed over the C library's for every library
// the program loads (the C++ library's operator new and Qt allocate through it too).
// Each function counts and hands the request to the C library's implementation.
#include "bench/alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {
std::atomic<uint64_t> g_allocations{0};

void count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace bench {
uint64_t allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
}  // namespace bench

extern "C" {

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) noexcept {
    count();
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size) noexcept {
    count();
    return __libc_calloc(n, size);
}

// Shrinking to zero frees; everything else is a request for memory.
void* realloc(void* p, size_t size) noexcept {
    if (size != 0 || !p)
        count();
    return __libc_realloc(p, size);
}

void free(void* p) noexcept {
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    count();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
