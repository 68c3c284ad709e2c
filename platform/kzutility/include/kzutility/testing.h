// Test controls of the utility-library stand-in. Only tests and stand-in programs include this.
#pragma once

#include <string>

namespace kzutility::testing {

// The component store folder that AppDataPath answers (a trailing separator is added
// when missing); empty goes back to the default under the home folder.
void setComstorePath(const std::wstring& path);

}  // namespace kzutility::testing
