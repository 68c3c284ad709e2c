// The client's pooled memory: blocks for small objects that are made and dropped often.
#pragma once

#include <cstddef>

// A block of at least `size` bytes, aligned for any object; null when the pool is out.
void* mp_alloc(size_t size);
// Gives a block of mp_alloc back; null is ignored.
void mp_free(void* block);
