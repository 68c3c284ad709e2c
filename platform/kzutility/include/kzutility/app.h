// The client application's own folders.
#pragma once

#include <string>

namespace kzutility::app {

// The client's application root folder, where its programs lie (the folder of the
// running program unless a test sets another), without a trailing separator.
std::wstring appRootPath();

}  // namespace kzutility::app
