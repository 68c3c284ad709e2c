// Test controls of the Windows API stand-in. Only tests and stand-in programs include this.
#pragma once

#include <string>

#include "win32/types.h"

namespace win32::testing {

// GetModuleFileNameA/W answer `path` for `module` until cleared (for paths in Windows form).
void overrideModuleFileName(HMODULE module, const std::string& path);
// GetProcAddress answers null for `procName` while hidden, on every module.
void hideExport(const std::string& procName, bool hidden);
// Drops every override and hidden export.
void reset();

// The module that contains `address`, as GetModuleHandleExW with FROM_ADDRESS finds it.
HMODULE moduleOf(const void* address);
// The platform file name under which a Windows library name is looked for.
std::string platformLibraryName(const std::string& windowsName);

}  // namespace win32::testing
