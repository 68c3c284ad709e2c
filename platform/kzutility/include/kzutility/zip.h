// Archive extraction of the client's utility library.
#pragma once

#include <cstddef>
#include <string>

namespace kzutility::zip {

// Extracts a 7z archive into the folder; both paths in the client's narrow code page.
// False when the archive is not one it reads or cannot be extracted.
bool UnZip7zToDisk(const std::string& archive, const std::string& folder);

// Inflates gzip bytes (one member, as a web server sends them) into `out`. False, and
// `out` empty, when they are not gzip, are cut short, or inflate to more than `limit`
// bytes.
bool UnZipGzip(const std::string& gzip, std::string& out, size_t limit);

}  // namespace kzutility::zip
