// getProductInfo with any key and capacity, and the installation identifier over any
// registry value.
// Input: the capacity (2 bytes, signed), the registry value's type (1 byte), a length
// byte and the value's bytes, then the key (UTF-8).
// Promises: a capacity of 0 or less is refused and nothing is written; otherwise the
// answer is written as far as it fits, always terminated inside the capacity, nothing
// written beyond, and 1 exactly when it all fitted; each key answers its own text (an
// unknown key the empty one); the identifier is a decimal number without leading zeros
// from 0 to 2147483647, the value's leading number where it has one in that range; the
// library's export answers as the class does.
#include <windows.h>

#include <QString>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/fuzzing.h"
#include "prodinfo/prodinfo.h"
#include "prodinfo/productinfo.h"
#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

const char kKey[] = "Software\\kyzel\\lumo";
const char kValue[] = "InstallIdentification";
constexpr wchar_t kUntouched = L'#';

bool canonicalId(const std::wstring& id) {
    if (id.empty() || id.size() > 10 || (id.size() > 1 && id[0] == L'0'))
        return false;
    for (wchar_t c : id) {
        if (c < L'0' || c > L'9')
            return false;
    }
    return std::stoll(id) <= 2147483647LL;
}

void checkAnswer(int (*get)(const wchar_t*, wchar_t*, int), const std::wstring& key, int capacity,
                 const std::wstring& answer) {
    // Exactly the capacity: the sanitizer sees any unit written past it.
    std::vector<wchar_t> buffer(size_t(capacity > 0 ? capacity : 0), kUntouched);
    const int result = get(key.c_str(), buffer.empty() ? nullptr : buffer.data(), capacity);
    if (capacity <= 0) {
        FUZZ_CHECK(result == 0, "capacity " << capacity << " answered " << result);
        return;
    }
    const size_t copied = std::min(answer.size(), size_t(capacity) - 1);
    FUZZ_CHECK(
        std::wstring(buffer.data(), copied) == answer.substr(0, copied) && buffer[copied] == L'\0',
        "not the answer's start, terminated, in capacity " << capacity);
    for (size_t i = copied + 1; i < buffer.size(); ++i)
        FUZZ_CHECK(buffer[i] == kUntouched, "written past the answer at " << i);
    FUZZ_CHECK(result == (copied == answer.size() ? 1 : 0), "result " << result);
}

prodinfo::ProductInfo* g_info = nullptr;
int askInfo(const wchar_t* key, wchar_t* buffer, int capacity) {
    return g_info->get(key, buffer, capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const int capacity = int16_t(in.u16());
    const DWORD type = in.byte() % 12;
    const std::string value = in.shortBytes();
    const std::string keyBytes = in.rest();
    // The key as the export sees it: up to its first zero unit.
    std::wstring key = QString::fromUtf8(keyBytes.data(), int(keyBytes.size())).toStdWString();
    key = key.substr(0, key.find(L'\0'));

    wt::reset();
    wt::setRegistryValue(HKEY_CURRENT_USER, kKey, kValue, type,
                         std::vector<BYTE>(value.begin(), value.end()));
    prodinfo::ProductInfo info(prodinfo::builtTexts());
    const std::wstring answer = info.answer(key.c_str());
    const prodinfo::ProductTexts& texts = prodinfo::builtTexts();
    if (key == L"ProductName")
        FUZZ_CHECK(answer == texts.productName, "ProductName");
    else if (key == L"FromId")
        FUZZ_CHECK(canonicalId(answer),
                   "identifier " << QString::fromStdWString(answer).toStdString());
    else if (key != L"ProductVersion" && key != L"FullProductVersion" &&
             key != L"ProductVersionForStat" && key != L"UniqueVersion" &&
             key != L"ProductFormateVersion" && key != L"ProductVersionForParam")
        FUZZ_CHECK(answer.empty(), "an unknown key answered");

    g_info = &info;
    checkAnswer(&askInfo, key, capacity, answer);
    // The export over the library's own instance; its identifier was read at its first ask.
    if (key != L"FromId")
        checkAnswer(&getProductInfo, key, capacity, answer);

    // The identifier from any text: the registry's bytes as units, up to a zero unit.
    std::wstring text;
    for (size_t i = 0; i + sizeof(wchar_t) <= value.size(); i += sizeof(wchar_t)) {
        wchar_t unit;
        std::memcpy(&unit, value.data() + i, sizeof unit);
        if (unit == 0)
            break;
        text += unit;
    }
    const std::wstring id = prodinfo::installIdFromText(text.c_str());
    FUZZ_CHECK(canonicalId(id), "identifier " << QString::fromStdWString(id).toStdString());
    // Any number in range reads back, behind blanks, a sign and leading zeros.
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && i < value.size(); ++i)
        v = v << 8 | uint8_t(value[i]);
    v &= 0x7FFFFFFF;
    FUZZ_CHECK(prodinfo::installIdFromText((L" +000" + std::to_wstring(v) + L"x").c_str()) ==
                   std::to_wstring(v),
               "the number " << v << " does not read back");
    wt::reset();
    return 0;
}
