// Version resources of image files. Files here carry none: only the images that a test
// gives a description (win32/testing.h, setFileDescription) have one, holding that
// FileDescription under language 0409 and code page 04b0.
#pragma once

#include <windows.h>

typedef UINT* PUINT;

#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L

extern "C" {
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
// Answers pointers into `block`: "\VarFileInfo\Translation" and
// "\StringFileInfo\<language><code page>\FileDescription" (hexadecimal, any case).
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);
}
