/*
 * Answers the application root folder: a path a test set, held under a mutex, or else the folder
 * of the running program read from /proc/self/exe. resetAppRoot brings back the default.
 */
#include "kzutility/app.h"

#include <unistd.h>

#include <QString>
#include <mutex>

#include "kzutility/testing.h"
#include "state.h"

namespace {

std::mutex g_mutex;
std::wstring g_root;  // set by tests

std::wstring programFolder() {
    char buffer[4096];
    // readlink does not add a terminator, so n gives the length. On failure the path is empty and
    // so is the folder. Example: "/opt/app/bin/client" gives "/opt/app/bin".
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    const std::string path = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    return QString::fromStdString(path.substr(0, path.find_last_of('/'))).toStdWString();
}

}  // namespace

namespace kzutility::app {

std::wstring appRootPath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_root.empty() ? programFolder() : g_root;
}

}  // namespace kzutility::app

namespace kzutility::detail {

void resetAppRoot() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root.clear();
}

}  // namespace kzutility::detail

namespace kzutility::testing {

void setAppRootPath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root = path;
}

}  // namespace kzutility::testing
