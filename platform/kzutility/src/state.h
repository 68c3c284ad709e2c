// The parts of kzutility::testing::reset(), each beside the state it restores.
#pragma once

namespace kzutility::detail {

void resetFolders();
void resetFilterRequests();
void resetMachine();

}  // namespace kzutility::detail
