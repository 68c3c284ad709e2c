// The parts of reset() that live beside the state they restore.
#pragma once

namespace kzbase::detail {

void resetLog();
void resetPerf();
void resetEventNotes();
void resetComponents();
void resetPool();

}  // namespace kzbase::detail
