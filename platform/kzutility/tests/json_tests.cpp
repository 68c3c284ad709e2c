#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "kzutility/json.h"

namespace {

TEST(JsonWriter, WritesTypedMembersInOrderAsUtf8) {
    KZJsonRW writer;
    writer.set(L"inner", KZJsonRW::Number, L"1");
    writer.set(L"cmd", KZJsonRW::String, L"windowClosed");
    writer.set(L"text", KZJsonRW::String, L"say \"h\u00e9\"");
    writer.set(L"inner", KZJsonRW::Number, L"-2.5e3");
    std::string out;
    ASSERT_TRUE(writer.save(out));
    EXPECT_EQ(out, "{\"inner\":-2.5e3,\"cmd\":\"windowClosed\",\"text\":\"say \\\"h\xc3\xa9\\\"\"}")
        << "set again in place";
}

TEST(JsonWriter, ANumberThatIsNoNumberOrAnUnknownTypeFailsTheSave) {
    // clang-format off
    const struct {
        const char* name;
        int type;
        const wchar_t* value;
    } rows[] = {
        {"text after the number", KZJsonRW::Number, L"1x"},
        {"empty number",          KZJsonRW::Number, L""},
        {"unknown type",          5,                L"1"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KZJsonRW writer;
        writer.set(L"a", row.type, row.value);
        std::string out = "untouched";
        EXPECT_FALSE(writer.save(out));
        EXPECT_EQ(out, "untouched");
    }
}

TEST(JsonDocument, MembersReadBackAsTexts) {
    // clang-format off
    const struct {
        const char* name;
        const char* json;
        const wchar_t* key;
        bool loads;
        bool valid;
        const wchar_t* text;
    } rows[] = {
        {"a string",                R"({"inner":"0"})",          L"inner", true,  true,  L"0"},
        {"a number as written",     R"({"inner":1})",            L"inner", true,  true,  L"1"},
        {"a large number",          R"({"a":1e20})",             L"a",     true,  true,  L"100000000000000000000"},
        {"beyond 64 bits",          R"({"a":99999999999999999999})", L"a", true,  true,  L"100000000000000000000"},
        {"a fraction",              R"({"a":-2.5e-1})",          L"a",     true,  true,  L"-0.25"},
        {"true",                    R"({"a":true})",             L"a",     true,  true,  L"true"},
        {"null is empty",           R"({"a":null})",             L"a",     true,  true,  L""},
        {"an array as JSON",        R"({"a":[1,"x"]})",          L"a",     true,  true,  L"[1,\"x\"]"},
        {"absent",                  R"({"a":1})",                L"b",     true,  true,  L""},
        {"non-ASCII text",          "{\"n\":\"\xe5\x90\x8d\"}",  L"n",     true,  true,  L"\u540d"},
        {"the root is no object",   R"([1])",                    L"a",     true,  false, L""},
        {"no JSON",                 R"(windowClosed)",           L"a",     false, false, L""},
        {"cut short",               R"({"a":)",                  L"a",     false, false, L""},
        {"bytes that are no UTF-8", "{\"a\":\"\xff\"}",          L"a",     false, false, L""},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KZJsonDocument document;
        EXPECT_EQ(document.loadFromData(QByteArray(row.json)), row.loads);
        const KZJsonObject root = document.rootObject();
        EXPECT_EQ(root.isValid(), row.valid);
        EXPECT_EQ(root.get(row.key), row.text);
    }
}

// Reading a member back walks it, so a document nested deeper than any real message does
// not load; one within the bound does.
TEST(JsonDocument, NestingIsBounded) {
    const auto nested = [](int depth) {
        return QByteArray("{\"a\":") + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    KZJsonDocument document;
    EXPECT_TRUE(document.loadFromData(nested(200)));
    EXPECT_EQ(document.rootObject().get(L"a").size(), 400u);
    EXPECT_FALSE(document.loadFromData(nested(100000)));
    EXPECT_FALSE(document.rootObject().isValid()) << "the document is empty again";
    EXPECT_TRUE(document.loadFromData(QByteArray("{\"a\":\"[[[[[[[[\"}"))) << "inside a string";
}

}  // namespace
