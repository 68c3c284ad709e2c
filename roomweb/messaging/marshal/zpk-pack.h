// The marshalling code's writer and reader: fixed-width integers and texts with a 16-bit
// length, each step answering a 64-bit result code (0 on success) instead of throwing.
//
// A failed push writes nothing and a failed pop moves nothing, so a caller that stops at
// the first failure holds exactly the fields that went through. Packers and unpackers
// belong to one thread at a time. The integer steps are inline: a frame is packed one
// field at a time, and each step is a bound check and a store.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "roomweb/messaging/marshal/zpk-byte-buffer.h"

using MarshalResult = uint64_t;

// A push would make the buffer longer than the packer's maximum size (or no storage could
// be had for it).
inline constexpr MarshalResult MARSHAL_E_OVERFLOW = 0x8000000100000013ull;
// A text to push is longer than 0xFFFF bytes.
inline constexpr MarshalResult MARSHAL_E_STRING_TOO_LONG = 0x8000000100000015ull;
// A pop needs more bytes than remain.
inline constexpr MarshalResult MARSHAL_E_NOT_ENOUGH_DATA = 0x8000000100000016ull;

// Writes into a buffer of its own (default allocator) that never grows past maxSize.
// Integers go little-endian, or big-endian with swapBytes.
class MarshalPacker {
public:
    MarshalPacker(uint32_t initialCapacity, uint32_t maxSize, bool swapBytes);
    ~MarshalPacker();
    MarshalPacker(const MarshalPacker&) = delete;
    MarshalPacker& operator=(const MarshalPacker&) = delete;

    MarshalResult pushUint8(uint8_t v) { return pushValue(v); }
    MarshalResult pushUint16(uint16_t v) { return pushValue(v); }
    MarshalResult pushUint32(uint32_t v) { return pushValue(v); }
    MarshalResult pushUint64(uint64_t v) { return pushValue(v); }
    // The 16-bit length, then the bytes.
    MarshalResult pushString(const std::string& text);

    const MarshalByteBuffer& buffer() const { return *m_buffer; }
    const uint8_t* data() const { return m_buffer->data(); }
    uint32_t length() const { return m_buffer->length(); }
    uint32_t maxSize() const { return m_maxSize; }

private:
    static uint16_t swapped(uint16_t v) { return __builtin_bswap16(v); }
    static uint32_t swapped(uint32_t v) { return __builtin_bswap32(v); }
    static uint64_t swapped(uint64_t v) { return __builtin_bswap64(v); }
    static uint8_t swapped(uint8_t v) { return v; }

    // Room for n more bytes within maxSize, the buffer resized to exactly fit when short.
    MarshalResult reserve(uint32_t n) {
        if (uint64_t(m_buffer->length()) + n > m_maxSize)
            return MARSHAL_E_OVERFLOW;
        if (m_buffer->room() < n && !m_buffer->resize(m_buffer->length() + n))
            return MARSHAL_E_OVERFLOW;
        return 0;
    }
    template <typename T>
    MarshalResult pushValue(T v) {
        if (const MarshalResult r = reserve(sizeof v))
            return r;
        if (m_swapBytes)
            v = swapped(v);
        m_buffer->append(&v, sizeof v);
        return 0;
    }

    uint32_t m_maxSize;
    std::unique_ptr<MarshalByteBuffer> m_buffer;
    bool m_swapBytes;
};

// Reads off a byte range it does not own, from position 0, in host byte order.
class MarshalUnpacker {
public:
    MarshalUnpacker(const void* start, uint32_t size)
        : m_start(static_cast<const uint8_t*>(start)), m_size(start ? size : 0) {}

    MarshalResult popUint8(uint8_t& out) { return popValue(out); }
    MarshalResult popUint16(uint16_t& out) { return popValue(out); }
    MarshalResult popUint32(uint32_t& out) { return popValue(out); }
    MarshalResult popUint64(uint64_t& out) { return popValue(out); }
    // The 16-bit length and that many bytes into `out`; on failure the position and `out`
    // stay as they were. Inline, as the integer steps: frames hold many short texts.
    MarshalResult popString(std::string& out) {
        uint16_t n = 0;
        if (remaining() < sizeof n)
            return MARSHAL_E_NOT_ENOUGH_DATA;
        std::memcpy(&n, m_start + m_position, sizeof n);
        if (remaining() - sizeof n < n)
            return MARSHAL_E_NOT_ENOUGH_DATA;
        out.assign(reinterpret_cast<const char*>(m_start + m_position + sizeof n), n);
        m_position += uint32_t(sizeof n) + n;
        return 0;
    }

    uint32_t position() const { return m_position; }
    uint32_t size() const { return m_size; }
    uint32_t remaining() const { return m_size - m_position; }

private:
    template <typename T>
    MarshalResult popValue(T& out) {
        if (remaining() < sizeof(T))
            return MARSHAL_E_NOT_ENOUGH_DATA;
        std::memcpy(&out, m_start + m_position, sizeof(T));
        m_position += sizeof(T);
        return 0;
    }

    const uint8_t* m_start;
    uint32_t m_size;
    uint32_t m_position = 0;
};
