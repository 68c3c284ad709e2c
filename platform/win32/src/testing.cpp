#include "win32/testing.h"

#include "platform/testing.h"
#include "resets.h"

namespace win32::testing {

void reset() {
    detail::resetAudio();
    detail::resetShellFolders();
    detail::resetWindows();
    detail::resetGeometry();
    detail::resetMessageBoxes();
    detail::resetRegistry();
    detail::resetProcesses();
    detail::resetDpiAwareness();
    detail::resetCommandLine();
    detail::resetModules();
    detail::resetMemory();
    detail::resetDesktop();
    detail::resetLocalTime();
    detail::resetFiles();
    detail::resetWow64();
}

}  // namespace win32::testing

namespace {
const platform::testing::ResetRegistration g_reset(&win32::testing::reset);
}
