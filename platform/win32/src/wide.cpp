/*
 * Converts wide text to UTF-8 through the platform's converter and decodes UTF-8 back by hand, one
 * lead byte and its continuation bytes at a time, and tells whether a text and its terminator fit
 * a buffer.
 */
#include "wide.h"

#include "platform/utf8.h"

namespace win32::detail {

std::string toUtf8(const wchar_t* text) {
    return text ? platform::toUtf8(std::wstring_view(text)) : std::string();
}

std::wstring fromUtf8(const std::string& text) {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the count of continuation bytes: 0xC3 is 110xxxxx, so 1; a stray
        // continuation byte gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // A bad lead byte or a sequence cut off by the end becomes U+FFFD, and decoding resumes at
        // the next byte.
        if (extra < 0 || i + extra >= text.size()) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return out;
}

bool fits(size_t length, size_t size) {
    // Room for the text and its terminator: a length of 5 needs a size of at least 6.
    return length + 1 <= size;
}

}  // namespace win32::detail
