// The record of calls that tests read through win32::testing::apiCalls.
#pragma once

#include <windows.h>

#include <string>

namespace win32::detail {

void recordApiCall(std::string call);
// A result code as the record writes it: 0x%08X.
std::string resultText(LONG result);

void resetApiCalls();

}  // namespace win32::detail
