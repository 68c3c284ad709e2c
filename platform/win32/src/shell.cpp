// The shell's special folders, as tests name them.
#include <shlobj.h>

#include <map>
#include <mutex>
#include <string>

#include "resets.h"
#include "win32/testing.h"

namespace {

struct ShellFolders {
    std::mutex mutex;
    std::map<int, std::wstring> folders;
    bool failing = false;
};

ShellFolders& shellFolders() {
    static auto* s = new ShellFolders;
    return *s;
}

}  // namespace

extern "C" {

// Partly emulated: only folders that tests name exist; nothing is created.
BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL) {
    if (!path)
        return FALSE;
    ShellFolders& s = shellFolders();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.folders.find(csidl);
    if (s.failing || found == s.folders.end() || found->second.size() >= MAX_PATH)
        return FALSE;
    path[found->second.copy(path, MAX_PATH - 1)] = L'\0';
    return TRUE;
}

}  // extern "C"

namespace win32::testing {

void setShellFolder(int csidl, const std::wstring& path) {
    ShellFolders& s = shellFolders();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (path.empty())
        s.folders.erase(csidl);
    else
        s.folders[csidl] = path;
}

void failShellFolders(bool fail) {
    ShellFolders& s = shellFolders();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failing = fail;
}

}  // namespace win32::testing

namespace win32::detail {

void resetShellFolders() {
    ShellFolders& s = shellFolders();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.folders.clear();
    s.failing = false;
}

}  // namespace win32::detail
