/*
 * Returns the cache folder: the path a test gave setCachePath, or else the home folder's
 * .lumo/cache. One mutex guards that override.
 */
#include <cstdlib>
#include <mutex>

#include "kzutility/appdatapath.h"
#include "kzutility/testing_cache.h"

namespace {

std::mutex g_cacheMutex;
std::wstring g_cache;

}  // namespace

std::wstring AppDataPath::GetCachePath() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (!g_cache.empty())
        return g_cache;
    std::wstring home;
    // Each byte of HOME becomes one wide character. An unset or empty HOME gives "/.lumo/cache".
    // The result is not stored, so later calls build it again.
    for (const char* h = getenv("HOME"); h && *h; ++h)
        home += static_cast<wchar_t>(static_cast<unsigned char>(*h));
    return home + L"/.lumo/cache";
}

namespace kzutility::testing {

void setCachePath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache = path;
}

}  // namespace kzutility::testing
