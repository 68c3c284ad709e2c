// Reading the files of /proc and /sys: from the machine, or from the table a test set
// (win32::testing::setSystemFiles). Every figure of the machine and of its processes
// goes through here, so that a test sees exactly the machine it describes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace win32::detail {

// Up to `size` bytes of the file into `buffer`, without a heap request when no table is
// set; the count read, or -1 when the file is missing or unreadable.
long readSystemFile(const char* path, char* buffer, size_t size);
// The whole file; false when it is missing or unreadable.
bool readSystemFile(const std::string& path, std::string& content);
// The target of a link; empty when it is missing or unreadable.
std::string readSystemLink(const std::string& path);
// Whether the file or folder exists.
bool systemPathExists(const std::string& path);
// The names of the entries of a folder, sorted.
std::vector<std::string> listSystemFolder(const std::string& folder);
// The ids of the machine's processes (the numeric entries of /proc), ascending.
std::vector<DWORD> systemProcessIds();

// The value of "<key>:" in the text of /proc/cpuinfo or /proc/<pid>/status form (the
// line's text after the colon, blanks trimmed); false when no line has the key. `from`
// moves past the line found, so that repeated keys are read in turn.
bool fieldOf(const std::string& text, const char* key, std::string& value, size_t* from = nullptr);
// The fields of /proc/<pid>/stat after the name (the 3rd field, "state", is [0]); the
// name in parentheses may hold blanks and parentheses itself. False when the text does
// not have that form.
bool statFields(const std::string& text, std::string* name,
                std::vector<unsigned long long>& fields);

// Clock ticks per second of the kernel's process and processor times.
unsigned long long clockTicksPerSecond();
// Boot time in seconds since 1970 ("btime" of /proc/stat); 0 when unknown.
unsigned long long bootTime();

void resetSystemFiles();

}  // namespace win32::detail
