// Text for the debugger: recorded for tests.
#include <windows.h>

#include "platform/recorder.h"
#include "resets.h"
#include "wide.h"
#include "win32/testing.h"

namespace {

platform::Recorder<std::string>& debugTexts() {
    static auto* r = new platform::Recorder<std::string>;
    return *r;
}

}  // namespace

extern "C" void OutputDebugStringW(LPCWSTR text) {
    debugTexts().record(win32::detail::toUtf8(text));
}

namespace win32::detail {

void resetDebugOutput() {
    debugTexts().reset();
}

}  // namespace win32::detail

namespace win32::testing {

std::vector<std::string> debugOutput() {
    return debugTexts().calls();
}

}  // namespace win32::testing
