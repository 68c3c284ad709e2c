/*
 * Keeps one process-wide record of API-call texts. Emulated calls append to it through
 * recordApiCall, tests read a copy through apiCalls, and resetApiCalls empties it.
 */
#include "apicalls.h"

#include <cstdio>

#include "platform/recorder.h"
#include "win32/testing.h"

namespace {

platform::Recorder<std::string>& calls() {
    static auto* r = new platform::Recorder<std::string>;
    return *r;
}

}  // namespace

namespace win32::detail {

void recordApiCall(std::string call) {
    calls().record(std::move(call));
}

std::string resultText(LONG result) {
    char text[16];
    // The cast to unsigned prints negative codes in two's complement, so -1 is written as
    // 0xFFFFFFFF.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

void resetApiCalls() {
    calls().reset();
}

}  // namespace win32::detail

namespace win32::testing {

std::vector<std::string> apiCalls() {
    return calls().calls();
}

}  // namespace win32::testing
