// The marshalling code's storage: allocators and a growable byte buffer over one of them.
// Failures are answered, never thrown. A buffer belongs to one thread at a time; only the
// creation of the shared default allocator is serialised.
#pragma once

#include <cstdint>
#include <cstring>

// Where buffers take their storage from. A block is given back to the allocator that
// gave it.
class MarshalAllocator {
public:
    virtual ~MarshalAllocator();
    // A block of `size` bytes, or null when none can be had. `sourceFile` and `line` name
    // the requesting statement, for diagnostics only.
    virtual void* alloc(uint32_t size, const char* sourceFile, int line) = 0;
    // Gives a block back (null is ignored); answers 0.
    virtual uint64_t free(void* block) = 0;

    // The shared pool allocator, made on first use and kept until the process ends.
    static MarshalAllocator* defaultAllocator();
};

// Over the client's pooled memory (mp_alloc and mp_free).
class MarshalPoolAllocator final : public MarshalAllocator {
public:
    void* alloc(uint32_t size, const char* sourceFile, int line) override;
    uint64_t free(void* block) override;
};

// Over the C++ heap, for callers that want it; allocation and release are one pair.
class MarshalHeapAllocator final : public MarshalAllocator {
public:
    void* alloc(uint32_t size, const char* sourceFile, int line) override;
    uint64_t free(void* block) override;
};

// Bytes in use (length) inside exactly `capacity` allocated bytes. Growth is exact-fit:
// every change of capacity takes a new block of the new size and copies the used bytes.
// When the allocator has no block to give, the buffer stays as it was and the operation
// answers false.
class MarshalByteBuffer {
public:
    // A null allocator means the default one; a non-zero capacity is allocated at once
    // (when that fails the buffer starts empty).
    explicit MarshalByteBuffer(uint32_t capacity = 0, MarshalAllocator* allocator = nullptr);
    virtual ~MarshalByteBuffer();
    MarshalByteBuffer(const MarshalByteBuffer&) = delete;
    MarshalByteBuffer& operator=(const MarshalByteBuffer&) = delete;

    const uint8_t* data() const { return m_data; }
    uint32_t length() const { return m_length; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t room() const { return m_capacity - m_length; }
    MarshalAllocator* allocator() const { return m_allocator; }

    // Copies n bytes to the end, growing by exactly what is missing.
    bool append(const void* bytes, uint32_t n) {
        if (n > room() && !grow(n - room()))
            return false;
        if (n != 0)
            std::memcpy(m_data + m_length, bytes, n);
        m_length += n;
        return true;
    }
    // Capacity grows by `extra`; nothing happens for 0.
    bool grow(uint32_t extra);
    // 0 frees the storage; the current capacity changes nothing; any other capacity is
    // allocated exactly, with the length cut to it.
    bool resize(uint32_t newCapacity);

private:
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
    uint8_t* m_data = nullptr;
    MarshalAllocator* m_allocator;
};
