// Archive extraction of the client's utility library.
#pragma once

#include <string>

namespace kzutility::zip {

// Extracts a 7z archive into the folder; both paths in the client's narrow code page.
// False when the archive is not one it reads or cannot be extracted.
bool UnZip7zToDisk(const std::string& archive, const std::string& folder);

}  // namespace kzutility::zip
