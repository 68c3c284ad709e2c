// The parts of kzutility::testing::reset(), each beside the state it restores.
#pragma once

#include <string>

namespace kzutility::detail {

// The user's home folder, where the default folders lie.
std::wstring homeFolder();

void resetFolders();
void resetFilterRequests();
void resetMachine();
void resetTempFiles();
void resetLibraries();
void resetOpenedUrls();
void resetExtraction();
void resetLanguage();
void resetAppRoot();

}  // namespace kzutility::detail
