// Modules over the dynamic loader: a module handle is the base address of a loaded
// object, found with dladdr and dl_iterate_phdr; libraries are opened with dlopen.
#include <windows.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "resets.h"
#include "win32/testing.h"
#include "wide.h"

using win32::detail::fromUtf8;
using win32::detail::toUtf8;

namespace {

// Process-wide state behind one mutex. Overrides, aliases and hidden exports are test settings
// that resetModules clears; load counts track real dlopen references and survive a reset.
struct ModuleState {
    std::mutex mutex;
    // Keyed by module base; a null module is stored and looked up under mainModule(), so both
    // spellings of the program hit the same entry.
    std::map<HMODULE, std::string> fileNameOverrides;
    std::map<std::string, HMODULE> aliases;  // lower-case Windows name
    // Checked by GetProcAddress before any module is looked at, so a hidden name fails for every
    // module at once.
    std::set<std::string> hiddenExports;
    // Incremented on each successful loadLibrary; the step from 0 to 1 runs DLL_PROCESS_ATTACH,
    // and the step back to 0 in FreeLibrary runs DLL_PROCESS_DETACH and erases the entry.
    std::map<HMODULE, int> loadCounts;  // references taken by LoadLibrary
};

using DllEntry = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// Finds DllMain through dlsym on the dlopen handle and calls it with a null reserved pointer; a
// library without that symbol is skipped, and the BOOL it returns is ignored.
void callEntryPoint(void* handle, HMODULE module, DWORD reason) {
    auto entry = reinterpret_cast<DllEntry>(dlsym(handle, "DllMain"));
    if (entry)
        entry(module, reason, nullptr);
}

ModuleState& state() {
    static ModuleState s;
    return s;
}

// Passing each byte as unsigned char keeps bytes above 0x7F from reaching tolower as negative
// values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Both separators count, so "C:\\x\\Foo.dll" gives "Foo.dll" and "dir/libfoo.so" gives
// "libfoo.so"; a name with no separator is returned whole.
std::string baseName(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string executablePath() {
    char buf[4096];
    // readlink writes no terminator, so the string is built from the returned length; a failure
    // yields an empty string, which callers treat as not found.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The Windows system libraries are all this stand-in.
bool isSystemLibrary(const std::string& lowerBase) {
    static const char* const names[] = {"kernel32", "user32", "advapi32",
                                        "shell32",  "ole32",  "api-ms-win-shcore-scaling-l1-1-1",
                                        "dwmapi",   "ntdll"};
    for (const char* n : names) {
        std::string s(n);
        // The caller passes a lower-cased base name, so "KERNEL32.DLL" matches once lowered; any
        // other suffix, such as ".lib", does not.
        if (lowerBase == s || lowerBase == s + ".dll")
            return true;
    }
    return false;
}

// Passed through dl_iterate_phdr's data pointer to visit; the walk stops at the first object that
// matches either field.
struct PhdrQuery {
    // In: either a base to find the path of, or a file name to find the base of.
    HMODULE base = nullptr;
    std::string lowerName;
    // Out.
    std::string path;
    HMODULE found = nullptr;
};

// The base is the load bias plus the virtual address of the first PT_LOAD segment; an object with
// no loadable segment falls back to the bias alone.
HMODULE baseOf(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
            return reinterpret_cast<HMODULE>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    }
    return reinterpret_cast<HMODULE>(info->dlpi_addr);
}

// Runs once per loaded object, and returning 1 ends the walk. The program is listed with an empty
// name, so its real path is used instead, which lets name searches find the executable too. A base
// match is tried before a name match, and names are compared as lower-cased file names, so the
// query's name must already be lower-case and have no folder.
int visit(dl_phdr_info* info, size_t, void* data) {
    auto* q = static_cast<PhdrQuery*>(data);
    std::string path = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : std::string();
    if (path.empty())
        path = executablePath();
    HMODULE base = baseOf(info);
    if (q->base && q->base == base) {
        q->path = path;
        q->found = base;
        return 1;
    }
    if (!q->lowerName.empty() && lower(baseName(path)) == q->lowerName) {
        q->path = path;
        q->found = base;
        return 1;
    }
    return 0;
}

// The program itself is always the first object the loader lists.
HMODULE mainModule() {
    HMODULE found = nullptr;
    // The callback stores the first object's base and returns 1, so only that first entry is ever
    // visited.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            *static_cast<HMODULE*>(data) = baseOf(info);
            return 1;
        },
        &found);
    return found;
}

