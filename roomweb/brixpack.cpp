/*
 * Implements the packet buffer, writer and reader. PackBuffer holds malloc'd storage rounded up to
 * whole blocks and reports every change in held blocks to two process-wide atomics. Pack appends
 * little-endian integers and length-prefixed strings to a shared PackBuffer, counting its
 * positions from the offset it started at. Unpack reads the same encoding back off a borrowed
 * range and checks the bytes left before each read. Failures either return false from the try*
 * methods or throw PackError or UnpackError.
 */
#include "roomweb/brixpack.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace brix {

namespace {

// The blocks held by all live buffers together; g_blocksPeak is the highest value this total has
// reached.
std::atomic<uint32_t> g_blocksInUse{0};
std::atomic<uint32_t> g_blocksPeak{0};

void addBlocks(uint32_t n) {
    // fetch_add returns the old value, so adding n gives the new total.
    uint32_t now = g_blocksInUse.fetch_add(n) + n;
    uint32_t peak = g_blocksPeak.load();
    // If another thread changes the peak, compare_exchange_weak reloads it into peak and the loop
    // checks again. A spurious failure just repeats the loop, which ends once the peak is at least
    // now.
    while (now > peak && !g_blocksPeak.compare_exchange_weak(peak, now)) {
    }
}

template <typename T>
void toLittleEndian(T v, unsigned char* out) {
    // Byte i takes bits 8i to 8i+7, lowest first: 0x1234 becomes 34 12.
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

template <typename T>
T fromLittleEndian(const char* in) {
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<T>(static_cast<unsigned char>(in[i])) << (8 * i);
    return v;
}

}  // namespace

PackBuffer::~PackBuffer() {
    release();
}

uint32_t PackBuffer::blocksInUse() {
    return g_blocksInUse.load();
}

uint32_t PackBuffer::blocksPeak() {
    return g_blocksPeak.load();
}

bool PackBuffer::grow(size_t n) {
    // Computed in 64 bits, so neither the capacity in bytes nor m_length + n can wrap.
    const uint64_t have = uint64_t(m_capacity) * kBlockSize;
    // Room is already there, so nothing is reallocated: with 1 block and a length of 16000, n =
    // 384 fits, while n = 385 must grow.
    if (n == 0 || n <= have - m_length)
        return true;
    const uint64_t need = uint64_t(m_length) + n;
    // Rounds up to whole blocks: a need of 16385 bytes gives 2 blocks.
    const uint64_t blocks = (need + kBlockSize - 1) / kBlockSize;
    if (n > uint64_t(kMaxBlocks) * kBlockSize || blocks > kMaxBlocks)
        return false;
    // realloc keeps the old storage when it fails, and moves large buffers without copying.
    auto* grown = static_cast<char*>(std::realloc(m_data, blocks * kBlockSize));
    if (!grown)
        return false;
    m_data = grown;
    // The process-wide counter rises only by the blocks added, and the peak follows it.
    addBlocks(static_cast<uint32_t>(blocks) - m_capacity);
    m_capacity = static_cast<uint32_t>(blocks);
    return true;
}

bool PackBuffer::tryAppend(const void* src, size_t n) {
    if (n == 0)
        return true;
    // A null source with n > 0 fails before any storage is grown.
    if (!src || !grow(n))
        return false;
    std::memcpy(m_data + m_length, src, n);
    // grow limits the total to 1 GiB, so the new length fits in 32 bits.
    m_length += static_cast<uint32_t>(n);
    return true;
}

void PackBuffer::append(const void* src, size_t n) {
    if (!tryAppend(src, n))
        throw PackError("append buffer overflow");
}

bool PackBuffer::tryReplace(size_t pos, const void* src, size_t n) {
    // Strictly inside: the bytes end before the old end, so this is a pure overwrite and the
    // length does not change. With a length of 10 and pos 2, n = 7 is overwritten here, while n =
    // 8 reaches the end and goes on below.
    if (pos < m_length && n < m_length - pos) {
        if (n)
            std::memcpy(m_data + pos, src, n);
        return true;
    }
    if (pos < m_length) {
        // Cutting first can only lower the length, so the append below never needs
        // more room than the bytes that pass the old end.
        const uint32_t old = m_length;
        m_length = static_cast<uint32_t>(pos);
        if (tryAppend(src, n))
            return true;
        // A failed grow leaves the storage untouched, so restoring the length brings back the old
        // contents whole.
        m_length = old;
        return false;
    }
    // At or past the end the bytes go to the current end, not to pos, and no gap is filled.
    return tryAppend(src, n);
}

void PackBuffer::replace(size_t pos, const void* src, size_t n) {
    if (!tryReplace(pos, src, n))
        throw PackError("replace buffer overflow");
}

bool PackBuffer::tryResize(size_t n, char fill) {
    if (n <= m_length) {
        // Shrinking keeps the storage, so the blocks held do not change.
        m_length = static_cast<uint32_t>(n);
        return true;
    }
    const size_t more = n - m_length;
    if (!grow(more))
        return false;
    std::memset(m_data + m_length, fill, more);
    m_length = static_cast<uint32_t>(n);
    return true;
}

void PackBuffer::resize(size_t n) {
    if (!tryResize(n, 0))
        throw PackError("resize buffer overflow");
}

void PackBuffer::release() {
    if (m_data) {
        std::free(m_data);
        m_data = nullptr;
        // All of this buffer's blocks leave the counter; the peak keeps its value.
        g_blocksInUse.fetch_sub(m_capacity);
    }
    m_length = 0;
    m_capacity = 0;
}

Pack& Pack::push(const void* src, size_t n) {
    m_buffer->append(src, n);
    return *this;
}

Pack& Pack::push_uint8(uint8_t v) {
    return push(&v, 1);
}

Pack& Pack::push_uint16(uint16_t v) {
    unsigned char b[2];
    toLittleEndian(v, b);
    return push(b, sizeof b);
}

Pack& Pack::push_uint32(uint32_t v) {
    unsigned char b[4];
    toLittleEndian(v, b);
    return push(b, sizeof b);
}

Pack& Pack::push_uint64(uint64_t v) {
    unsigned char b[8];
    toLittleEndian(v, b);
    return push(b, sizeof b);
}

Pack& Pack::push_varstr(const void* data, size_t len) {
    // The length prefix has 16 bits, so 65535 is the longest string.
    if (len > 0xFFFF)
        throw PackError("push_varstr: varstr too big");
    // Length and bytes go in one append, so a failed append writes neither.
    unsigned char head[2];
    toLittleEndian(static_cast<uint16_t>(len), head);
    if (!m_buffer->tryAppend(head, 2))
        throw PackError("append buffer overflow");
    if (!m_buffer->tryAppend(data, len)) {
        // Cutting the 2-byte head again leaves the buffer as it was before the call; shrinking
        // never fails.
        m_buffer->tryResize(m_buffer->size() - 2, 0);
        throw PackError("append buffer overflow");
    }
    return *this;
}

void Pack::replace(size_t pos, const void* src, size_t n) {
    // Positions counted from this packet's start become buffer positions by adding the offset at
    // which the packet began.
    m_buffer->replace(m_offset + pos, src, n);
}

void Pack::replace_uint16(size_t pos, uint16_t v) {
    unsigned char b[2];
    toLittleEndian(v, b);
    replace(pos, b, sizeof b);
}

void Pack::replace_uint32(size_t pos, uint32_t v) {
    unsigned char b[4];
    toLittleEndian(v, b);
    replace(pos, b, sizeof b);
}

uint8_t Unpack::pop_uint8() {
    // Every pop checks the bytes left before it moves, so a short read throws with the cursor and
    // count unchanged.
    if (m_left < 1)
        throw UnpackError("pop_uint8: not enough data");
    --m_left;
    return static_cast<uint8_t>(*m_cursor++);
}

uint16_t Unpack::pop_uint16() {
    if (m_left < 2)
        throw UnpackError("pop_uint16: not enough data");
    uint16_t v = fromLittleEndian<uint16_t>(m_cursor);
    m_cursor += 2;
    m_left -= 2;
    return v;
}

uint32_t Unpack::pop_uint32() {
    if (m_left < 4)
        throw UnpackError("pop_uint32: not enough data");
    uint32_t v = fromLittleEndian<uint32_t>(m_cursor);
    m_cursor += 4;
    m_left -= 4;
    return v;
}

uint64_t Unpack::pop_uint64() {
    if (m_left < 8)
        throw UnpackError("pop_uint64: not enough data");
    uint64_t v = fromLittleEndian<uint64_t>(m_cursor);
    m_cursor += 8;
    m_left -= 8;
    return v;
}

const char* Unpack::pop_fetch_ptr(size_t n) {
    if (m_left < n)
        throw UnpackError("pop_fetch_ptr: not enough data");
    const char* p = m_cursor;
    m_cursor += n;
    m_left -= n;
    return p;
}

std::pair<const char*, size_t> Unpack::pop_varstr() {
    uint16_t len = pop_uint16();
    // The returned pointer points into the borrowed range and is valid only while that memory is.
    return {pop_fetch_ptr(len), len};
}

Unpack& Unpack::operator>>(std::string& s) {
    auto [p, n] = pop_varstr();
    // assign copies the bytes, so the string outlives the range it was read from.
    s.assign(p, n);
    return *this;
}

}  // namespace brix
