// The Windows error of a failed call of the platform, from its errno.
#pragma once

#include <windows.h>

#include <cerrno>

namespace win32::detail {

inline DWORD errorOf(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

// The same for a call that makes a file or folder, where a missing name is a missing
// folder on the way.
inline DWORD errorOfMaking(int error) {
    return error == ENOENT ? ERROR_PATH_NOT_FOUND : errorOf(error);
}

}  // namespace win32::detail
