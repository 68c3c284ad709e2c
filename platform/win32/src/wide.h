// Conversions between the stand-in's wide texts and the platform's UTF-8 texts.
#pragma once

#include <string>

namespace win32::detail {

// UTF-8 of a wide text; null gives "".
std::string toUtf8(const wchar_t* text);
std::wstring fromUtf8(const std::string& text);
// Copies `text` into a caller buffer of `size` units the way most Windows calls do:
// the count copied (terminator excluded) when it fits, else 0 with nothing written.
bool fits(size_t length, size_t size);

}  // namespace win32::detail
