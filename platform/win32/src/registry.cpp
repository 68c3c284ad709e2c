// The registry as an in-process tree. Keys are addressed by their full path below a
// root, lowered, so lookups ignore case as Windows does. Open keys are handles of their
// own (not kernel objects): RegCloseKey closes them, CloseHandle does not.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "resets.h"
#include "win32/testing.h"
#include "wide.h"

using win32::detail::fromUtf8;

namespace {

struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::map<std::wstring, Value> values;  // by lowered name
};

struct Registry {
    std::mutex mutex;
    std::map<std::wstring, Key> keys;        // by lowered full path
    std::map<uintptr_t, std::wstring> open;  // handle -> lowered full path
    uintptr_t nextHandle = 0x1000;
};

Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

std::wstring lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

bool isRoot(HKEY key) {
    auto v = reinterpret_cast<uintptr_t>(key);
    return v >= 0x80000000u && v <= 0x80000003u;
}

std::wstring rootName(HKEY root) {
    return L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(root));
}

// The full path of `key`, or false for a handle that is neither a root nor open.
bool pathOf(Registry& r, HKEY key, std::wstring* path) {
    if (isRoot(key)) {
        *path = rootName(key);
        return true;
    }
    auto it = r.open.find(reinterpret_cast<uintptr_t>(key));
    if (it == r.open.end())
        return false;
    *path = it->second;
    return true;
}

std::wstring join(const std::wstring& parent, const std::wstring& subKey) {
    std::wstring path = parent;
    size_t i = 0;
    while (i < subKey.size()) {
        size_t end = subKey.find(L'\\', i);
        if (end == std::wstring::npos)
            end = subKey.size();
        if (end > i)
            path += L'\\' + lower(subKey.substr(i, end - i));
        i = end + 1;
    }
    return path;
}

// Test controls address keys from a root only.
std::wstring rootPath(HKEY root, const std::string& subKey) {
    return join(rootName(root), fromUtf8(subKey));
}

// Creates the key and its parents; the caller holds the lock.
Key& createKey(Registry& r, const std::wstring& path) {
    for (size_t cut = path.find(L'\\'); cut != std::wstring::npos; cut = path.find(L'\\', cut + 1))
        r.keys[path.substr(0, cut)];
    return r.keys[path];
}

}  // namespace

namespace win32::testing {

void setRegistryValue(HKEY root, const std::string& subKey, const std::string& name, DWORD type,
                      const std::vector<BYTE>& data) {
    std::wstring path = rootPath(root, subKey);
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Value& v = createKey(r, path).values[lower(fromUtf8(name))];
    v.type = type;
    v.data = data;
}

void setRegistryString(HKEY root, const std::string& subKey, const std::string& name,
                       const std::string& value) {
    std::wstring wide = fromUtf8(value);
    const auto* bytes = reinterpret_cast<const BYTE*>(wide.c_str());
    setRegistryValue(root, subKey, name, REG_SZ,
                     std::vector<BYTE>(bytes, bytes + (wide.size() + 1) * sizeof(WCHAR)));
}

void deleteRegistryValue(HKEY root, const std::string& subKey, const std::string& name) {
    std::wstring path = rootPath(root, subKey);
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.keys.find(path);
    if (it != r.keys.end())
        it->second.values.erase(lower(fromUtf8(name)));
}

void deleteRegistryKey(HKEY root, const std::string& subKey) {
    std::wstring path = rootPath(root, subKey);
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.keys.begin(); it != r.keys.end();) {
        bool below = it->first == path || it->first.compare(0, path.size() + 1, path + L'\\') == 0;
        it = below ? r.keys.erase(it) : std::next(it);
    }
}

}  // namespace win32::testing

namespace win32::detail {

// Open keys stay open for their holders; they find nothing below them any more.
void resetRegistry() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.keys.clear();
}

}  // namespace win32::detail

extern "C" {

// Partly emulated: opens existing keys only (no creation), as the real call does.
LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::wstring parent;
    if (!pathOf(r, key, &parent))
        return ERROR_INVALID_HANDLE;
    std::wstring path = join(parent, subKey ? subKey : L"");
    if (path == parent && isRoot(key)) {
        *result = key;
        return ERROR_SUCCESS;
    }
    if (!r.keys.count(path))
        return ERROR_FILE_NOT_FOUND;
    uintptr_t handle = r.nextHandle;
    r.nextHandle += 4;
    r.open[handle] = path;
    *result = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
    if (reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::wstring path;
    if (!pathOf(r, key, &path))
        return ERROR_INVALID_HANDLE;
    auto k = r.keys.find(path);
    if (k == r.keys.end())
        return ERROR_FILE_NOT_FOUND;
    auto v = k->second.values.find(lower(valueName ? valueName : L""));
    if (v == k->second.values.end())
        return ERROR_FILE_NOT_FOUND;
    const std::vector<BYTE>& bytes = v->second.data;
    if (type)
        *type = v->second.type;
    const auto size = static_cast<DWORD>(bytes.size());
    if (data && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::copy(bytes.begin(), bytes.end(), data);
    if (dataSize)
        *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (isRoot(key))
        return ERROR_SUCCESS;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.open.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
