// The RPC library's value type and the streams that carry values: call arguments, the
// answer of a call and the data of a signal are each one variant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace weftrpc {

class Variant {
public:
    enum class Type : uint8_t { Null, Bool, Int32, UInt32, String, List, Map };
    using List = std::vector<Variant>;
    using Map = std::map<std::string, Variant>;

    Variant() = default;
    Variant(bool value);
    Variant(int32_t value);
    Variant(uint32_t value);
    // A character string: any bytes (UTF-8 by convention, 8-bit where a caller says so).
    Variant(std::string value);
    Variant(const char* value);
    Variant(List value);
    Variant(Map value);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    // A number read with the other signedness wraps (0xFFFFFF97 read as an int is -105);
    // a bool reads as 0 or 1; every other type reads as 0 (false).
    bool toBool() const;
    int32_t toInt() const;
    uint32_t toUInt32() const;
    // The bytes of a string; empty for every other type.
    std::string toString() const;
    // The elements of a list or the entries of a map; empty for every other type.
    const List& toList() const;
    const Map& toMap() const;
    // The entry of a map under `key`; null when there is none or this is no map.
    Variant value(const std::string& key) const;

    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    Type m_type = Type::Null;
    uint32_t m_bits = 0;  // a bool, or a number's 32 bits
    std::string m_string;
    // Lists and maps are shared between copies: a variant never changes once made.
    std::shared_ptr<const List> m_list;
    std::shared_ptr<const Map> m_map;
};

// A short text of the value for logs and tests: 5, 7u, true, "text", [1,2], {"k":1}, null.
std::string toText(const Variant& value);

// Bytes that carry variants, one after the other. Reply and signal streams hold one.
//
// Encoding, little-endian: one type byte (the order of Variant::Type), then the value:
// 1 byte for a bool, 4 for a number, a 32-bit length
// and the bytes for a string, a 32-bit count and the elements for a list, a 32-bit count
// and (32-bit length, key bytes, value) entries for a map.
class Stream {
public:
    Stream() = default;
    explicit Stream(std::string bytes) : m_bytes(std::move(bytes)) {}

    Stream& operator<<(const Variant& value);
    // The next variant; false (and `out` untouched) when the rest is not a whole one, or
    // nests deeper than kMaxDepth.
    bool read(Variant* out);
    Stream& operator>>(Variant& out);

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    const std::string& bytes() const { return m_bytes; }

    static constexpr int kMaxDepth = 32;

private:
    std::string m_bytes;
    size_t m_pos = 0;
};

}  // namespace weftrpc
