// Text encodings of the client's utility library.
#pragma once

#include <string>

namespace kzutility::text {

// Base64 of the bytes, standard alphabet with "=" padding.
std::string toBase64String(const std::string& bytes);

}  // namespace kzutility::text
