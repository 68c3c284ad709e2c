// The stand-ins' one UTF-8 encoder, for texts of UTF-16 units (the client's log texts)
// and of wide characters (the Windows API's texts, 32 bits wide on this platform).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

namespace detail {

inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

template <typename Unit>
std::string toUtf8(const Unit* text, size_t length) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // A surrogate pair is one code point; wide texts made from UTF-16 may hold pairs
        // too. A surrogate without its partner is no character: it becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
            const char32_t low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            c = kReplacement;
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace detail

inline std::string toUtf8(std::u16string_view text) {
    return detail::toUtf8(text.data(), text.size());
}

inline std::string toUtf8(std::wstring_view text) {
    return detail::toUtf8(text.data(), text.size());
}

}  // namespace platform
