/*
 * Wraps Windows message filtering, library loading and URL opening so tests can see each call.
 * Every call is appended to a recorder that the testing functions read back. Tests can map library
 * names to substitutes, matched without regard to case; an empty substitute makes the load fail.
 * SQL calls are only recorded, through recordSqlCall. The detail functions empty every recorder
 * and the substitute map.
 */
#include "kzutility/system.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>

#include "kzutility/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

struct Libraries {
    std::mutex mutex;
    // Keys are lowered, so "A.DLL" and "a.dll" find the same entry.
    std::map<std::wstring, std::wstring> substitutes;  // by lowered name
    platform::Recorder<kzutility::testing::LibraryLoad> loads;
    platform::Recorder<kzutility::testing::SqlCall> sqlCalls;
};

Libraries& libraries() {
    static auto* l = new Libraries;
    return *l;
}

std::wstring lowered(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
    return s;
}

platform::Recorder<kzutility::testing::FilterRequest>& filterLog() {
    static auto* log = new platform::Recorder<kzutility::testing::FilterRequest>;
    return *log;
}

platform::Recorder<std::wstring>& openedUrlLog() {
    static auto* log = new platform::Recorder<std::wstring>;
    return *log;
}

}  // namespace

namespace kzutility::system {

bool changeUIPIMessageFilter(HWND window, const std::vector<UINT>& messages) {
    filterLog().record({window, messages});
    bool allowed = true;
    for (UINT message : messages)
        allowed = ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr) && allowed;
    return allowed;
}

// Partly emulated: the search flags are recorded, not applied; the search is LoadLibraryW's.
HMODULE loadLibraryEx(const std::wstring& name, DWORD flags) {
    Libraries& l = libraries();
    l.loads.record({name, flags});
    std::wstring target = name;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        auto it = l.substitutes.find(lowered(name));
        if (it != l.substitutes.end())
            target = it->second;
    }
    // An empty substitute fails with ERROR_MOD_NOT_FOUND without calling LoadLibraryW.
    if (target.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return LoadLibraryW(target.c_str());
}

// Partly emulated: records the address; opens nothing.
bool openUrl(const std::wstring& url) {
    openedUrlLog().record(url);
    // Always succeeds.
    return true;
}

}  // namespace kzutility::system

namespace kzutility::testing {

std::vector<FilterRequest> filterRequests() {
    return filterLog().calls();
}

std::vector<LibraryLoad> libraryLoads() {
    return libraries().loads.calls();
}

void substituteLibrary(const std::wstring& name, const std::wstring& substitute) {
    Libraries& l = libraries();
    std::lock_guard<std::mutex> lock(l.mutex);
    // A later call for the same name replaces the earlier substitute.
    l.substitutes[lowered(name)] = substitute;
}

std::vector<SqlCall> sqlCalls() {
    return libraries().sqlCalls.calls();
}

void clearSqlCalls() {
    libraries().sqlCalls.clear();
}

void recordSqlCall(const std::string& function, const std::string& sql) {
    libraries().sqlCalls.record({function, sql});
}

std::vector<std::wstring> openedUrls() {
    return openedUrlLog().calls();
}

}  // namespace kzutility::testing

namespace kzutility::detail {

void resetFilterRequests() {
    filterLog().reset();
}

// The recorders are reset before the lock is taken; only the substitute map is cleared under it.
void resetLibraries() {
    Libraries& l = libraries();
    l.loads.reset();
    l.sqlCalls.reset();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.substitutes.clear();
}

void resetOpenedUrls() {
    openedUrlLog().reset();
}

}  // namespace kzutility::detail
