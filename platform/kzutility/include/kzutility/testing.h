// Test controls of the utility-library stand-in. Only tests and stand-in programs include this.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kzutility::testing {

// The component store folder that AppDataPath answers (a trailing separator is added
// when missing); empty goes back to the default under the home folder.
void setComstorePath(const std::wstring& path);
// The folder that AppDataPath::GetCachePath answers; empty goes back to the default
// under the home folder.
void setCachePath(const std::wstring& path);

struct FilterRequest {
    HWND window;
    std::vector<UINT> messages;
};

// Every changeUIPIMessageFilter call since the last clear, in order.
std::vector<FilterRequest> filterRequests();
void clearFilterRequests();

}  // namespace kzutility::testing