// A null module means the program and is answered from /proc/self/exe; a base that matches no
// loaded object gives an empty path.
std::string pathOf(HMODULE module) {
    if (!module)
        return executablePath();
    PhdrQuery q;
    q.base = module;
    dl_iterate_phdr(visit, &q);
    return q.path;
}

// Matches only the exact file name: "libfoo.so" finds "/usr/lib/libfoo.so" but not "libfoo.so.1".
HMODULE findLoaded(const std::string& platformName) {
    PhdrQuery q;
    q.lowerName = lower(platformName);
    dl_iterate_phdr(visit, &q);
    return q.found;
}

// Turns a dlopen handle into the same base form as the other lookups. An empty link_map name is
// the program. Otherwise the search is by file name, so two loaded objects with the same name in
// different folders both resolve to whichever the loader lists first.
HMODULE loadedBaseOf(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    if (!map->l_name || !*map->l_name)
        return mainModule();
    PhdrQuery q;
    q.lowerName = lower(baseName(map->l_name));
    dl_iterate_phdr(visit, &q);
    return q.found;
}

std::string fileNameOf(HMODULE module) {
    {
        ModuleState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.fileNameOverrides.find(module ? module : mainModule());
        if (it != s.fileNameOverrides.end())
            return it->second;
    }
    // The lock is released before pathOf, so the loader walk never runs while the module mutex is
    // held.
    return pathOf(module);
}

// Lookup order: test alias, then a system name answered with the module holding GetModuleHandleW,
// then the platform name, the name as given, and the name without ".exe". "Bar.DLL" is searched as
// "libbar.so" then "bar.dll". No reference is taken, and the last error is set only on failure.
HMODULE getModuleHandle(const std::string& name) {
    if (name.empty())
        return mainModule();
    std::string base = lower(baseName(name));
    {
        ModuleState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.aliases.find(base);
        if (it != s.aliases.end())
            return it->second;
    }
    if (isSystemLibrary(base))
        return win32::testing::moduleOf(reinterpret_cast<const void*>(&GetModuleHandleW));
    HMODULE h = findLoaded(win32::testing::platformLibraryName(base));
    if (!h)
        h = findLoaded(base);
    // A program is named with ".exe" on Windows and without on this platform.
    if (!h && base.size() > 4 && base.compare(base.size() - 4, 4, ".exe") == 0)
        h = findLoaded(base.substr(0, base.size() - 4));
    if (!h)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return h;
}

HMODULE loadLibrary(const std::string& name) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the file name is lowered for the system check; the path keeps its case for dlopen.
    std::string base = baseName(name);
    if (isSystemLibrary(lower(base)))
        return getModuleHandle(name);
    std::string platformName = win32::testing::platformLibraryName(base);
    std::string path;
    if (name.find_first_of("/\\") != std::string::npos) {
        // The folder keeps its trailing separator and gets forward slashes: "C:\\x\\Foo.dll" tries
        // "C:/x/libfoo.so" first, then "C:/x/Foo.dll".
        std::string folder = name.substr(0, name.find_last_of("/\\") + 1);
        std::replace(folder.begin(), folder.end(), '\\', '/');
        path = folder + platformName;
        if (access(path.c_str(), F_OK) != 0)
            path = folder + base;
    } else {
        // The program's folder first, as the Windows loader searches.
        std::string exe = executablePath();
        std::string beside = exe.substr(0, exe.find_last_of('/') + 1) + platformName;
        // When nothing lies beside the program, the bare platform name is left to dlopen's own
        // search.
        path = access(beside.c_str(), F_OK) == 0 ? beside : platformName;
    }
    // RTLD_NOW makes unresolved symbols fail here instead of at first call; RTLD_LOCAL keeps the
    // library's symbols out of global lookup. The reference taken here is the one FreeLibrary
    // later drops.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE module = loadedBaseOf(handle);
    bool first;
    {
        ModuleState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // operator[] creates a zero entry for a new module, so the first load counts 1 and only
        // that load runs DllMain.
        first = ++s.loadCounts[module] == 1;
    }
    if (first)
        callEntryPoint(handle, module, DLL_PROCESS_ATTACH);
    return module;
}

