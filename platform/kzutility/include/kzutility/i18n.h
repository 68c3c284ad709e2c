// The client's language settings.
#pragma once

#include <string>

namespace kzutility {

class KzI18n {
public:
    // The name of the language the client shows ("zh-cn").
    static std::wstring lumoLangName();
};

}  // namespace kzutility
