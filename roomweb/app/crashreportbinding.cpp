/*
 * Loads the crash-report library lazily, only from a full path, and forwards each wrapped export
 * to it. One process-wide Binding keeps the folder from setFolder and the loaded module under a
 * mutex. getCrashReportProc builds the path with libraryPath, loads the library on first need and
 * looks the export up. Each wrapper caches its export in its own atomic slot, so a found address
 * skips the lock later. A module once loaded is kept, so setFolder matters only before the first
 * successful load.
 */
#include "roomweb/app/crashreportbinding.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cwctype>
#include <mutex>

#include "roomweb/core/logrecord.h"

static const char* const kTag = "cefbrowsercreator";

namespace crashreport {

namespace {

// Length caps: the folder setFolder keeps, and a folder joined with the file name; a path built
// from the program's folder must fit the first cap.
constexpr size_t kFolderLength = 260;
constexpr size_t kJoinedLength = 360;
constexpr wchar_t kFileName[] = L"crashreport.dll";

struct Binding {
    std::mutex mutex;
    std::wstring folder;
    HMODULE library = nullptr;
};

// Never deleted, so calls made late in shutdown still find the mutex and the module.
Binding& binding() {
    static auto* b = new Binding;
    return *b;
}

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// A path that no loader searches for: rooted, a drive with its separator, or a share.
bool isFullPath(const std::wstring& path) {
    if (!path.empty() && isSeparator(path[0]))
        return true;
    // "C:\x" and "\\srv\x" count; the drive-relative "C:x" and a plain "x\y" do not.
    return path.size() > 2 && std::iswalpha(path[0]) && path[1] == L':' && isSeparator(path[2]);
}

// The path names the library's file itself (case as Windows compares file names).
bool namesLibrary(const std::wstring& path) {
    const std::wstring name(kFileName);
    if (path.size() < name.size())
        return false;
    // Example: "C:\x\crashreport.dll" gives at 5 and path[4] is a separator, so it matches;
    // "C:\x\mycrashreport.dll" fails on the 'y' before the name.
    const size_t at = path.size() - name.size();
    if (at > 0 && !isSeparator(path[at - 1]))
        return false;
    return std::equal(name.begin(), name.end(), path.begin() + long(at),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

template <typename Fn>
Fn resolve(std::atomic<FARPROC>& slot, const char* name) {
    // A null result is never stored, so a missing library or export is looked up again on the next
    // call; threads racing here only repeat the lookup.
    FARPROC proc = slot.load();
    if (!proc) {
        proc = getCrashReportProc(name);
        if (proc)
            slot.store(proc);
    }
    // The cast through a plain function pointer turns FARPROC into the caller's signature; null
    // stays null.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

void setFolder(const std::wstring& folder) {
    std::lock_guard<std::mutex> lock(binding().mutex);
    // substr keeps the whole folder when it is shorter than the cap.
    binding().folder = folder.substr(0, kFolderLength);
}

std::wstring libraryPath(const std::wstring& folder, const std::wstring& programPath) {
    std::wstring path;
    // A folder that already names the file is taken as it is, with no length cap.
    if (namesLibrary(folder)) {
        path = folder;
    } else if (!folder.empty()) {
        path = folder + L"\\" + kFileName;
        // Example: the folder "D:\work" gives "D:\work\crashreport.dll".
        if (path.size() > kJoinedLength)
            return std::wstring();
    } else {
        // Without a folder, the program's own folder is used: "D:\app\client.exe" gives
        // "D:\app\crashreport.dll"; a program path with no separator gives nothing.
        const size_t cut = programPath.find_last_of(L"\\/");
        if (cut == std::wstring::npos)
            return std::wstring();
        path = programPath.substr(0, cut) + L"\\" + kFileName;
        if (path.size() > kFolderLength)
            return std::wstring();
    }
    // Relative results are refused, so LoadLibraryW never searches its path list for the file.
    return isFullPath(path) ? path : std::wstring();
}

FARPROC getCrashReportProc(const char* name) {
    HMODULE library;
    {
        Binding& b = binding();
        std::lock_guard<std::mutex> lock(b.mutex);
        if (!b.library) {
            wchar_t program[MAX_PATH + 1] = {};
            // A truncated name makes n the buffer size, hence the clamp; a failed call returns 0
            // and leaves an empty program path.
            const DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH);
            const std::wstring path =
                libraryPath(b.folder, std::wstring(program, std::min<DWORD>(n, MAX_PATH)));
            if (path.empty()) {
                LUMO_LOG(kTag, 1) << "crash report library has no full path, folder=" << b.folder;
                // Returns without loading; the library stays unloaded, so the next call builds the
                // path again.
                return nullptr;
            }
            // A failed load leaves library null and is tried again on the next call.
            b.library = LoadLibraryW(path.c_str());
        }
        // The handle is copied under the lock, and the export is looked up after the lock is
        // released.
        library = b.library;
    }
    return library ? GetProcAddress(library, name) : nullptr;
}

int InitBugReport(const wchar_t* name, const wchar_t* version, const wchar_t* product) {
    // Each wrapper has its own function-local slot, initialised once and shared by all threads.
    static std::atomic<FARPROC> slot{nullptr};
    auto fn =
        resolve<int (*)(const wchar_t*, const wchar_t*, const wchar_t*)>(slot, "InitBugReport");
    return fn ? fn(name, version, product) : 0;
}

void SetCrashCallBack(CrashCallBackFunc callback) {
    static std::atomic<FARPROC> slot{nullptr};
    if (auto fn = resolve<void (*)(CrashCallBackFunc)>(slot, "SetCrashCallBack"))
        fn(callback);
}

void SetCustomProperty(const wchar_t* key, const wchar_t* value) {
    static std::atomic<FARPROC> slot{nullptr};
    if (auto fn = resolve<void (*)(const wchar_t*, const wchar_t*)>(slot, "SetCustomProperty"))
        fn(key, value);
}

void SetProductNameAndId(const wchar_t* name, const wchar_t* id) {
    static std::atomic<FARPROC> slot{nullptr};
    if (auto fn = resolve<void (*)(const wchar_t*, const wchar_t*)>(slot, "SetProductNameAndId"))
        fn(name, id);
}

void SetProductVer(const wchar_t* version) {
    static std::atomic<FARPROC> slot{nullptr};
    if (auto fn = resolve<void (*)(const wchar_t*)>(slot, "SetProductVer"))
        fn(version);
}

void SetShowReportUI(int show) {
    static std::atomic<FARPROC> slot{nullptr};
    if (auto fn = resolve<void (*)(int)>(slot, "SetShowReportUI"))
        fn(show);
}

}  // namespace crashreport