// Writes at most size-1 characters plus a terminator. "/a/b" into size 5 returns 4 with no error;
// into size 4 it copies "/a/" and also returns 4, so only ERROR_INSUFFICIENT_BUFFER tells the
// truncated case apart.
DWORD copyOut(const std::string& text, char* buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    size_t n = std::min<size_t>(text.size(), size - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
    if (n < text.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(n);
}

}  // namespace

namespace win32::detail {

// The load counts stay: they are the libraries' real references.
void resetModules() {
    ModuleState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fileNameOverrides.clear();
    s.aliases.clear();
    s.hiddenExports.clear();
}

}  // namespace win32::detail

namespace win32::testing {

void overrideModuleFileName(HMODULE module, const std::string& path) {
    ModuleState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fileNameOverrides[module ? module : mainModule()] = path;
}

void hideExport(const std::string& procName, bool hidden) {
    ModuleState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (hidden)
        s.hiddenExports.insert(procName);
    else
        s.hiddenExports.erase(procName);
}

void addModuleAlias(const std::string& windowsName, HMODULE module) {
    ModuleState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.aliases[lower(windowsName)] = module;
}

// A null address or one dladdr cannot place gives nullptr.
HMODULE moduleOf(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info))
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

// "Foo.DLL" becomes "libfoo.so", "zlib" becomes "libzlib.so", and "libx.so.2" or "app.exe" come
// back unchanged, keeping their original case.
std::string platformLibraryName(const std::string& windowsName) {
    std::string base = baseName(windowsName);
    std::string low = lower(base);
    if (low.size() > 4 && low.compare(low.size() - 4, 4, ".dll") == 0)
        return "lib" + low.substr(0, low.size() - 4) + ".so";
    if (low.find(".so") != std::string::npos)
        return base;
    if (low.find('.') == std::string::npos)
        return "lib" + low + ".so";
    return base;
}

}  // namespace win32::testing

extern "C" {

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    // A null name becomes the empty string, which getModuleHandle answers with the program's own
    // module.
    return getModuleHandle(moduleName ? toUtf8(moduleName) : std::string());
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    return getModuleHandle(moduleName ? moduleName : "");
}

// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS the name pointer is taken as an address inside the
// module. *module is written even on failure, where it becomes null.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The stand-in never unloads a module behind a handle, so the reference flags
    // change nothing.
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
        *module = win32::testing::moduleOf(reinterpret_cast<const void*>(moduleName));
    else
        *module = GetModuleHandleW(moduleName);
    if (!*module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    std::string path = fileNameOf(module);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return copyOut(path, fileName, size);
}

// Follows the same truncation rule as copyOut, counted in wide characters after conversion rather
// than in UTF-8 bytes.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    std::string path = fileNameOf(module);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::wstring wide = fromUtf8(path);
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    size_t n = std::min<size_t>(wide.size(), size - 1);
    wide.copy(fileName, n);
    fileName[n] = L'\0';
    if (n < wide.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(n);
}

HMODULE LoadLibraryW(LPCWSTR fileName) {
    return loadLibrary(fileName ? toUtf8(fileName) : std::string());
}

HMODULE LoadLibraryA(LPCSTR fileName) {
    return loadLibrary(fileName ? fileName : "");
}

BOOL FreeLibrary(HMODULE module) {
    // The system libraries are this stand-in, which LoadLibrary never took a reference on.
    if (module && module == win32::testing::moduleOf(reinterpret_cast<const void*>(&FreeLibrary)))
        return TRUE;
    // pathOf answers a null module with the program path, so the null check has to come after it
    // as well.
    std::string path = pathOf(module);
    if (!module || path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // RTLD_NOLOAD returns the existing handle without loading anything and adds a reference, which
    // is why two dlclose calls follow. DLL_PROCESS_DETACH runs before them, while the library is
    // still mapped.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return FALSE;
    bool last = false;
    {
        ModuleState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.loadCounts.find(module);
        if (it != s.loadCounts.end() && --it->second == 0) {
            s.loadCounts.erase(it);
            last = true;
        }
    }
    if (last)
        callEntryPoint(handle, module, DLL_PROCESS_DETACH);
    dlclose(handle);  // the reference taken just now
    dlclose(handle);  // the reference LoadLibrary took
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (!procName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    {
        ModuleState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.hiddenExports.count(procName)) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
    }
    // The program's symbols are searched through dlopen(nullptr); any other module is reopened
    // with RTLD_NOLOAD, so an unloaded one fails with ERROR_MOD_NOT_FOUND instead of being loaded,
    // and the extra reference is dropped right after dlsym.
    std::string path = module == mainModule() ? std::string() : pathOf(module);
    void* handle =
        path.empty() ? dlopen(nullptr, RTLD_LAZY) : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* sym = dlsym(handle, procName);
    dlclose(handle);
    if (!sym)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(sym);
}

}  // extern "C"
