/*
 * Answers product-information keys from texts fixed by the build, plus an installation identifier
 * read from the current user's registry. get checks its arguments, asks answer for the text, then
 * copies as much as fits and always terminates. answer compares keys exactly. FromId goes through
 * installId, which calls readInstallId on the first request and caches the result. readInstallId
 * reads the registry text into a bounded buffer and normalizes it with installIdFromText, falling
 * back to "0" on any failure.
 */
#include "prodinfo/productinfo.h"

#include <windows.h>

#include <cstdint>

namespace prodinfo {

namespace {

const wchar_t kRegistryKey[] = L"Software\\kyzel\\lumo";
const wchar_t kRegistryValue[] = L"InstallIdentification";
// Units of the registry read buffer; the last one is never written, so the text read is
// always terminated.
constexpr DWORD kRegistryChars = 260;

// Space or any of tab, line feed, vertical tab, form feed and carriage return, which lie in the
// range from tab to carriage return.
bool isBlank(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

bool isTemplate(const std::wstring& text) {
    return !text.empty() && text[0] == L'$';
}

// Returns "0" when the key cannot be opened or the value cannot be read, so the result is never
// empty.
std::wstring readInstallId() {
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_CURRENT_USER, kRegistryKey, &key) != ERROR_SUCCESS)
        return L"0";
    WCHAR text[kRegistryChars] = {};
    // The size is in bytes and one unit short of the buffer. A value of 260 or more units
    // therefore fails the query and gives "0", and any value that fits keeps the zeroed last unit
    // as its terminator.
    DWORD size = (kRegistryChars - 1) * sizeof(WCHAR);
    LONG rc = RegQueryValueExW(key, kRegistryValue, nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                               &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return L"0";
    return installIdFromText(text);
}

}  // namespace

const ProductTexts& builtTexts() {
    // Built on the first call and kept; the initializers follow the field order of ProductTexts.
    static const ProductTexts texts{
        L"Lumo",     L"9.33",     L"8.x dev",  L"9.33.0.0 (2024.04.07) r2406639",
        L"9.33.0.0", L"9210F000", L"9.33.0.0", L"9.33.0.0",
    };
    return texts;
}

// Example "  +42": the loop skips the blanks, then the plus sign, then reads 42 and returns "42".
// For "-0" the value is 0, so the negative check passes and the result is "0".
std::wstring installIdFromText(const wchar_t* text) {
    const wchar_t* p = text;
    while (isBlank(*p))
        ++p;
    bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+')
        ++p;
    int64_t value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        // Accumulation stops once the value exceeds INT32_MAX, so the 64-bit value stays below
        // about 21.5 billion and cannot overflow; the clamp below then brings it down to
        // INT32_MAX.
        if (value <= INT32_MAX)
            value = value * 10 + (*p - L'0');
    }
    if (negative && value != 0)
        return L"0";
    if (value > INT32_MAX)
        value = INT32_MAX;
    return std::to_wstring(value);
}

// An empty string means the identifier has not been read yet; readInstallId never returns empty,
// so each object reads the registry at most once.
const std::wstring& ProductInfo::installId() {
    if (m_installId.empty())
        m_installId = readInstallId();
    return m_installId;
}

// A templated ProductVersion is answered with versionPlaceholder. FullProductVersion is the name,
// a space and the full version, or the name alone when the full version is a template.
std::wstring ProductInfo::answer(const std::wstring& key) {
    if (key == L"ProductName")
        return m_texts.productName;
    if (key == L"ProductVersion")
        return isTemplate(m_texts.productVersion) ? m_texts.versionPlaceholder
                                                  : m_texts.productVersion;
    if (key == L"FullProductVersion")
        return isTemplate(m_texts.fullVersion) ? m_texts.productName
                                               : m_texts.productName + L" " + m_texts.fullVersion;
    if (key == L"ProductVersionForStat")
        return m_texts.versionForStat;
    if (key == L"UniqueVersion")
        return m_texts.uniqueVersion;
    if (key == L"FromId")
        return installId();
    if (key == L"ProductFormateVersion")
        return m_texts.formattedVersion;
    if (key == L"ProductVersionForParam")
        return m_texts.versionForParam;
    return std::wstring();
}

int ProductInfo::get(const wchar_t* name, wchar_t* buffer, int bufferChars) {
    // A negative capacity is refused like 0: taken as unsigned it would be huge.
    if (!name || !buffer || bufferChars <= 0)
        return 0;
    const std::wstring text = answer(name);
    const size_t capacity = static_cast<size_t>(bufferChars);
    // Example with a 4-unit answer: capacity 5 copies 4 and returns 1, capacity 4 copies 3 and
    // returns 0, and capacity 1 copies 0 and returns 0. An empty answer with capacity 1 copies 0,
    // which equals its size, so it returns 1.
    const size_t copied = text.size() < capacity ? text.size() : capacity - 1;
    text.copy(buffer, copied);
    // copied is at most capacity - 1, so the terminator always lands inside the buffer.
    buffer[copied] = L'\0';
    return copied == text.size() ? 1 : 0;
}

}  // namespace prodinfo
