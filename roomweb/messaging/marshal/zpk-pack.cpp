#include "roomweb/messaging/marshal/zpk-pack.h"

MarshalPacker::MarshalPacker(uint32_t initialCapacity, uint32_t maxSize, bool swapBytes)
    : m_maxSize(maxSize),
      m_buffer(std::make_unique<MarshalByteBuffer>(initialCapacity)),
      m_swapBytes(swapBytes) {}

MarshalPacker::~MarshalPacker() = default;

// Prefix and bytes are checked and made room for together, so that a text that does not
// fit leaves no stray prefix behind.
MarshalResult MarshalPacker::pushString(const std::string& text) {
    if (text.size() > 0xFFFF)
        return MARSHAL_E_STRING_TOO_LONG;
    const auto n = static_cast<uint16_t>(text.size());
    if (const MarshalResult r = reserve(uint32_t(sizeof n) + n))
        return r;
    const uint16_t prefix = m_swapBytes ? swapped(n) : n;
    m_buffer->append(&prefix, sizeof prefix);
    m_buffer->append(text.data(), n);
    return 0;
}
