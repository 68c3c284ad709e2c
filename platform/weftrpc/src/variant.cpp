/*
 * Implements Variant, a value that is null, a bool, a signed or unsigned 32-bit number, a string,
 * a list or a map, along with a text form for display and a binary Stream form. Bools and numbers
 * share one 32-bit field, strings are held directly, and lists and maps sit behind shared
 * immutable pointers. Stream's << appends a type byte and then the payload, with lengths and
 * counts as four little-endian bytes. read decodes one value at the current position through
 * Decoder and moves on only when a whole valid value was read.
 */
#include "weftrpc/variant.h"

#include <cstring>

namespace weftrpc {

namespace {

const Variant::List& emptyList() {
    // Never deleted, so the reference toList returns for a non-list value stays valid at any time.
    static const auto* list = new Variant::List;
    return *list;
}

const Variant::Map& emptyMap() {
    static const auto* map = new Variant::Map;
    return *map;
}

}  // namespace

Variant::Variant(bool value) : m_type(Type::Bool), m_bits(value ? 1 : 0) {}
// The signed value is kept as its bit pattern: -105 is stored as 0xFFFFFF97, which toUInt32
// returns and toInt turns back into -105.
Variant::Variant(int32_t value) : m_type(Type::Int32), m_bits(static_cast<uint32_t>(value)) {}
Variant::Variant(uint32_t value) : m_type(Type::UInt32), m_bits(value) {}
Variant::Variant(std::string value) : m_type(Type::String), m_string(std::move(value)) {}
// A null pointer becomes the empty string instead of being handed to std::string.
Variant::Variant(const char* value) : Variant(std::string(value ? value : "")) {}
Variant::Variant(List value)
    : m_type(Type::List), m_list(std::make_shared<const List>(std::move(value))) {}
Variant::Variant(Map value)
    : m_type(Type::Map), m_map(std::make_shared<const Map>(std::move(value))) {}

bool Variant::toBool() const {
    // Any type other than bool or a number reads as zero, so a string such as "7" is false.
    return toUInt32() != 0;
}

int32_t Variant::toInt() const {
    return static_cast<int32_t>(toUInt32());
}

uint32_t Variant::toUInt32() const {
    switch (m_type) {
        case Type::Bool:
        case Type::Int32:
        case Type::UInt32:
            return m_bits;
        default:
            return 0;
    }
}

std::string Variant::toString() const {
    return m_type == Type::String ? m_string : std::string();
}

const Variant::List& Variant::toList() const {
    return m_type == Type::List ? *m_list : emptyList();
}

const Variant::Map& Variant::toMap() const {
    return m_type == Type::Map ? *m_map : emptyMap();
}

Variant Variant::value(const std::string& key) const {
    const Map& map = toMap();
    auto it = map.find(key);
    return it == map.end() ? Variant() : it->second;
}

bool Variant::operator==(const Variant& other) const {
    // Values of different types are never equal, so Int32 3 and UInt32 3 differ; bools and numbers
    // compare their bits.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
        case Type::Null:
            return true;
        case Type::String:
            return m_string == other.m_string;
        case Type::List:
            return *m_list == *other.m_list;
        case Type::Map:
            return *m_map == *other.m_map;
        default:
            return m_bits == other.m_bits;
    }
}

