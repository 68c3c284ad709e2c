/*
 * Holds the client's language name, which is "zh-cn" until a test sets another. lumoLangName and
 * setLangName share it under one mutex. resetLanguage restores the default.
 */
#include "kzutility/i18n.h"

#include <mutex>

#include "kzutility/testing.h"
#include "state.h"

namespace {

struct Language {
    std::mutex mutex;
    std::wstring name = L"zh-cn";
};

Language& language() {
    static auto* l = new Language;
    return *l;
}

}  // namespace

namespace kzutility {

std::wstring KzI18n::lumoLangName() {
    Language& l = language();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.name;
}

}  // namespace kzutility

namespace kzutility::testing {

void setLangName(const std::wstring& name) {
    Language& l = language();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.name = name;
}

}  // namespace kzutility::testing

namespace kzutility::detail {

void resetLanguage() {
    testing::setLangName(L"zh-cn");
}

}  // namespace kzutility::detail
