#include "kzutility/system.h"

#include "kzutility/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

platform::Recorder<kzutility::testing::FilterRequest>& filterLog() {
    static auto* log = new platform::Recorder<kzutility::testing::FilterRequest>;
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

}  // namespace kzutility::system

namespace kzutility::testing {

std::vector<FilterRequest> filterRequests() {
    return filterLog().calls();
}

}  // namespace kzutility::testing

namespace kzutility::detail {

void resetFilterRequests() {
    filterLog().reset();
}

}  // namespace kzutility::detail
