// Test controls of the stand-in's file mappings.
#pragma once

#include <string>
#include <vector>

namespace win32::testing {

// Names of the mappings still alive (held by a handle or a view), sorted.
std::vector<std::string> liveFileMappings();
// Views mapped and not yet unmapped, over every mapping.
int mappedViewCount();

}  // namespace win32::testing
