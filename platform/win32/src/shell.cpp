// Shell folders that tests choose, and folder creation over the platform's mkdir.
#include <shlobj.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "errors.h"
#include "resets.h"
#include "win32/testing.h"
#include "wide.h"

namespace {

struct ShellState {
    std::mutex mutex;
    std::map<int, std::wstring> folders;  // set by tests
    bool fail = false;
};

ShellState& shell() {
    static auto* s = new ShellState;
    return *s;
}

// The default folders sit under the home folder, as the client's own do.
std::wstring defaultFolder(int csidl) {
    const char* sub = csidl == CSIDL_APPDATA    ? "/.lumo/AppData/Roaming"
                      : csidl == CSIDL_PERSONAL ? "/.lumo/Documents"
                                                : nullptr;
    if (!sub)
        return std::wstring();
    const char* home = std::getenv("HOME");
    return win32::detail::fromUtf8(std::string(home ? home : "") + sub);
}

int failWith(DWORD error) {
    SetLastError(error);
    return static_cast<int>(error);
}

}  // namespace

namespace win32::detail {

void resetShellFolders() {
    ShellState& s = shell();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.folders.clear();
    s.fail = false;
}

}  // namespace win32::detail

namespace win32::testing {

void setShellFolder(int csidl, const std::wstring& path) {
    ShellState& s = shell();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (path.empty())
        s.folders.erase(csidl);
    else
        s.folders[csidl] = path;
}

void failShellFolders(bool fail) {
    ShellState& s = shell();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fail = fail;
}

}  // namespace win32::testing

extern "C" {

// Partly emulated: CSIDL_APPDATA and CSIDL_PERSONAL only; owner, token and flags ignored.
HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
    if (!path)
        return E_INVALIDARG;
    std::wstring folder;
    {
        ShellState& s = shell();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.fail)
            return E_FAIL;
        auto it = s.folders.find(csidl);
        folder = it != s.folders.end() ? it->second : defaultFolder(csidl);
    }
    if (folder.empty())
        return E_INVALIDARG;
    if (folder.size() >= MAX_PATH)
        return E_FAIL;
    std::copy(folder.begin(), folder.end(), path);
    path[folder.size()] = L'\0';
    return S_OK;
}

// Partly emulated: the folder is never made; the owner is ignored.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL) {
    return SUCCEEDED(SHGetFolderPathW(owner, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) ? TRUE
                                                                                        : FALSE;
}

// Partly emulated: a full path is one of this platform ('/' first); security is ignored.
int SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*) {
    std::string p = path ? win32::detail::toUtf8(path) : std::string();
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty() || p.front() != '/')
        return failWith(ERROR_BAD_PATHNAME);
    struct stat st {};
    if (stat(p.c_str(), &st) == 0)
        return failWith(S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS);
    // Each missing folder from the top down.
    for (size_t cut = p.find('/', 1);; cut = p.find('/', cut + 1)) {
        const std::string part = p.substr(0, cut);
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return failWith(win32::detail::errorOfMaking(errno));
        if (cut == std::string::npos)
            break;
    }
    if (stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return failWith(ERROR_PATH_NOT_FOUND);
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

}  // extern "C"
