// The client's packet code: a growable byte buffer, a little-endian writer and reader
// with 16-bit length-prefixed strings, and the exceptions they throw. Buffers, writers
// and readers belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace brix {

class PacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PackError : public PacketError {
public:
    using PacketError::PacketError;
};

class UnpackError : public PacketError {
public:
    using PacketError::PacketError;
};

// Storage grows in blocks of 16384 bytes, up to 65536 blocks (1 GiB). A process-wide
// counter keeps the blocks held by all buffers and its high-water mark.
class PackBuffer {
public:
    static constexpr size_t kBlockSize = 16384;
    static constexpr uint32_t kMaxBlocks = 65536;

    PackBuffer() = default;
    virtual ~PackBuffer();
    PackBuffer(const PackBuffer&) = delete;
    PackBuffer& operator=(const PackBuffer&) = delete;

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    size_t size() const { return m_length; }
    uint32_t capacityBlocks() const { return m_capacity; }

    bool tryAppend(const void* src, size_t n);
    void append(const void* src, size_t n);
    // Overwrites inside the data; where the bytes reach the end, the data is cut at pos
    // and the bytes appended; from or beyond the end they are appended.
    bool tryReplace(size_t pos, const void* src, size_t n);
    void replace(size_t pos, const void* src, size_t n);
    // Growing fills the new bytes with fill; shrinking only lowers the length.
    bool tryResize(size_t n, char fill);
    void resize(size_t n);
    // Frees the storage.
    void release();

    static uint32_t blocksInUse();
    static uint32_t blocksPeak();

private:
    bool grow(size_t n);

    char* m_data = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
};

// Writes one packet at the end of a buffer, starting at the buffer's length when made.
class Pack {
public:
    explicit Pack(PackBuffer& buffer) : m_buffer(&buffer), m_offset(buffer.size()) {}
    virtual ~Pack() = default;

    const char* data() const { return m_buffer->data() + m_offset; }
    size_t size() const { return m_buffer->size() - m_offset; }
    size_t offset() const { return m_offset; }

    Pack& push(const void* src, size_t n);
    Pack& push_uint8(uint8_t v);
    Pack& push_uint16(uint16_t v);
    Pack& push_uint32(uint32_t v);
    Pack& push_uint64(uint64_t v);
    // A 16-bit length and the bytes; longer than 65535 bytes throws and writes nothing.
    Pack& push_varstr(const void* data, size_t len);
    Pack& push_varstr(const std::string& s) { return push_varstr(s.data(), s.size()); }

    // Positions are counted from the start of this packet.
    void replace(size_t pos, const void* src, size_t n);
    void replace_uint16(size_t pos, uint16_t v);
    void replace_uint32(size_t pos, uint32_t v);

    Pack& operator<<(uint8_t v) { return push_uint8(v); }
    Pack& operator<<(uint16_t v) { return push_uint16(v); }
    Pack& operator<<(uint32_t v) { return push_uint32(v); }
    Pack& operator<<(uint64_t v) { return push_uint64(v); }
    Pack& operator<<(const std::string& s) { return push_varstr(s); }

private:
    PackBuffer* m_buffer;
    size_t m_offset;
};

// Reads values off a byte range that it does not own. A read that finds too few bytes
// throws and leaves the cursor where it was (a string's length, once read, stays read).
class Unpack {
public:
    Unpack(const void* data, size_t size)
        : m_cursor(static_cast<const char*>(data)), m_left(data ? size : 0) {}
    virtual ~Unpack() = default;

    const char* data() const { return m_cursor; }
    size_t size() const { return m_left; }
    bool empty() const { return m_left == 0; }

    uint8_t pop_uint8();
    uint16_t pop_uint16();
    uint32_t pop_uint32();
    uint64_t pop_uint64();
    const char* pop_fetch_ptr(size_t n);
    // A 16-bit length and that many bytes: the bytes and their count.
    std::pair<const char*, size_t> pop_varstr();

    Unpack& operator>>(uint8_t& v) {
        v = pop_uint8();
        return *this;
    }
    Unpack& operator>>(uint16_t& v) {
        v = pop_uint16();
        return *this;
    }
    Unpack& operator>>(uint32_t& v) {
        v = pop_uint32();
        return *this;
    }
    Unpack& operator>>(uint64_t& v) {
        v = pop_uint64();
        return *this;
    }
    Unpack& operator>>(std::string& s);
    template <typename A, typename B>
    Unpack& operator>>(std::pair<A, B>& p) {
        return *this >> p.first >> p.second;
    }

private:
    const char* m_cursor;
    size_t m_left;
};

namespace detail {
// The element to read for a container's value type (a map's key is read unqualified).
template <typename T>
struct ReadableElement {
    using type = T;
};
template <typename K, typename V>
struct ReadableElement<std::pair<const K, V>> {
    using type = std::pair<K, V>;
};
}  // namespace detail

// A 32-bit count, then that many elements, each read by its own reader and inserted
// in order. The count is never trusted for reserving: short data throws at once.
template <typename Container>
void unmarshalContainer(Unpack& unpack, Container& container) {
    uint32_t count = unpack.pop_uint32();
    auto out = std::inserter(container, container.end());
    for (uint32_t i = 0; i < count; ++i) {
        typename detail::ReadableElement<typename Container::value_type>::type element;
        unpack >> element;
        *out++ = std::move(element);
    }
}

}  // namespace brix
