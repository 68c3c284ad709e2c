/*
 * Implements the allocators and the exact-fit byte buffer. The default allocator is a pool
 * allocator made once under marshalAllocatorLock, and each buffer uses the allocator it was built
 * with for every alloc and free. Every capacity change goes through resize, which takes the new
 * block before giving up the old one, so a failed allocation leaves the buffer untouched.
 */
#include "roomweb/messaging/marshal/zpk-byte-buffer.h"

#include <algorithm>
#include <limits>
#include <new>

#include "kzbase/mempool.h"
#include "roomweb/messaging/marshal/zpk-lock.h"

MarshalAllocator::~MarshalAllocator() = default;

MarshalAllocator* MarshalAllocator::defaultAllocator() {
    // Made under the lock so that two first callers cannot both create one.
    static MarshalAllocator* shared = nullptr;
    MarshalLockGuard guard(&marshalAllocatorLock(), __FILE__, __LINE__);
    if (!shared)
        shared = new MarshalPoolAllocator;  // never deleted: buffers may outlive statics
    return shared;
}

void* MarshalPoolAllocator::alloc(uint32_t size, const char*, int) {
    return mp_alloc(size);
}

uint64_t MarshalPoolAllocator::free(void* block) {
    mp_free(block);
    return 0;
}

void* MarshalHeapAllocator::alloc(uint32_t size, const char*, int) {
    return ::operator new(size, std::nothrow);
}

uint64_t MarshalHeapAllocator::free(void* block) {
    ::operator delete(block);
    return 0;
}

MarshalByteBuffer::MarshalByteBuffer(uint32_t capacity, MarshalAllocator* allocator)
    : m_allocator(allocator ? allocator : MarshalAllocator::defaultAllocator()) {
    if (capacity != 0)
        resize(capacity);
}

MarshalByteBuffer::~MarshalByteBuffer() {
    if (m_data)
        m_allocator->free(m_data);
}

bool MarshalByteBuffer::grow(uint32_t extra) {
    if (extra == 0)
        return true;
    // Written as a subtraction so the sum cannot wrap: capacity 10 with extra 0xFFFFFFF6 exceeds
    // the 0xFFFFFFF5 left and answers false.
    if (extra > std::numeric_limits<uint32_t>::max() - m_capacity)
        return false;
    return resize(m_capacity + extra);
}

bool MarshalByteBuffer::resize(uint32_t newCapacity) {
    if (newCapacity == m_capacity)
        return true;
    if (newCapacity == 0) {
        m_allocator->free(m_data);
        m_data = nullptr;
        m_capacity = 0;
        m_length = 0;
        return true;
    }
    auto* block = static_cast<uint8_t*>(m_allocator->alloc(newCapacity, __FILE__, __LINE__));
    if (!block)
        return false;
    // Shrinking below the length keeps only the first newCapacity bytes; growing keeps them all.
    const uint32_t kept = std::min(m_length, newCapacity);
    if (kept != 0)
        std::memcpy(block, m_data, kept);
    if (m_data)
        m_allocator->free(m_data);
    m_data = block;
    m_capacity = newCapacity;
    m_length = kept;
    return true;
}
