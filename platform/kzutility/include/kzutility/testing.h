// Test controls of the utility-library stand-in. Only tests include this.
#pragma once

#include <windows.h>

#include <vector>

namespace kzutility::testing {

struct FilterRequest {
    HWND window;
    std::vector<UINT> messages;
};

// Every changeUIPIMessageFilter call since the last clear, in order.
std::vector<FilterRequest> filterRequests();
void clearFilterRequests();

}  // namespace kzutility::testing
