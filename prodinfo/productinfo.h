// Product information by key: the texts fixed by the build and the installation
// identifier read from the current user's registry.
#pragma once

#include <string>

namespace prodinfo {

// Texts fixed by the build. A product version or full version starting with '$' is an
// unfilled build template and is never answered as such.
struct ProductTexts {
    std::wstring productName;
    std::wstring productVersion;
    std::wstring versionPlaceholder;
    std::wstring fullVersion;
    std::wstring versionForStat;
    std::wstring uniqueVersion;
    std::wstring formattedVersion;
    std::wstring versionForParam;
};

// The texts this build was made with.
const ProductTexts& builtTexts();

// Answers keys over one set of texts. The installation identifier is read from the
// registry on its first request and kept: later registry changes are not seen. Not
// thread-safe; callers use it from one thread.
class ProductInfo {
public:
    explicit ProductInfo(ProductTexts texts) : m_texts(std::move(texts)) {}

    // The contract of getProductInfo.
    int get(const wchar_t* name, wchar_t* buffer, int bufferChars);
    // The answer for `key` (case-sensitive); the empty text for an unknown key.
    std::wstring answer(const std::wstring& key);

private:
    const std::wstring& installId();

    ProductTexts m_texts;
    std::wstring m_installId;  // empty until first asked; never empty afterwards
};

// The identifier for a registry text: its leading number (blanks and a sign allowed,
// clamped to the signed 32-bit range) in decimal, or "0" when negative or absent.
std::wstring installIdFromText(const wchar_t* text);

}  // namespace prodinfo
