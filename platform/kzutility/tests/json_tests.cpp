/*
 * Checks the JSON writer and reader of the utility library. KZJsonRW collects typed members with
 * set and serialises them with save into a UTF-8 string, failing without touching the output when
 * any value cannot be written. KZJsonDocument parses bytes or a file, and rootObject hands out
 * KZJsonObject views whose members are read back as wide-string texts, walked as children by name
 * or index and classified by kind. A failed load leaves the document empty, so its root is invalid
 * afterwards even when an earlier load succeeded.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "kzutility/json.h"

namespace {

// Members keep the order in which their key was first set; setting a key again replaces its value
// in place, so inner stays first but carries -2.5e3. Number values are written verbatim, while
// string values are quoted, with inner quotes escaped and non-ASCII text written as UTF-8 bytes.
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

// save checks every value before writing: a Number must be a complete numeric text and the type
// must be one it knows. Either failure makes the whole save fail.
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
        // Preset so the test can see that a failing save leaves no partial output behind.
        std::string out = "untouched";
        EXPECT_FALSE(writer.save(out));
        EXPECT_EQ(out, "untouched");
    }
}

// get renders any member as text: strings without quotes, numbers in full decimal form, true and
// false as words, null and absent members as empty, arrays as compact JSON. A number too large for
// 64 bits is read as a double, so 99999999999999999999 comes back rounded to 1e20, written out in
// full.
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
        {"an array root, no names", R"([1])",                    L"a",     true,  true,  L""},
        {"the root is a number",    R"(1)",                      L"a",     true,  false, L""},
        {"no JSON",                 R"(windowClosed)",           L"a",     false, false, L""},
        {"cut short",               R"({"a":)",                  L"a",     false, false, L""},
        {"bytes that are no UTF-8", "{\"a\":\"\xff\"}",          L"a",     false, false, L""},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KZJsonDocument document;
        // Loading and validity are checked apart: a bare number parses, so the load succeeds, but
        // its root is not a valid object; an array root is valid but has no names to look up.
        EXPECT_EQ(document.loadFromData(QByteArray(row.json)), row.loads);
        const KZJsonObject root = document.rootObject();
        EXPECT_EQ(root.isValid(), row.valid);
        EXPECT_EQ(root.get(row.key), row.text);
    }
}

// Reading a member back walks it, so a document nested deeper than any real message does
// not load; one within the bound does.
TEST(JsonDocument, NestingIsBounded) {
    // nested(d) builds {"a": followed by d opening and d closing brackets; nested(2), for
    // instance, is {"a":[[]]}, so the text of a is 2*d characters long.
    const auto nested = [](int depth) {
        return QByteArray("{\"a\":") + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    KZJsonDocument document;
    EXPECT_TRUE(document.loadFromData(nested(200)));
    // 200 levels stay within the bound, and the text of a is the 400 brackets.
    EXPECT_EQ(document.rootObject().get(L"a").size(), 400u);
    // 100000 levels exceed the bound, so the load fails and also drops the document loaded just
    // before.
    EXPECT_FALSE(document.loadFromData(nested(100000)));
    EXPECT_FALSE(document.rootObject().isValid()) << "the document is empty again";
    // Brackets inside a string value do not count as nesting.
    EXPECT_TRUE(document.loadFromData(QByteArray("{\"a\":\"[[[[[[[[\"}"))) << "inside a string";
}

// Children by name and index, their count, members' names, texts and kinds.
TEST(JsonDocument, WalksChildrenMembersAndKinds) {
    KZJsonDocument document;
    ASSERT_TRUE(document.loadFromData(
        R"({"code":0,"list":[{"id":"7","n":2.5,"ok":true,"no":false,"z":null},[1],3],"s":"x"})"));
    const KZJsonObject root = document.rootObject();
    // childCount counts every member, whatever its kind, even though child() is valid only for
    // objects and arrays.
    EXPECT_EQ(root.childCount(), 3);
    EXPECT_EQ(root.memberName(1), L"list");
    // An index past the end gives an empty name rather than failing.
    EXPECT_EQ(root.memberName(3), L"");
    EXPECT_TRUE(root.has(L"s"));
    EXPECT_FALSE(root.has(L"t"));
    // has sees a member of any kind, while child is valid only for an object or an array member.
    EXPECT_FALSE(root.child(L"s").isValid()) << "a string is no child";
    EXPECT_FALSE(root.child(L"t").isValid());

    const KZJsonObject list = root.child(L"list");
    ASSERT_TRUE(list.isValid()) << "an array is valid";
    EXPECT_EQ(list.childCount(), 3);
    EXPECT_EQ(list.memberName(0), L"") << "elements have no names";
    EXPECT_TRUE(list.child(1).isValid());
    // Element 2 is the number 3, not a container, so it is no valid child, though its text is
    // still read by index with valueText.
    EXPECT_FALSE(list.child(2).isValid());
    EXPECT_FALSE(list.child(3).isValid());
    // A negative index gives an invalid child, just like one past the end.
    EXPECT_FALSE(list.child(-1).isValid());
    EXPECT_EQ(list.valueText(2), L"3");
    EXPECT_EQ(list.get(L"id"), L"") << "an array has no members by name";

    const KZJsonObject first = list.child(0);
    // clang-format off
    const struct {
        const wchar_t* name;
        KZJsonObject::ValueKind kind;
        const wchar_t* text;
    } rows[] = {
        {L"id", KZJsonObject::String,  L"7"},
        {L"n",  KZJsonObject::Number,  L"2.5"},
        {L"ok", KZJsonObject::True,    L"true"},
        {L"no", KZJsonObject::False,   L"false"},
        {L"z",  KZJsonObject::Null,    L""},
    };
    // clang-format on
    ASSERT_EQ(first.childCount(), 5);
    // Each member of the first element is checked by index and by name for its kind, and by index
    // for its text; null reads as an empty text.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first.memberName(i), rows[i].name);
        EXPECT_EQ(first.kind(i), rows[i].kind);
        EXPECT_EQ(first.kind(rows[i].name), rows[i].kind);
        EXPECT_EQ(first.valueText(i), rows[i].text);
    }
    // A whole number is reported as Integer while 2.5 is Number. An absent name and an index past
    // the end both report Null, so Null alone does not tell a missing member from a null one.
    EXPECT_EQ(root.kind(L"code"), KZJsonObject::Integer);
    EXPECT_EQ(root.kind(L"list"), KZJsonObject::Array);
    EXPECT_EQ(root.kind(L"absent"), KZJsonObject::Null);
    EXPECT_EQ(first.kind(9), KZJsonObject::Null);
}

TEST(JsonDocument, LoadsFromAFile) {
    QTemporaryDir dir;
    QFile file(dir.filePath("a.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"a":1})");
    // Closed before loading so that the bytes are on disk when loadFromFile reads the file.
    file.close();
    KZJsonDocument document;
    // The path is joined with a backslash, so loadFromFile accepts either separator.
    EXPECT_TRUE(document.loadFromFile((dir.path() + "\\a.json").toStdWString()));
    EXPECT_EQ(document.rootObject().get(L"a"), L"1");
    // A missing file fails and, as with bad data, leaves the root invalid.
    EXPECT_FALSE(document.loadFromFile((dir.path() + "/b.json").toStdWString()));
    EXPECT_FALSE(document.rootObject().isValid());
}

}  // namespace
