// Test controls of the JavaScript binding's stand-in. Only tests and stand-in programs
// include this.
#pragma once

namespace lumocefv8bind2::testing {

// Restores the stand-in's state: no window objects.
void reset();

}  // namespace lumocefv8bind2::testing
