// Test controls of the utility-library stand-in. Only tests and stand-in programs include this.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kzutility::testing {

// Restores the stand-in's state: the default folders and machine, no filter requests
// recorded, no temporary files (those still there are removed).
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
// The folder that AppDataPath::GetBusinessPath answers; empty goes back to the default
// under the home folder.
void setBusinessPath(const std::wstring& path);

// ---- System -------------------------------------------------------------------------

struct FilterRequest {
    HWND window;
    std::vector<UINT> messages;
};

// Every changeUIPIMessageFilter call, in order.
std::vector<FilterRequest> filterRequests();

// ---- The machine --------------------------------------------------------------------

// What minfo::getMacInfo answers ("0A-1B-2C-3D-4E-5F" until set).
void setMacInfo(const std::string& mac);
// What system::getCPUName and system::getCoreNumber answer (a stand-in processor with
// 4 cores until set).
void setCpu(const std::wstring& name, unsigned cores);
// What ufile::getTestConfigFilePath answers; empty goes back to the default under the
// home folder.
void setTestConfigFilePath(const std::wstring& path);

// ---- Files --------------------------------------------------------------------------

// The temporary files ufile::GetLumoTempFile made, in order.
std::vector<std::wstring> lumoTempFiles();

}  // namespace kzutility::testing
