/*
 * Checks platform::toUtf8 on UTF-16 and wide texts. Each table case is encoded both ways and must
 * give the same bytes, and wide values past U+10FFFF must be replaced with U+FFFD.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

struct Utf8Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
};

// clang-format off
const Utf8Case kCases[] = {
    {"ascii",                 u"abc",                              "abc"},
    {"two bytes",             u"\u00e9",                           "\xC3\xA9"},
    {"three bytes",           u"\u52cb\u7ae0",                     "\xE5\x8B\x8B\xE7\xAB\xA0"},
    {"surrogate pair",        u"\U0001F600",                       "\xF0\x9F\x98\x80"},
    {"pair between letters",  u"a\U00010348b",                     "a\xF0\x90\x8D\x88" "b"},
    {"lone high surrogate",   std::u16string{0xD800},              "\xEF\xBF\xBD"},
    {"high before a letter",  std::u16string{0xD83D, u'x'},        "\xEF\xBF\xBDx"},
    {"lone low surrogate",    std::u16string{0xDE00},              "\xEF\xBF\xBD"},
    {"two highs, then a low", std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    {"empty",                 u"",                                 ""},
};
// clang-format on

// UTF-16 texts and wide texts made from them encode alike (a wide text may carry pairs).
TEST(Utf8, EncodesCodePointsAndReplacesLoneSurrogates) {
    // In "two highs, then a low" the first high is followed by another high, so it becomes U+FFFD
    // and the second high pairs with the low.
    for (const Utf8Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::toUtf8(c.utf16), c.utf8);
        // Each UTF-16 unit becomes one wchar_t, so surrogates stay separate units and the encoder
        // must pair them itself.
        const std::wstring wide(c.utf16.begin(), c.utf16.end());
        EXPECT_EQ(platform::toUtf8(wide), c.utf8);
    }
}

TEST(Utf8, WideCodePointsBeyondTheLastAreReplaced) {
    // A single wide character above U+FFFF is encoded directly as four bytes, with no pair
    // involved.
    EXPECT_EQ(platform::toUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
    EXPECT_EQ(platform::toUtf8(std::wstring(1, static_cast<wchar_t>(0x10FFFF))),
              "\xF4\x8F\xBF\xBF");
    // 0x110000 lies just above the last code point 0x10FFFF and is replaced.
    EXPECT_EQ(platform::toUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
    // On a 32-bit wchar_t, -1 becomes 0xFFFFFFFF as char32_t, far above 0x10FFFF, so it is
    // replaced as well.
    EXPECT_EQ(platform::toUtf8(std::wstring(1, static_cast<wchar_t>(-1))), "\xEF\xBF\xBD");
}

}  // namespace
