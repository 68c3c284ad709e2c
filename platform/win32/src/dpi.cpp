// The process DPI awareness. Windows exports it from an API-set library, which the
// loader resolves to a system library; here that library is this stand-in, so the
// function is reached only through LoadLibrary and GetProcAddress, never declared.
#include <windows.h>

#include <atomic>

#include "win32/testing_dpi.h"

namespace {
std::atomic<int> g_awareness{-1};
}

extern "C" long SetProcessDpiAwareness(int value) {
    g_awareness = value;
    return 0;
}

namespace win32::testing {

int processDpiAwareness() {
    return g_awareness;
}

void resetProcessDpiAwareness() {
    g_awareness = -1;
}

}  // namespace win32::testing
