// Test controls of the utility-library stand-in. Only tests and stand-in programs include this.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kzutility::testing {

// Restores the stand-in's state: the default folders, no filter requests recorded.
void reset();

// ---- Application-data folders -------------------------------------------------------

// The component store folder that AppDataPath answers (a trailing separator is added
// when missing); empty goes back to the default under the home folder.
void setComstorePath(const std::wstring& path);
// The folder that AppDataPath::GetCachePath answers; empty goes back to the default
// under the home folder.
void setCachePath(const std::wstring& path);
// The folder that AppDataPath::GetLogPath answers; empty goes back to the default under
// the home folder.
void setLogPath(const std::wstring& path);

// ---- System -------------------------------------------------------------------------

struct FilterRequest {
    HWND window;
    std::vector<UINT> messages;
};

// Every changeUIPIMessageFilter call, in order.
std::vector<FilterRequest> filterRequests();

}  // namespace kzutility::testing
