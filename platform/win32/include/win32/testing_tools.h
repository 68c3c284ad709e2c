// Test controls for the registry, message boxes and files of the stand-in.
#pragma once

#include <string>
#include <vector>

#include "win32/msgbox.h"
#include "win32/registry.h"

namespace win32::testing {

// Registry. Keys are created with their parents; key and value names ignore case.
// `value` is UTF-8 and stored as REG_SZ with its terminator.
void setRegistryString(HKEY root, const std::string& subKey, const std::string& name,
                       const std::string& value);
void setRegistryValue(HKEY root, const std::string& subKey, const std::string& name, DWORD type,
                      const std::vector<BYTE>& data);
void deleteRegistryValue(HKEY root, const std::string& subKey, const std::string& name);
// Deletes the key with everything below it.
void deleteRegistryKey(HKEY root, const std::string& subKey);
void clearRegistry();

// Message boxes, in the order shown. Texts are the bytes passed.
struct ShownMessageBox {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};
std::vector<ShownMessageBox> shownMessageBoxes();
// The next boxes answer these, in order. Once they are used up, MB_OK boxes answer IDOK
// and MB_YESNO boxes IDNO.
void queueMessageBoxAnswer(int answer);
// Forgets the boxes shown and the answers not used.
void clearMessageBoxes();

}  // namespace win32::testing
