/*
 * Tests DisplayNameFilter, which disallows a fixed set of 16-bit units in display names. Each
 * disallowed unit is replaced by a space by default, or removed when the replacement is zero. The
 * std::wstring, std::u16string and QString forms are checked to behave alike.
 */
#include <gtest/gtest.h>

#include "roomweb/core/displaynamefilter.h"

namespace {

// This shared instance is never changed. Tests of setReplacement use their own filter.
const DisplayNameFilter& filter() {
    return DisplayNameFilter::instance();
}

TEST(DisplayNameFilter, ExactlyTheSixteenUnitsAreDisallowed) {
    const char16_t disallowed[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0648, 0x06AF, 0x2028,
                                   0x2029, 0x202E, 0xF00B, 0xF00C, 0xF00D, 0x0E2A, 0x0E47, 0xFFFC};
    int count = 0;
    // Every 16-bit value is scanned, so an unexpected extra disallowed unit changes the count even
    // if it is not in the list.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (!filter().isAllowed(u))
            ++count;
    }
    EXPECT_EQ(count, 16);
    for (char16_t u : disallowed)
        EXPECT_FALSE(filter().isAllowed(u)) << std::hex << int(u);
    // These are neighbours of disallowed units, and they stay allowed.
    for (char16_t u : {u'\u0647', u'\u0008', u'\u000E', u'\uFFFD', u'\u202D', u'\uF00A'})
        EXPECT_TRUE(filter().isAllowed(u)) << std::hex << int(u);
}

TEST(DisplayNameFilter, NeedsFiltering) {
    // A null pointer needs no filtering, but empty text does. QString draws the same line between
    // null and empty.
    EXPECT_FALSE(filter().needsFiltering(static_cast<const wchar_t*>(nullptr)));
    EXPECT_TRUE(filter().needsFiltering(L""));
    EXPECT_FALSE(filter().needsFiltering(L"Latin"));
    EXPECT_TRUE(filter().needsFiltering(L"a\tb"));
    // Both surrogate units of a pair are allowed, so characters beyond 16 bits pass.
    EXPECT_FALSE(filter().needsFiltering(L"\U0001F600")) << "units beyond 16 bits are allowed";
    EXPECT_FALSE(filter().needsFiltering(QString()));
    EXPECT_TRUE(filter().needsFiltering(QString("")));
    EXPECT_TRUE(filter().needsFiltering(QString::fromUtf16(u"x\uFFFC")));
    EXPECT_FALSE(filter().needsFiltering(u"\u4e2d\u6587"));
}

TEST(DisplayNameFilter, ReplacesWithSpacesKeepingTheLength) {
    std::wstring w = L"a\nb\u202Ec";
    // Each disallowed unit becomes one space, in place, so the length is unchanged.
    filter().filter(w);
    EXPECT_EQ(w, L"a b c");
    std::u16string u = u"\u0648x\u0648";
    filter().filter(u);
    EXPECT_EQ(u, u" x ");
    QString q = QString::fromUtf16(u"n\u2028m");
    filter().filter(q);
    EXPECT_EQ(q, "n m");
    std::wstring empty;
    filter().filter(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(DisplayNameFilter, ZeroReplacementRemoves) {
    DisplayNameFilter f;
    // A zero replacement removes units, so the text gets shorter.
    f.setReplacement(0);
    std::wstring w = L"\ta\nb\r";
    f.filter(w);
    EXPECT_EQ(w, L"ab");
    QString q = QString::fromUtf16(u"\u202Eq\u202E");
    f.filter(q);
    EXPECT_EQ(q, "q");
}

// Names are often copies sharing their text with a model's: a clean one keeps sharing
// it, and a changed one never changes the original.
TEST(DisplayNameFilter, QStringSharingItsTextIsCopiedOnlyWhenItChanges) {
    DisplayNameFilter removing;
    removing.setReplacement(0);
    // clang-format off
    const struct {
        const char* name;
        const DisplayNameFilter* filter;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {"clean", &filter(), u"Alice \u738b", u"Alice \u738b"},
        {"replaced", &filter(), u"a\tb\u202E", u"a b "},
        {"clean, removing", &removing, u"Bob", u"Bob"},
        {"removed", &removing, u"\u2028x\ny\u2029", u"xy"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = QString::fromStdU16String(c.text);
        QString name = original;
        c.filter->filter(name);
        EXPECT_EQ(name.toStdU16String(), c.expected);
        EXPECT_EQ(original.toStdU16String(), c.text);
        // QString shares its data between copies. The same constData pointer shows an unchanged
        // name was not detached, and a changed one detached before writing.
        EXPECT_EQ(name.constData() == original.constData(), c.text == c.expected);
    }
}

}  // namespace
