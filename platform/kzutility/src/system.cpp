#include "kzutility/system.h"

#include "kzutility/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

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

// Partly emulated: records the address; opens nothing.
bool openUrl(const std::wstring& url) {
    openedUrlLog().record(url);
    return true;
}

}  // namespace kzutility::system

namespace kzutility::testing {

std::vector<FilterRequest> filterRequests() {
    return filterLog().calls();
}

std::vector<std::wstring> openedUrls() {
    return openedUrlLog().calls();
}

}  // namespace kzutility::testing

namespace kzutility::detail {

void resetFilterRequests() {
    filterLog().reset();
}

void resetOpenedUrls() {
    openedUrlLog().reset();
}

}  // namespace kzutility::detail
