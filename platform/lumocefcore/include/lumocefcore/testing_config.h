// Test controls of the CEF wrapper's configuration numbers.
#pragma once

#include <string>

namespace lumocefcore::testing {

// LumoCefCoreApp::configValue(key) answers `value` until cleared.
void setConfigValue(const std::string& key, int value);
void clearConfigValues();

}  // namespace lumocefcore::testing
