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
    detail::resetDwm();
    detail::resetDebugOutput();
    detail::resetSystemFiles();
    detail::resetSystemInfo();
    detail::resetWow64();
    detail::resetVersions();
    detail::resetApiCalls();
    detail::resetCom();
    detail::resetWmi();
}

}  // namespace win32::testing

namespace {
// Constructed during static initialization, before any test runs, with the address of reset.
const platform::testing::ResetRegistration g_reset(&win32::testing::reset);
}
