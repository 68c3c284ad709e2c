// Text encodings and digests of the client's utility library.
#pragma once

#include <string>

namespace kzutility::text {

// Base64 of the bytes, standard alphabet with "=" padding.
std::string toBase64String(const std::string& bytes);
// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string getHashString(const std::string& bytes);

// The text's UTF-8 bytes percent-encoded ("%2B", upper case), all but letters, digits
// and "-", "_", ".", "~".
std::wstring URLEncode(const std::wstring& text);

}  // namespace kzutility::text
