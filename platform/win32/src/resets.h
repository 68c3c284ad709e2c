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
void resetWow64();

}  // namespace win32::detail
