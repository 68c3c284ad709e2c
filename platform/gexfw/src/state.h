// The parts of gexfw::testing::reset(), each beside the state it restores.
#pragma once

namespace gexfw::detail {

void resetBus();
void resetComposition();
void resetHighDpi();
void resetTasks();
void resetHotkeys();
void resetSettings();

}  // namespace gexfw::detail
