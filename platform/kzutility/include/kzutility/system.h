// System helpers of the client's utility library.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kzutility::system {

// Lets the messages reach `window` from processes of a lower integrity level.
bool changeUIPIMessageFilter(HWND window, const std::vector<UINT>& messages);

// The processor's name and its number of cores.
std::wstring getCPUName();
unsigned getCoreNumber();

// Loads a library by name with the loader's search flags (LOAD_LIBRARY_SEARCH_*); null
// when it cannot be loaded.
HMODULE loadLibraryEx(const std::wstring& name, DWORD flags);
// Opens the address the way the system opens it (a browser for web addresses, the
// associated program for anything else).
bool openUrl(const std::wstring& url);

}  // namespace kzutility::system
