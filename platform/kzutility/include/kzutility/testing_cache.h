// Test control of the cache folder. Only tests and stand-in programs include this.
#pragma once

#include <string>

namespace kzutility::testing {

// The folder that AppDataPath::GetCachePath answers; empty goes back to the default
// under the home folder.
void setCachePath(const std::wstring& path);

}  // namespace kzutility::testing
