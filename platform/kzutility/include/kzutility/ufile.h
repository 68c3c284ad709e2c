// File helpers of the client's utility library.
#pragma once

#include <string>

namespace kzutility::ufile {

// The client's test configuration file (an INI file; it need not exist).
std::wstring getTestConfigFilePath();

}  // namespace kzutility::ufile
