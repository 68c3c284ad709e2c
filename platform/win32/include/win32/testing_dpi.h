// Test control of the process DPI awareness. Only tests and stand-in programs include this.
#pragma once

namespace win32::testing {

// The value last given to SetProcessDpiAwareness; -1 until it is called.
int processDpiAwareness();
void resetProcessDpiAwareness();

}  // namespace win32::testing
