/*
 * Tests JsonHelper, a reader and writer over a rapidjson object, and lumo::parseJsonDocument.
 * Getters return a member only if it exists and has the requested type; otherwise they answer the
 * default. Adders append members in call order under copied names, using the document's allocator
 * or one given for a member object. toString serialises compactly. parseJsonDocument reads text
 * under a nesting limit and leaves the document null when it fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "roomweb/core/jsonhelper.h"
#include "tests/support/nestedjson.h"

namespace {

// Parse errors are not checked here. Tests that depend on them call HasParseError.
rapidjson::Document parse(const char* json) {
    rapidjson::Document d;
    d.Parse(json);
    return d;
}

TEST(JsonHelper, ReadersTakeOnlyMembersOfTheRightKind) {
    rapidjson::Document d =
        parse(R"({"a":4294967295,"b":-1,"c":3,"s":"\u4e2d\u6587","n":null,"f":1.5})");
    JsonHelper j(d);
    // 4294967295 is beyond int, so getInt answers the default while getUint reads it. -1 is no
    // uint but is an int.
    EXPECT_EQ(j.getInt("a", -5), -5);
    EXPECT_EQ(j.getUint("a", 0), 4294967295u);
    EXPECT_EQ(j.getUint("b", 9), 9u);
    EXPECT_EQ(j.getInt("b", 9), -1);
    EXPECT_EQ(j.getInt("c", 0), 3);
    // 1.5 is not taken as an int, and a number is not taken as a string.
    EXPECT_EQ(j.getInt("f", 7), 7);
    EXPECT_EQ(j.getQString("c", "d"), "d");
    EXPECT_EQ(j.getQString("s", ""), QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"));
    EXPECT_EQ(j.getString("s", ""), "\xe4\xb8\xad\xe6\x96\x87");
    EXPECT_EQ(j.getWString("s", L""), L"\u4e2d\u6587");
    EXPECT_EQ(j.getString("n", "dflt"), "dflt");
    EXPECT_EQ(j.getString("missing", "dflt"), "dflt");
    EXPECT_EQ(j.getInt(nullptr, 4), 4);
}

TEST(JsonHelper, AnyReadOnANonObjectGivesTheDefault) {
    // Arrays, scalars and null have no members, so every getter answers its default.
    for (const char* json : {"[1,2]", "42", "\"text\"", "null"}) {
        rapidjson::Document d = parse(json);
        JsonHelper j(d);
        EXPECT_EQ(j.getInt("0", -1), -1) << json;
        EXPECT_EQ(j.getQString("0", "x"), "x") << json;
        EXPECT_EQ(j.getWString("0", L"w"), L"w") << json;
    }
}

TEST(JsonHelper, WritersAddInCallOrderAndSerialiseCompactly) {
    rapidjson::Document d;
    d.SetObject();
    JsonHelper j(d);
    EXPECT_EQ(j.toString(), "{}");
    // raw has no terminator. addString takes the explicit length, so exactly three bytes are
    // stored.
    const char raw[] = {'r', 'a', 'w'};
    j.addInt("n", 1)
        .addQString("s", QString::fromUtf8("\xe4\xb8\xad"))
        .addInt64("big", -5000000000LL)
        .addUint("u", 4000000000u)
        .addWString("w", L"\u00e9")
        .addString("b", raw, sizeof raw);
    rapidjson::Value arr(rapidjson::kArrayType);
    arr.PushBack(1, d.GetAllocator());
    j.addValue("a", arr);
    // Members come out in the order added. UTF-8 is written without escapes, and 64-bit and
    // unsigned values keep every digit.
    EXPECT_EQ(j.toString(),
              "{\"n\":1,\"s\":\"\xe4\xb8\xad\",\"big\":-5000000000,\"u\":4000000000,"
              "\"w\":\"\xc3\xa9\",\"b\":\"raw\",\"a\":[1]}");
}

TEST(JsonHelper, NonAsciiTextSurvivesARoundTrip) {
    rapidjson::Document d;
    d.SetObject();
    const std::wstring text = L"\u4f60\u597d \u00e9";
    JsonHelper(d).addWString("t", text).addQString("q", QString::fromStdWString(text));
    rapidjson::Document back = parse(JsonHelper(d).toString().c_str());
    EXPECT_EQ(JsonHelper(back).getWString("t", L""), text);
    EXPECT_EQ(JsonHelper(back).getQString("q", ""), QString::fromStdWString(text));
}

TEST(JsonHelper, MemberNamesAreCopied) {
    rapidjson::Document d;
    d.SetObject();
    {
        auto name = std::make_unique<char[]>(8);
        std::strcpy(name.get(), "temp");
        JsonHelper(d).addInt(name.get(), 5);
        // The name buffer is overwritten after the add, yet "temp" remains, which shows the name
        // was copied.
        std::memset(name.get(), 'X', 4);
    }
    EXPECT_EQ(JsonHelper(d).toString(), "{\"temp\":5}");
}

TEST(JsonHelper, WritersNeverBreakANonObjectValue) {
    rapidjson::Document empty;
    // A null document is turned into an object before adding. An array is left exactly as it was.
    JsonHelper(empty).addInt("a", 1);
    EXPECT_EQ(JsonHelper(empty).toString(), "{\"a\":1}") << "null becomes an object";
    rapidjson::Document arr = parse("[1]");
    JsonHelper(arr).addInt("a", 1);
    EXPECT_EQ(JsonHelper(arr).toString(), "[1]");
}

TEST(JsonHelper, WorksOnAMemberObject) {
    rapidjson::Document d = parse(R"({"inner":{"x":2}})");
    // The member helper allocates from the document, so the members it adds belong to the
    // document.
    JsonHelper inner(d["inner"], d.GetAllocator());
    EXPECT_EQ(inner.getInt("x", 0), 2);
    inner.addInt("y", 3);
    EXPECT_EQ(JsonHelper(d).toString(), "{\"inner\":{\"x\":2,\"y\":3}}");
}

// A literal beyond the double range parses as infinity: it reads as the default and is
// written as null, so that the text written is JSON again.
TEST(JsonHelper, NumbersBeyondTheDoubleRangeReadAsDefaultAndWriteAsNull) {
    rapidjson::Document d = parse(R"({"big":2e308,"small":-2e308,"n":1})");
    ASSERT_FALSE(d.HasParseError());
    JsonHelper j(d);
    // 2e308 parses as infinity, which every getter treats as absent.
    EXPECT_EQ(j.getInt("big", 7), 7);
    EXPECT_EQ(j.getUint("big", 8u), 8u);
    EXPECT_EQ(j.getQString("small", "d"), "d");
    rapidjson::Value nan(std::nan(""));
    j.addValue("nan", nan);
    const std::string text = j.toString();
    // Infinities and NaN are written as null, so the text parses again.
    EXPECT_EQ(text, R"({"big":null,"small":null,"n":1,"nan":null})");
    EXPECT_FALSE(parse(text.c_str()).HasParseError());
}

}  // namespace

namespace {

// Documents from outside are read with a depth limit: one level more than the limit is
// malformed, however it nests, and no depth reaches the stack.
TEST(ParseJsonDocument, NestingBeyondTheLimitIsMalformed) {
    // clang-format off
    const struct { const char* name; std::string text; bool parsed; } rows[] = {
        {"a scalar",                       "7",                                 true},
        {"an object",                      R"({"url":"https://a.example/"})",   true},
        {"as deep as the limit",           nestedJson(lumo::kJsonMaxDepth),         true},
        {"one level deeper",               nestedJson(lumo::kJsonMaxDepth + 1),     false},
        {"deep in a member, then closed",  "[" + nestedJson(lumo::kJsonMaxDepth) + "]", false},
        {"deep, then back and deep again", "[" + nestedJson(lumo::kJsonMaxDepth - 1) + "," + nestedJson(lumo::kJsonMaxDepth - 1) + "]", true},
        {"100,000 deep",                   nestedJson(100000),                      false},
        {"100,000 deep and cut",           std::string(100000, '['),           false},
        {"not JSON",                       "{url:",                             false},
        {"trailing text",                  "{} x",                              false},
        {"empty",                          "",                                  false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        rapidjson::Document d;
        d.SetObject();
        // Each parse starts from an object, so a failure resetting it to null is visible. Wrapping
        // a limit-deep value in an array adds a level and fails. Two siblings each one below the
        // limit reach only the limit and pass.
        EXPECT_EQ(lumo::parseJsonDocument(d, row.text.data(), row.text.size()), row.parsed);
        if (!row.parsed) {
            EXPECT_TRUE(d.IsNull());
        }
    }
    rapidjson::Document d;
    // 19 is the text's length without the terminator. Parsing uses the given size.
    ASSERT_TRUE(lumo::parseJsonDocument(d, "{\"a\":[1,{\"b\":\"c\"}]}", 19));
    EXPECT_EQ(JsonHelper(d).toString(), "{\"a\":[1,{\"b\":\"c\"}]}") << "the document as read";
}

}  // namespace
