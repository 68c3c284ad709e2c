/*
 * Tests that page uids built from doubles and from QVariant values are truncated toward zero and
 * clamped to the range of uint64_t, with NaN and negative values giving zero.
 */
#include <gtest/gtest.h>

#include <QVariant>
#include <cmath>
#include <limits>

#include "roomweb/core/pageuid.h"

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

struct NumberCase {
    const char* name;
    double value;
    uint64_t uid;
};

// 18446744073709549568 is 2^64 minus 2048, the largest double below 2^64, and it must convert
// exactly. 2^64 itself and anything larger, infinity included, saturate to the maximum.
TEST(PageUid, NumbersAreTruncatedAndBoundedAtBothEnds) {
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    const NumberCase cases[] = {
        {"zero",               0.0,                     0},
        {"whole",              50001.0,                 50001},
        {"fraction",           5.9,                     5},
        {"below one",          0.9,                     0},
        {"negative",           -1.0,                    0},
        {"negative fraction",  -0.5,                    0},
        {"NaN",                std::nan(""),            0},
        {"2^53",               9007199254740992.0,      9007199254740992ull},
        {"2^63",               9223372036854775808.0,   9223372036854775808ull},
        {"below 2^64",         18446744073709549568.0,  18446744073709549568ull},
        {"2^64",               18446744073709551616.0,  kMax},
        {"1e30",               1e30,                    kMax},
        {"infinity",           inf,                     kMax},
        {"minus infinity",     -inf,                    0},
    };
    // clang-format on
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lumo::uidFromPage(c.value), c.uid);
        // The same double wrapped in a QVariant must give the same uid as the plain call.
        EXPECT_EQ(lumo::uidFromPage(QVariant(c.value)), c.uid);
    }
}

struct VariantCase {
    const char* name;
    QVariant value;
    uint64_t uid;
};

// Integer and decimal-text values must not pass through a double: 2^53 + 1, which no double can
// hold, comes back exact. Text with a fraction still truncates, so 12.7 gives 12, and negative,
// non-numeric or empty values give zero.
TEST(PageUid, ListElementsOfOtherTypes) {
    // clang-format off
    const VariantCase cases[] = {
        {"unsigned 64-bit",    QVariant(qulonglong(18446744073709551615ull)), kMax},
        {"odd 64-bit",         QVariant(qulonglong(9007199254740993ull)),     9007199254740993ull},
        {"negative int",       QVariant(-3),                                  0},
        {"int",                QVariant(42),                                  42},
        {"decimal text",       QVariant(QStringLiteral("9007199254740993")),  9007199254740993ull},
        {"text of a fraction", QVariant(QStringLiteral("12.7")),              12},
        {"negative text",      QVariant(QStringLiteral("-5")),                0},
        {"other text",         QVariant(QStringLiteral("abc")),               0},
        {"nothing",            QVariant(),                                    0},
    };
    // clang-format on
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lumo::uidFromPage(c.value), c.uid);
    }
}

}  // namespace
