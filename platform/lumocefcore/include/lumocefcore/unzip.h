// The wrapper's zip extractor.
#pragma once

#include <string>

namespace client {

// Extracts the archive into the folder; false when it cannot.
bool UnZipToDisk(const std::wstring& archive, const std::wstring& folder);

}  // namespace client
