// File helpers of the client's utility library.
#pragma once

#include <string>

namespace kzutility::ufile {

// The client's test configuration file (an INI file; it need not exist).
std::wstring getTestConfigFilePath();

// A new, empty temporary file of a name no other has; empty when none could be made.
std::wstring GetLumoTempFile();

// Makes the folder with every missing parent; true when it exists afterwards.
bool CreateAllDirectory(const std::wstring& path);

}  // namespace kzutility::ufile
