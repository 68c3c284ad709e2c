// File helpers of the client's utility library.
#pragma once

#include <string>

namespace kzutility::ufile {

// The client's test configuration file (an INI file; it need not exist).
std::wstring getTestConfigFilePath();

// A new, empty temporary file of a name no other has; empty when none could be made.
std::wstring GetLumoTempFile();

// Paths may use '\' or '/'.
// Deletes a file, or a folder with everything in it; false when nothing was deleted.
bool DeleteFileOrDirectory(const std::wstring& path);
// The file's bytes into `data`; false (and `data` empty) when it cannot be read.
bool ReadFileData(const std::wstring& path, std::string& data);
bool CheckDirectoryExist(const std::wstring& path);
// Makes the folder with every missing level; true when it exists afterwards.
bool CreateAllDirectory(const std::wstring& path);

}  // namespace kzutility::ufile
