/*
 * Tests ProductInfo directly and through the loaded library. The cases are each key's answer,
 * truncation to the capacity, rejected arguments, fallbacks for template texts, parsing of the
 * registry text into the identifier, a missing key or value, a value that fills the read buffer,
 * and caching. Registry contents are written with the win32::testing helpers. Because a
 * ProductInfo reads the registry at most once, tests that need a new read build a fresh object
 * instead of using the fixture's info.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "prodinfo/prodinfo.h"
#include "prodinfo/productinfo.h"
#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// The same key path and value name that productinfo.cpp reads, as narrow strings for the test
// helpers.
const char kKey[] = "Software\\kyzel\\lumo";
const char kValue[] = "InstallIdentification";

struct Answer {
    int result;
    std::wstring text;
};

// Asks through a buffer pre-filled with a marker, so that untouched units show.
Answer ask(prodinfo::ProductInfo& info, const wchar_t* key, int capacity = 64) {
    // The buffer is always 64 units filled with '#'. Because get writes a terminator within the
    // capacity, the text read back ends where get stopped writing.
    std::vector<wchar_t> buffer(64, L'#');
    int result = info.get(key, buffer.data(), capacity);
    return {result, buffer.data()};
}

class ProductInfoTest : public ::testing::Test {
protected:
    prodinfo::ProductInfo info{prodinfo::builtTexts()};
};

TEST_F(ProductInfoTest, AnswersEveryKey) {
    // Set before the first FromId request, because info keeps the first identifier it reads.
    wt::setRegistryString(HKEY_CURRENT_USER, kKey, kValue, "42");
    struct Row {
        const wchar_t* key;
        const wchar_t* answer;
    };
    // clang-format off
    const Row rows[] = {
        {L"ProductName", L"Lumo"},
        {L"ProductVersion", L"9.33"},
        {L"FullProductVersion", L"Lumo 9.33.0.0 (2024.04.07) r2406639"},
        {L"ProductVersionForStat", L"9.33.0.0"},
        {L"UniqueVersion", L"9210F000"},
        {L"FromId", L"42"},
        {L"ProductFormateVersion", L"9.33.0.0"},
        {L"ProductVersionForParam", L"9.33.0.0"},
        // Keys are compared exactly: any other spelling is an unknown key.
        {L"productname", L""},
        {L"PRODUCTNAME", L""},
        {L"ProductName ", L""},
        {L"Product", L""},
        {L"", L""},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        Answer a = ask(info, row.key);
        // Unknown keys also return 1: their empty answer always fits.
        EXPECT_EQ(a.result, 1);
        EXPECT_EQ(a.text, row.answer);
    }
}

TEST_F(ProductInfoTest, CutsAnswersToTheCapacity) {
    struct Row {
        const wchar_t* key;
        int capacity;
        int result;
        const wchar_t* text;
    };
    // clang-format off
    const Row rows[] = {
        {L"ProductName", 5, 1, L"Lumo"},
        {L"ProductName", 4, 0, L"Lum"},
        {L"ProductName", 1, 0, L""},
        {L"Unknown", 1, 1, L""},
        {L"FullProductVersion", 36, 1, L"Lumo 9.33.0.0 (2024.04.07) r2406639"},
        {L"FullProductVersion", 35, 0, L"Lumo 9.33.0.0 (2024.04.07) r240663"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.key << ", capacity " << row.capacity);
        std::vector<wchar_t> buffer(64, L'#');
        // Capacity 35 holds 34 units plus the terminator, so the last unit of the 35-unit full
        // version is cut; the test also checks that the unit at index capacity still holds '#'.
        EXPECT_EQ(info.get(row.key, buffer.data(), row.capacity), row.result);
        EXPECT_EQ(std::wstring(buffer.data()), row.text);
        // Nothing is written past the capacity.
        EXPECT_EQ(buffer[static_cast<size_t>(row.capacity)], L'#');
    }
}

TEST_F(ProductInfoTest, BadArgumentsLeaveTheBufferUntouched) {
    // Three markers and a terminator; the remaining elements are zero.
    wchar_t buffer[8] = {L'#', L'#', L'#', 0};
    EXPECT_EQ(info.get(nullptr, buffer, 8), 0);
    EXPECT_EQ(info.get(L"ProductName", nullptr, 8), 0);
    EXPECT_EQ(info.get(L"ProductName", buffer, 0), 0);
    // A negative capacity must be refused rather than taken as a huge unsigned size.
    EXPECT_EQ(info.get(L"ProductName", buffer, -5), 0);
    EXPECT_EQ(std::wstring(buffer), L"###");
}

TEST_F(ProductInfoTest, TemplateTextsAreNotAnswered) {
    prodinfo::ProductTexts texts = prodinfo::builtTexts();
    // A leading '$' marks a text as an unfilled template.
    texts.productVersion = L"$PRODUCT_VERSION$";
    texts.fullVersion = L"$FULL_VERSION$";
    prodinfo::ProductInfo templated(texts);
    // The version falls back to versionPlaceholder, and the full version falls back to the product
    // name alone.
    EXPECT_EQ(ask(templated, L"ProductVersion").text, L"8.x dev");
    EXPECT_EQ(ask(templated, L"FullProductVersion").text, L"Lumo");
}

TEST_F(ProductInfoTest, InstallIdFromTheRegistryText) {
    struct Row {
        const char* stored;
        const wchar_t* id;
    };
    // clang-format off
    const Row rows[] = {
        {"000123", L"123"},
        {"-5", L"0"},
        {"abc", L"0"},
        {"007xyz", L"7"},
        {"  +42", L"42"},
        {"-0", L"0"},
        {"", L"0"},
        {"2147483647", L"2147483647"},
        {"99999999999999999999", L"2147483647"},
        {"-99999999999999999999", L"0"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        wt::setRegistryString(HKEY_CURRENT_USER, kKey, kValue, row.stored);
        // A fresh object per row, since each one reads the registry only once.
        prodinfo::ProductInfo fresh(prodinfo::builtTexts());
        EXPECT_EQ(ask(fresh, L"FromId").text, row.id);
    }
}

TEST_F(ProductInfoTest, MissingKeyOrValueGivesZero) {
    // Expects no identifier value to exist when this test starts.
    EXPECT_EQ(ask(info, L"FromId").text, L"0");
    // The key now exists but only under another value name, so the query still fails.
    wt::setRegistryString(HKEY_CURRENT_USER, kKey, "Other", "5");
    prodinfo::ProductInfo withoutValue(prodinfo::builtTexts());
    EXPECT_EQ(ask(withoutValue, L"FromId").text, L"0");
}

TEST_F(ProductInfoTest, ValueFillingTheWholeBufferIsNotOverRead) {
    // 260 digits with no terminator: read into 260 units it would leave no terminator.
    std::wstring digits(260, L'1');
    // The raw bytes of the wide digits, with no terminator stored.
    const auto* bytes = reinterpret_cast<const BYTE*>(digits.data());
    wt::setRegistryValue(HKEY_CURRENT_USER, kKey, kValue, REG_SZ,
                         std::vector<BYTE>(bytes, bytes + digits.size() * sizeof(WCHAR)));
    // 260 units exceed the 259 units' worth of bytes that readInstallId offers, so the read fails
    // and the answer is "0".
    EXPECT_EQ(ask(info, L"FromId").text, L"0");
    wt::setRegistryValue(HKEY_CURRENT_USER, kKey, kValue, REG_SZ,
                         std::vector<BYTE>(bytes, bytes + 259 * sizeof(WCHAR)));
    // 259 units fit exactly, the zeroed last unit terminates them, and the 259 ones clamp to
    // INT32_MAX.
    prodinfo::ProductInfo fitting(prodinfo::builtTexts());
    EXPECT_EQ(ask(fitting, L"FromId").text, L"2147483647");
}

// Neither a new value nor deleting the parent key changes an identifier that has already been
// read.
TEST_F(ProductInfoTest, RegistryIsReadOnce) {
    wt::setRegistryString(HKEY_CURRENT_USER, kKey, kValue, "000123");
    EXPECT_EQ(ask(info, L"FromId").text, L"123");
    wt::setRegistryString(HKEY_CURRENT_USER, kKey, kValue, "77");
    EXPECT_EQ(ask(info, L"FromId").text, L"123");
    wt::deleteRegistryKey(HKEY_CURRENT_USER, "Software\\kyzel");
    EXPECT_EQ(ask(info, L"FromId").text, L"123");
}

// A "0" from a missing value is cached like any other answer, because it is not empty.
TEST_F(ProductInfoTest, ZeroIsKeptLikeAnyOtherAnswer) {
    EXPECT_EQ(ask(info, L"FromId").text, L"0");
    wt::setRegistryString(HKEY_CURRENT_USER, kKey, kValue, "9");
    EXPECT_EQ(ask(info, L"FromId").text, L"0");
}

// The built library, loaded by its Windows name and asked through its export.
TEST_F(ProductInfoTest, LibraryExportsTheFunctionByName) {
    wt::setRegistryString(HKEY_CURRENT_USER, kKey, kValue, "000123");
    // Loading the library builds its own ProductInfo, separate from the fixture's.
    HMODULE library = LoadLibraryW(L"prodinfo.dll");
    ASSERT_NE(library, nullptr);
    auto get = reinterpret_cast<GetProductInfoFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "getProductInfo")));
    ASSERT_NE(get, nullptr);
    wchar_t buffer[64] = {};
    EXPECT_EQ(get(L"ProductName", buffer, 64), 1);
    EXPECT_EQ(std::wstring(buffer), L"Lumo");
    EXPECT_EQ(get(L"FromId", buffer, 64), 1);
    EXPECT_EQ(std::wstring(buffer), L"123");
    wt::setRegistryString(HKEY_CURRENT_USER, kKey, kValue, "5");
    // Within one load the export keeps the identifier it read first.
    EXPECT_EQ(get(L"FromId", buffer, 64), 1);
    EXPECT_EQ(std::wstring(buffer), L"123");
    EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
