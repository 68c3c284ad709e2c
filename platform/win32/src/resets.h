// The parts of win32::testing::reset(), each beside the state it restores.
#pragma once

namespace win32::detail {

void resetModules();
void resetCommandLine();
void resetDpiAwareness();
void resetProcesses();
void resetRegistry();
void resetMessageBoxes();
void resetGeometry();
void resetWindows();
void resetMemory();
void resetDesktop();
void resetLocalTime();
void resetShellFolders();
void resetAudio();
void resetFiles();
void resetDwm();
void resetDebugOutput();
void resetSystemFiles();
void resetSystemInfo();
void resetWow64();
void resetVersions();
void resetApiCalls();
void resetCom();
void resetWmi();

}  // namespace win32::detail
