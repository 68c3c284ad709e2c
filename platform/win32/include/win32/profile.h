// Profile (INI) files: sections of "key=value" lines. Names compare without case.
#pragma once

#include "win32/types.h"

extern "C" {
// Writes `keyName`=`value` into section `appName` of `fileName`, making the section and
// the file when missing (not the folder: ERROR_PATH_NOT_FOUND). A null `value` deletes
// the key, a null `keyName` the whole section.
BOOL WritePrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR value, LPCWSTR fileName);
}
