/*
 * Creates a folder together with all its missing parents. A folder that already exists also counts
 * as success.
 */
#include "kzutility/ufile.h"

#include <shlobj.h>

namespace kzutility::ufile {

bool CreateAllDirectory(const std::wstring& path) {
    const int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS;
}

}  // namespace kzutility::ufile
