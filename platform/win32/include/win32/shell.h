// The shell's special folders.
#pragma once

#include "win32/types.h"

#define CSIDL_APPDATA 0x001a

extern "C" {
// Writes the folder (at most MAX_PATH wide characters with the terminator) into `path`;
// FALSE for a folder the system does not name. `create` is ignored.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
}
