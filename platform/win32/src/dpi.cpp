// The process DPI awareness. Windows exports it from an API-set library, which the
// loader resolves to a system library; here that library is this stand-in, so the
// function is reached only through LoadLibrary and GetProcAddress, never declared.
#include <windows.h>

#include <atomic>

#include "resets.h"
#include "win32/testing.h"

namespace {
std::atomic<int> g_awareness{-1};
}

extern "C" long SetProcessDpiAwareness(int value) {
    g_awareness = value;
    return 0;
}

namespace win32::detail {

void resetDpiAwareness() {
    g_awareness = -1;
}

}  // namespace win32::detail

namespace win32::testing {

int processDpiAwareness() {
    return g_awareness;
}

}  // namespace win32::testing
