/*
 * Answers each application-data folder, and the application name, from a value a test set; when
 * that value is empty, a fixed default is used instead. Folder defaults sit under the home folder,
 * read from HOME. One mutex guards all the test values. The setters for the component store, temp
 * and main-program folders add a trailing separator. The others store the value as given.
 * resetFolders empties every value, so each answer goes back to its default.
 */
#include "kzutility/appdatapath.h"

#include <cstdlib>
#include <mutex>

#include "kzutility/testing.h"
#include "state.h"

namespace {

// Folders set by tests; empty: the defaults under the home folder.
std::mutex g_mutex;
std::wstring g_comstore;
std::wstring g_cache;
std::wstring g_log;
std::wstring g_business;
std::wstring g_applicationName;
std::wstring g_temp;
std::wstring g_mainframe;

// Adds '/' only to a non-empty path that does not already end in '/' or '\'. Empty stays empty,
// which keeps "empty means default" working. Example: "/tmp/store" becomes "/tmp/store/".
std::wstring withSeparator(std::wstring path) {
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\')
        path += L'/';
    return path;
}

}  // namespace

std::wstring AppDataPath::GetLumoComstorePath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The default carries a trailing separator, like the value setComstorePath stores.
    return g_comstore.empty() ? kzutility::detail::homeFolder() + L"/.lumo/comstore/" : g_comstore;
}

std::wstring AppDataPath::GetCachePath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The default has no trailing separator, but setCachePath stores a test value as given, so one
    // that ends in a separator keeps it.
    return g_cache.empty() ? kzutility::detail::homeFolder() + L"/.lumo/cache" : g_cache;
}

std::wstring AppDataPath::GetLogPath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_log.empty() ? kzutility::detail::homeFolder() + L"/.lumo/log" : g_log;
}

std::wstring AppDataPath::GetBusinessPath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_business.empty() ? kzutility::detail::homeFolder() + L"/.lumo/business" : g_business;
}

std::wstring AppDataPath::applicationName() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_applicationName.empty() ? L"lumo" : g_applicationName;
}

std::wstring AppDataPath::GetTempPathW() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_temp.empty() ? kzutility::detail::homeFolder() + L"/.lumo/temp/" : g_temp;
}

std::wstring AppDataPath::GetMainframePath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_mainframe.empty() ? kzutility::detail::homeFolder() + L"/.lumo/mainframe/"
                               : g_mainframe;
}

namespace kzutility::testing {

void setComstorePath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_comstore = withSeparator(path);
}

void setCachePath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cache = path;
}

void setLogPath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log = path;
}

void setBusinessPath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_business = path;
}

void setApplicationName(const std::wstring& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_applicationName = name;
}

void setTempPath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_temp = withSeparator(path);
}

void setMainframePath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_mainframe = withSeparator(path);
}

}  // namespace kzutility::testing

namespace kzutility::detail {

// Empties every value at once under the lock, so no answer can mix a test value with defaults
// halfway through a reset.
void resetFolders() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_comstore.clear();
    g_cache.clear();
    g_log.clear();
    g_business.clear();
    g_applicationName.clear();
    g_temp.clear();
    g_mainframe.clear();
}

// HOME is widened byte by byte, so a non-ASCII UTF-8 byte becomes its own wide character rather
// than being decoded. When HOME is unset or empty this answers empty, and every default then
// starts at "/".
std::wstring homeFolder() {
    std::wstring out;
    for (const char* h = getenv("HOME"); h && *h; ++h)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*h));
    return out;
}

}  // namespace kzutility::detail
