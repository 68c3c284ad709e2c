/*
 * Encodes and decodes the little-endian 32-bit values and raw byte runs that message bodies are
 * made of. Each reader call checks remaining() before touching the data and advances m_pos only on
 * success, so a short read leaves the position unchanged.
 */
#include "common/tinyipc/ipcserver.h"

#include <cstring>

namespace tinyipc {

bool MessageReader::readUint32(uint32_t& value) {
    if (remaining() < 4)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_pos);
    // Built byte by byte, so the result does not depend on host byte order: the bytes 04 03 02 01
    // give 0x01020304.
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    m_pos += 4;
    return true;
}

bool MessageReader::readBytes(size_t count, std::string& out) {
    std::string_view bytes;
    if (!readBytes(count, bytes))
        return false;
    out.assign(bytes);
    return true;
}

bool MessageReader::readBytes(size_t count, std::string_view& out) {
    if (remaining() < count)
        return false;
    out = std::string_view(m_data + m_pos, count);
    m_pos += count;
    return true;
}

void appendUint32(std::string& out, uint32_t value) {
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF),
                           char((value >> 16) & 0xFF), char((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

void Message::write(std::string& out) const {
    appendUint32(out, m_kind);
}

bool Message::read(MessageReader& in) {
    return in.readUint32(m_kind);
}

}  // namespace tinyipc
