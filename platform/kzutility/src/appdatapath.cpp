#include "kzutility/appdatapath.h"

#include <cstdlib>
#include <mutex>

#include "kzutility/testing.h"

namespace {

std::mutex g_mutex;
std::wstring g_comstore;

std::wstring widen(const char* text) {
    std::wstring out;
    for (; text && *text; ++text)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return out;
}

}  // namespace

std::wstring AppDataPath::GetLumoComstorePath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_comstore.empty())
        return g_comstore;
    const char* home = getenv("HOME");
    return widen(home ? home : "") + L"/.lumo/comstore/";
}

namespace kzutility::testing {

void setComstorePath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_comstore = path;
    if (!g_comstore.empty() && g_comstore.back() != L'/' && g_comstore.back() != L'\\')
        g_comstore += L'/';
}

}  // namespace kzutility::testing
