/*
 * Tests Variant's conversions and text, and Stream's binary round trip along with its refusal of
 * truncated, malformed or too deeply nested input. sample holds one value of each kind, nested and
 * empty lists included, and serves as both a round-trip and a truncation subject.
 */
#include <gtest/gtest.h>

#include "weftrpc/testing.h"
#include "weftrpc/variant.h"

using weftrpc::Stream;
using weftrpc::Variant;

namespace {

Variant sample() {
    return Variant::Map{{"url", "https://a.test/?q=1"},
                        {"width", 800},
                        {"handle", uint32_t(0xFFFFFF97)},
                        {"visible", true},
                        {"none", Variant()},
                        {"rects", Variant::List{Variant::List{1, 2, 3, 4}, Variant::List{}}}};
}

TEST(Variant, ReadsNumbersOfTheOtherKindAndOtherTypesAsZero) {
    struct Case {
        const char* name;
        Variant value;
        int32_t asInt;
        uint32_t asUInt32;
        bool asBool;
    };
    // clang-format off
    const Case cases[] = {
        {"int",             Variant(-105),                  -105,  0xFFFFFF97u, true},
        {"unsigned",        Variant(uint32_t(0xFFFFFF97)),  -105,  0xFFFFFF97u, true},
        {"true",            Variant(true),                  1,     1,           true},
        {"false",           Variant(false),                 0,     0,           false},
        {"string",          Variant("7"),                   0,     0,           false},
        {"list",            Variant(Variant::List{7}),      0,     0,           false},
        {"null",            Variant(),                      0,     0,           false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // -105 and 0xFFFFFF97 share one bit pattern, so each reads as the other through toInt and
        // toUInt32; strings, lists and null read as zero and false.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.toInt(), c.asInt);
        EXPECT_EQ(c.value.toUInt32(), c.asUInt32);
        EXPECT_EQ(c.value.toBool(), c.asBool);
    }
    EXPECT_EQ(Variant(5).toString(), "");
    EXPECT_TRUE(Variant("x").toMap().empty());
    EXPECT_TRUE(Variant("x").value("k").isNull());
}

TEST(Variant, TextShowsTypesAndNesting) {
    EXPECT_EQ(weftrpc::toText(sample()),
              "{\"handle\":4294967191u,\"none\":null,\"rects\":[[1,2,3,4],[]],"
              "\"url\":\"https://a.test/?q=1\",\"visible\":true,\"width\":800}");
    EXPECT_EQ(weftrpc::toText(Variant("say \"hi\"")), "\"say \\\"hi\\\"\"");
}

TEST(Stream, CarriesVariantsOneAfterTheOther) {
    Stream out;
    // Three values go into one stream and are read back in the same order, with their types kept.
    out << sample() << Variant(3) << Variant("");
    Stream in(out.bytes());
    Variant a, b, c;
    in >> a >> b >> c;
    EXPECT_EQ(a, sample());
    EXPECT_EQ(b, Variant(3));
    EXPECT_NE(b, Variant(uint32_t(3))) << "the type crosses too";
    EXPECT_EQ(c, Variant(""));
    EXPECT_TRUE(in.atEnd());
    // Once the stream is at its end, read fails and a keeps its value.
    EXPECT_FALSE(in.read(&a));
}

TEST(Stream, RefusesWhatIsNoWholeVariantWithoutReadingPastTheEnd) {
    Stream whole;
    whole << sample();
    const std::string bytes = whole.bytes();
    // Every strict prefix of a valid encoding, from empty to one byte short, must fail.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        Stream cut(bytes.substr(0, n));
        Variant v = Variant(42);
        EXPECT_FALSE(cut.read(&v));
        EXPECT_EQ(v, Variant(42)) << "left untouched";
    }

    struct Case {
        const char* name;
        std::string bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"unknown type",                std::string("\x09", 1)},
        {"bool neither 0 nor 1",        std::string("\x01\x02", 2)},
        {"list longer than the bytes",  std::string("\x05\xFF\xFF\xFF\x7F", 5)},
        {"map longer than the bytes",   std::string("\x06\x10\x00\x00\x00", 5)},
        {"string longer than the bytes", std::string("\x04\x05\x00\x00\x00" "abc", 8)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s(c.bytes);
        // A null out is allowed here; only the refusal is checked.
        EXPECT_FALSE(s.read(nullptr));
    }
}

TEST(Stream, RefusesNestingDeeperThanItsBound) {
    // Wraps Variant(1) in depth single-element lists, so the innermost value sits depth levels
    // down.
    auto nested = [](int depth) {
        Variant v(1);
        for (int i = 0; i < depth; ++i)
            v = Variant::List{v};
        Stream s;
        s << v;
        return Stream(s.bytes());
    };
    // Exactly kMaxDepth levels decode, and one more is refused.
    Stream ok = nested(Stream::kMaxDepth);
    EXPECT_TRUE(ok.read(nullptr));
    Stream deep = nested(Stream::kMaxDepth + 1);
    EXPECT_FALSE(deep.read(nullptr));
}

TEST(Stream, ARepeatedMapKeyKeepsTheLastValue) {
    // A map of two entries, both "k": 1 then 2.
    const std::string bytes(
        "\x06\x02\x00\x00\x00"
        "\x01\x00\x00\x00k\x02\x01\x00\x00\x00"
        "\x01\x00\x00\x00k\x02\x02\x00\x00\x00",
        25);
    Stream s(bytes);
    Variant v;
    // Decoding keeps the second value given for the key.
    ASSERT_TRUE(s.read(&v));
    EXPECT_EQ(v, Variant(Variant::Map{{"k", 2}}));
}

}  // namespace
