/*
 * Keeps a growable byte buffer in whole blocks for packing, counting the blocks in use
 * process-wide and their peak. grow reallocates to whole blocks within kMaxBlocks. The try
 * functions answer false on overflow or a failed allocation and leave the buffer as it was, while
 * replace and resize throw PackError instead. Pack writes through a buffer at its own offset, with
 * little-endian replace helpers.
 */
#include "roomweb/core/brixpack.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace brix {

namespace {

std::atomic<uint32_t> g_blocksInUse{0};
std::atomic<uint32_t> g_blocksPeak{0};

// The peak rises by compare-and-swap: a failed exchange reloads peak, and the loop stops once peak
// already reaches now.
void addBlocks(uint32_t n) {
    uint32_t now = g_blocksInUse.fetch_add(n) + n;
    uint32_t peak = g_blocksPeak.load();
    while (now > peak && !g_blocksPeak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

namespace detail {
void throwPackError(const char* message) {
    throw PackError(message);
}
void throwUnpackError(const char* message) {
    throw UnpackError(message);
}
}  // namespace detail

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
    const uint64_t have = uint64_t(m_capacity) * kBlockSize;
    // Enough room returns without touching storage. With block size B, a length of B+10 in 2
    // blocks and n = B needs 2B+10 bytes, so 3 blocks.
    if (n == 0 || n <= have - m_length)
        return true;
    const uint64_t need = uint64_t(m_length) + n;
    const uint64_t blocks = (need + kBlockSize - 1) / kBlockSize;
    if (n > uint64_t(kMaxBlocks) * kBlockSize || blocks > kMaxBlocks)
        return false;
    // realloc keeps the old storage when it fails, and moves large buffers without copying.
    auto* grown = static_cast<char*>(std::realloc(m_data, blocks * kBlockSize));
    if (!grown)
        return false;
    m_data = grown;
    addBlocks(static_cast<uint32_t>(blocks) - m_capacity);
    m_capacity = static_cast<uint32_t>(blocks);
    return true;
}

bool PackBuffer::tryReplace(size_t pos, const void* src, size_t n) {
    // Bytes that end before the old end are overwritten in place; reaching or passing it goes
    // through a cut and an append, and a failed append puts the old length back.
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
        m_length = old;
        return false;
    }
    return tryAppend(src, n);
}

void PackBuffer::replace(size_t pos, const void* src, size_t n) {
    if (!tryReplace(pos, src, n))
        throw PackError("replace buffer overflow");
}

bool PackBuffer::tryResize(size_t n, char fill) {
    // Shrinking only lowers the length; growing fills the new bytes with fill.
    if (n <= m_length) {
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
        g_blocksInUse.fetch_sub(m_capacity);
    }
    m_length = 0;
    m_capacity = 0;
}

void Pack::replace(size_t pos, const void* src, size_t n) {
    m_buffer->replace(m_offset + pos, src, n);
}

void Pack::replace_uint16(size_t pos, uint16_t v) {
    char b[2];
    detail::storeLittleEndian(b, v);
    replace(pos, b, sizeof b);
}

void Pack::replace_uint32(size_t pos, uint32_t v) {
    char b[4];
    detail::storeLittleEndian(b, v);
    replace(pos, b, sizeof b);
}

}  // namespace brix
