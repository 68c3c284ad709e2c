// Shell folders and folder creation.
#pragma once

#include <objbase.h>
#include <windows.h>

#define CSIDL_PERSONAL 0x0005  // the user's Documents folder
#define CSIDL_APPDATA 0x001a
#define SHGFP_TYPE_CURRENT 0
#define ERROR_BAD_PATHNAME 161L
#define ERROR_CANCELLED 1223L

extern "C" {
// The folder `csidl` names, into `path` (MAX_PATH units). Known: CSIDL_APPDATA and
// CSIDL_PERSONAL.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
// The folder `csidl` names, as SHGetFolderPathW answers it; FALSE when that fails.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
// Makes the folder with every missing parent. ERROR_SUCCESS, or the error (also set as
// the last error): ERROR_ALREADY_EXISTS when it was there, ERROR_FILE_EXISTS when a file
// is, ERROR_BAD_PATHNAME for a relative path, ERROR_PATH_NOT_FOUND when a file is in the
// way, ERROR_ACCESS_DENIED.
int SHCreateDirectoryExW(HWND window, LPCWSTR path, const SECURITY_ATTRIBUTES* attributes);
}
