// The keyed digest, byte URL encoding, gzip inflation with its limit, walking a JSON
// document, and the client's language name.
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "kzutility/i18n.h"
#include "kzutility/json.h"
#include "kzutility/kzbasefunc.h"
#include "kzutility/testing.h"
#include "kzutility/text.h"
#include "kzutility/zip.h"

namespace kt = kzutility::testing;
namespace kb = kzutility::kzBaseFunc;

namespace {

// outSize caps what kzUtilityhmac may write. When it returns 0, the result is "".
std::string hmacHex(const std::string& key, const std::string& data, size_t outSize = 1024) {
    unsigned char out[1024];
    const size_t n = kb::kzUtilityhmac(
        kb::kzUtilityesha256(), reinterpret_cast<const unsigned char*>(key.data()), key.size(),
        reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, outSize);
    return QByteArray(reinterpret_cast<const char*>(out), int(n)).toHex().toStdString();
}

TEST(KeyedDigest, IsHmacSha256) {
    // The second case of RFC 4231.
    EXPECT_EQ(hmacHex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // 31 bytes is one short of SHA-256's 32-byte digest.
    EXPECT_EQ(hmacHex("Jefe", "x", 31), "") << "a buffer too small gets nothing";
}

TEST(UrlEncode2, EncodesAllButTheUnreservedBytes) {
    // Braces, quotes, the colon and the space are escaped; -_.~ stay as they are.
    EXPECT_EQ(kzutility::text::URLEncode2(R"({"a":"b c"}-_.~)"), "%7B%22a%22%3A%22b%20c%22%7D-_.~");
    // Each byte of a multi-byte UTF-8 character is escaped on its own.
    EXPECT_EQ(kzutility::text::URLEncode2("\xE4\xBD\xA0"), "%E4%BD%A0");
}

TEST(Gzip, InflatesWithinTheLimitOnly) {
    // 15 bytes of markup plus 1000 'x' make 1015 bytes, so "exactly at it" uses 1015 and "past the
    // limit" uses 1014.
    const std::string text = "<group id=\"1\"/>" + std::string(1000, 'x');
    const std::string packed = kt::gzip(text);
    // clang-format off
    const struct { const char* name; std::string in; size_t limit; bool ok; std::string out; } rows[] = {
        {"whole",          packed,                           4096, true,  text},
        {"exactly at it",  packed,                           text.size(), true, text},
        {"past the limit", packed,                           text.size() - 1, false, ""},
        {"cut short",      packed.substr(0, packed.size() / 2), 4096, false, ""},
        {"not gzip",       text,                             4096, false, ""},
        {"empty",          "",                               4096, false, ""},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting with "old" shows that every failure also clears the output.
        std::string out = "old";
        EXPECT_EQ(kzutility::zip::UnZipGzip(row.in, out, row.limit), row.ok);
        EXPECT_EQ(out, row.out);
    }
}

TEST(JsonWalk, ArraysObjectsAndMembersByIndex) {
    KZJsonDocument document;
    // A root array holding an object and the number 3.
    ASSERT_TRUE(document.loadFromData(R"([{"a":{"b":"c"},"n":[1,2]},3])"));
    const KZJsonObject root = document.rootObject();
    EXPECT_TRUE(root.isValid());
    EXPECT_TRUE(root.isArray());
    EXPECT_EQ(root.size(), 2);
    EXPECT_EQ(root.at(0).child(L"a").get(L"b"), L"c");
    // The second member is "n", the array [1,2].
    EXPECT_EQ(root.at(0).at(1).size(), 2) << "an object's second member";
    // Index 2 is past the end of a two-element root.
    EXPECT_FALSE(root.at(2).isValid());
    EXPECT_FALSE(root.at(-1).isValid());
    // The number 3 wraps as an object of size 0.
    EXPECT_EQ(root.at(1).size(), 0);
    EXPECT_FALSE(root.at(0).child(L"missing").isValid());
    // Lookups by key only work on objects.
    EXPECT_FALSE(root.child(L"a").isValid()) << "an array has no members";
}

TEST(Language, IsSetByTestsAndReset) {
    EXPECT_EQ(kzutility::KzI18n::lumoLangName(), L"zh-cn");
    kt::setLangName(L"en-us");
    EXPECT_EQ(kzutility::KzI18n::lumoLangName(), L"en-us");
    // reset brings the default language back.
    kt::reset();
    EXPECT_EQ(kzutility::KzI18n::lumoLangName(), L"zh-cn");
}

}  // namespace