namespace {

void appendQuoted(std::string& out, const std::string& text) {
    // Only a double quote and a backslash are escaped; every other character, control ones
    // included, is copied as it is.
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

void appendText(std::string& out, const Variant& value) {
    switch (value.type()) {
        case Variant::Type::Null:
            out += "null";
            break;
        case Variant::Type::Bool:
            out += value.toBool() ? "true" : "false";
            break;
        case Variant::Type::Int32:
            out += std::to_string(value.toInt());
            break;
        case Variant::Type::UInt32:
            // The u suffix tells an unsigned number from a signed one: 0xFFFFFF97 shows as
            // 4294967191u, while Int32 -105 shows as -105.
            out += std::to_string(value.toUInt32()) + "u";
            break;
        case Variant::Type::String:
            appendQuoted(out, value.toString());
            break;
        case Variant::Type::List: {
            out += '[';
            const char* separator = "";
            for (const Variant& element : value.toList()) {
                out += separator;
                appendText(out, element);
                separator = ",";
            }
            out += ']';
            break;
        }
        case Variant::Type::Map: {
            out += '{';
            const char* separator = "";
            // Entries come out in the map's own iteration order, each key quoted and escaped like
            // a string.
            for (const auto& [key, element] : value.toMap()) {
                out += separator;
                appendQuoted(out, key);
                out += ':';
                appendText(out, element);
                separator = ",";
            }
            out += '}';
            break;
        }
    }
}

void putU32(std::string& out, uint32_t v) {
    // Little-endian: 0x01020304 is written as the bytes 04 03 02 01.
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                           char((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

void putBytes(std::string& out, const std::string& bytes) {
    putU32(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

void encode(std::string& out, const Variant& value) {
    // Every encoding starts with the numeric value of its Type as one byte, which Decoder switches
    // on.
    out += static_cast<char>(value.type());
    switch (value.type()) {
        case Variant::Type::Null:
            break;
        case Variant::Type::Bool:
            out += static_cast<char>(value.toBool() ? 1 : 0);
            break;
        case Variant::Type::Int32:
        case Variant::Type::UInt32:
            putU32(out, value.toUInt32());
            break;
        case Variant::Type::String:
            putBytes(out, value.toString());
            break;
        case Variant::Type::List:
            // The element count comes before the elements, each encoded in full by recursion.
            putU32(out, static_cast<uint32_t>(value.toList().size()));
            for (const Variant& element : value.toList())
                encode(out, element);
            break;
        case Variant::Type::Map:
            putU32(out, static_cast<uint32_t>(value.toMap().size()));
            for (const auto& [key, element] : value.toMap()) {
                putBytes(out, key);
                encode(out, element);
            }
            break;
    }
}

// Reads from a byte range without ever reading past its end; every count is checked
// against the bytes left (an element takes at least one byte), so no input makes it
// reserve more than its own size.
class Decoder {
public:
    Decoder(const std::string& bytes, size_t pos) : m_bytes(bytes), m_pos(pos) {}

    // depth is 0 for the top-level value and one more for each list or map level, so values nested
    // kMaxDepth deep decode and one level more fails. *out is written only after the whole value
    // decoded.
    bool value(Variant* out, int depth) {
        uint8_t type = 0;
        if (depth > Stream::kMaxDepth || !byte(&type))
            return false;
        switch (static_cast<Variant::Type>(type)) {
            case Variant::Type::Null:
                *out = Variant();
                return true;
            case Variant::Type::Bool: {
                uint8_t b = 0;
                // Any byte other than 0 or 1 is refused rather than read as true.
                if (!byte(&b) || b > 1)
                    return false;
                *out = Variant(b == 1);
                return true;
            }
            case Variant::Type::Int32:
            case Variant::Type::UInt32: {
                // Both number types use four bytes; the type byte already read decides whether
                // they become signed or unsigned.
                uint32_t v = 0;
                if (!u32(&v))
                    return false;
                *out = type == uint8_t(Variant::Type::Int32) ? Variant(static_cast<int32_t>(v))
                                                             : Variant(v);
                return true;
            }
            case Variant::Type::String: {
                std::string s;
                if (!bytes(&s))
                    return false;
                *out = Variant(std::move(s));
                return true;
            }
            case Variant::Type::List: {
                uint32_t count = 0;
                // Each element takes at least one byte, so a count above the bytes left is refused
                // before reserve can allocate for it.
                if (!u32(&count) || count > left())
                    return false;
                Variant::List list;
                list.reserve(count);
                for (uint32_t n = 0; n < count; ++n) {
                    Variant element;
                    if (!value(&element, depth + 1))
                        return false;
                    list.push_back(std::move(element));
                }
                *out = Variant(std::move(list));
                return true;
            }
            case Variant::Type::Map: {
                uint32_t count = 0;
                if (!u32(&count) || count > left())
                    return false;
                Variant::Map map;
                for (uint32_t n = 0; n < count; ++n) {
                    std::string key;
                    Variant element;
                    if (!bytes(&key) || !value(&element, depth + 1))
                        return false;
                    map[std::move(key)] = std::move(element);  // a repeated key: the last wins
                }
                *out = Variant(std::move(map));
                return true;
            }
        }
        // A type byte that matches no case ends up here and fails.
        return false;
    }

    size_t pos() const { return m_pos; }

private:
    // Cannot underflow, because m_pos only advances after a check against left().
    size_t left() const { return m_bytes.size() - m_pos; }

    bool byte(uint8_t* out) {
        if (left() < 1)
            return false;
        *out = static_cast<uint8_t>(m_bytes[m_pos++]);
        return true;
    }

    bool u32(uint32_t* out) {
        if (left() < 4)
            return false;
        uint32_t v = 0;
        for (int n = 3; n >= 0; --n)
            v = (v << 8) | static_cast<uint8_t>(m_bytes[m_pos + size_t(n)]);
        m_pos += 4;
        *out = v;
        return true;
    }

    bool bytes(std::string* out) {
        uint32_t length = 0;
        // The length is checked against the bytes left before any copy, so a string claiming more
        // bytes than remain fails.
        if (!u32(&length) || length > left())
            return false;
        out->assign(m_bytes, m_pos, length);
        m_pos += length;
        return true;
    }

    // Held by reference, so a Decoder must not outlive the string it reads.
    const std::string& m_bytes;
    size_t m_pos;
};

}  // namespace

std::string toText(const Variant& value) {
    std::string out;
    appendText(out, value);
    return out;
}

Stream& Stream::operator<<(const Variant& value) {
    encode(m_bytes, value);
    return *this;
}

bool Stream::read(Variant* out) {
    // A throwaway Decoder starts at the stream's position, so a failed read leaves m_pos and *out
    // as they were.
    Decoder decoder(m_bytes, m_pos);
    Variant value;
    if (!decoder.value(&value, 0))
        return false;
    m_pos = decoder.pos();
    // With a null out, one value is decoded and skipped.
    if (out)
        *out = std::move(value);
    return true;
}

Stream& Stream::operator>>(Variant& out) {
    // read's result is dropped: on failure out keeps its old value and the stream does not move.
    read(&out);
    return *this;
}

}  // namespace weftrpc
