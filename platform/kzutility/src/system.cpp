#include "kzutility/system.h"

#include <mutex>

#include "kzutility/testing.h"

namespace {

struct FilterLog {
    std::mutex mutex;
    std::vector<kzutility::testing::FilterRequest> requests;
};

FilterLog& filterLog() {
    static auto* log = new FilterLog;
    return *log;
}

}  // namespace

namespace kzutility::system {

bool changeUIPIMessageFilter(HWND window, const std::vector<UINT>& messages) {
    {
        FilterLog& log = filterLog();
        std::lock_guard<std::mutex> lock(log.mutex);
        log.requests.push_back({window, messages});
    }
    bool allowed = true;
    for (UINT message : messages)
        allowed = ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr) && allowed;
    return allowed;
}

}  // namespace kzutility::system

namespace kzutility::testing {

std::vector<FilterRequest> filterRequests() {
    FilterLog& log = filterLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.requests;
}

void clearFilterRequests() {
    FilterLog& log = filterLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.requests.clear();
}

}  // namespace kzutility::testing
