// The client's packet code: a growable byte buffer, a little-endian writer and reader
// with 16-bit length-prefixed strings, and the exceptions they throw. Buffers, writers
// and readers belong to one thread at a time.
//
// Every field passes through here, so the common case is inline: a room check and a
// fixed-size store per value (one check per string) when packing, a length check and a
// fixed-size load when unpacking. Growth and the throws are out of line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace detail {
[[noreturn]] void throwPackError(const char* message);
[[noreturn]] void throwUnpackError(const char* message);

// Little-endian stores and loads written so that the compiler makes one move of each.
inline void storeLittleEndian(char* out, uint8_t v) {
    out[0] = static_cast<char>(v);
}
inline void storeLittleEndian(char* out, uint16_t v) {
    out[0] = static_cast<char>(v);
    out[1] = static_cast<char>(v >> 8);
}
inline void storeLittleEndian(char* out, uint32_t v) {
    out[0] = static_cast<char>(v);
    out[1] = static_cast<char>(v >> 8);
    out[2] = static_cast<char>(v >> 16);
    out[3] = static_cast<char>(v >> 24);
}
inline void storeLittleEndian(char* out, uint64_t v) {
    storeLittleEndian(out, static_cast<uint32_t>(v));
    storeLittleEndian(out + 4, static_cast<uint32_t>(v >> 32));
}

inline uint8_t byteAt(const char* in, size_t i) {
    return static_cast<uint8_t>(in[i]);
}
template <typename T>
T loadLittleEndian(const char* in);
template <>
inline uint8_t loadLittleEndian<uint8_t>(const char* in) {
    return byteAt(in, 0);
}
template <>
inline uint16_t loadLittleEndian<uint16_t>(const char* in) {
    return static_cast<uint16_t>(byteAt(in, 0) | byteAt(in, 1) << 8);
}
template <>
inline uint32_t loadLittleEndian<uint32_t>(const char* in) {
    return uint32_t(byteAt(in, 0)) | uint32_t(byteAt(in, 1)) << 8 | uint32_t(byteAt(in, 2)) << 16 |
           uint32_t(byteAt(in, 3)) << 24;
}
template <>
inline uint64_t loadLittleEndian<uint64_t>(const char* in) {
    return uint64_t(loadLittleEndian<uint32_t>(in)) | uint64_t(loadLittleEndian<uint32_t>(in + 4))
                                                          << 32;
}
}  // namespace detail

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

    bool tryAppend(const void* src, size_t n) {
        if (n == 0)
            return true;
        if (!src || (n > room() && !grow(n)))
            return false;
        std::memcpy(m_data + m_length, src, n);
        m_length += static_cast<uint32_t>(n);
        return true;
    }
    void append(const void* src, size_t n) {
        if (!tryAppend(src, n))
            detail::throwPackError("append buffer overflow");
    }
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
    friend class Pack;

    size_t room() const { return size_t(m_capacity) * kBlockSize - m_length; }
    // Makes room for n more bytes; false when the buffer cannot grow.
    bool grow(size_t n);
    // Where n more bytes go, after making room for them; throws when the buffer cannot grow.
    char* appendPosition(size_t n) {
        if (n > room() && !grow(n))
            detail::throwPackError("append buffer overflow");
        return m_data + m_length;
    }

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

    Pack& push(const void* src, size_t n) {
        m_buffer->append(src, n);
        return *this;
    }
    Pack& push_uint8(uint8_t v) { return pushValue(v); }
    Pack& push_uint16(uint16_t v) { return pushValue(v); }
    Pack& push_uint32(uint32_t v) { return pushValue(v); }
    Pack& push_uint64(uint64_t v) { return pushValue(v); }
    // A 16-bit length and the bytes; longer than 65535 bytes throws and writes nothing.
    // The room for both is made at once, so a failed growth writes nothing either.
    Pack& push_varstr(const void* data, size_t len) {
        if (len > 0xFFFF)
            detail::throwPackError("push_varstr: varstr too big");
        if (len != 0 && !data)
            detail::throwPackError("append buffer overflow");
        char* out = m_buffer->appendPosition(len + 2);
        detail::storeLittleEndian(out, static_cast<uint16_t>(len));
        if (len != 0)
            std::memcpy(out + 2, data, len);
        m_buffer->m_length += static_cast<uint32_t>(len + 2);
        return *this;
    }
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
    template <typename T>
    Pack& pushValue(T v) {
        detail::storeLittleEndian(m_buffer->appendPosition(sizeof v), v);
        m_buffer->m_length += static_cast<uint32_t>(sizeof v);
        return *this;
    }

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

    uint8_t pop_uint8() { return popValue<uint8_t>("pop_uint8: not enough data"); }
    uint16_t pop_uint16() { return popValue<uint16_t>("pop_uint16: not enough data"); }
    uint32_t pop_uint32() { return popValue<uint32_t>("pop_uint32: not enough data"); }
    uint64_t pop_uint64() { return popValue<uint64_t>("pop_uint64: not enough data"); }
    const char* pop_fetch_ptr(size_t n) {
        if (m_left < n)
            detail::throwUnpackError("pop_fetch_ptr: not enough data");
        const char* p = m_cursor;
        m_cursor += n;
        m_left -= n;
        return p;
    }
    // A 16-bit length and that many bytes: the bytes and their count.
    std::pair<const char*, size_t> pop_varstr() {
        const uint16_t len = pop_uint16();
        return {pop_fetch_ptr(len), len};
    }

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
    Unpack& operator>>(std::string& s) {
        const auto [p, n] = pop_varstr();
        s.assign(p, n);
        return *this;
    }
    template <typename A, typename B>
    Unpack& operator>>(std::pair<A, B>& p) {
        return *this >> p.first >> p.second;
    }

private:
    template <typename T>
    T popValue(const char* shortMessage) {
        if (m_left < sizeof(T))
            detail::throwUnpackError(shortMessage);
        const T v = detail::loadLittleEndian<T>(m_cursor);
        m_cursor += sizeof(T);
        m_left -= sizeof(T);
        return v;
    }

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
