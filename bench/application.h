// A QCoreApplication for the rest of the run, for benchmarks whose code needs one (timers,
// the window stand-in's message pumps); made on first call.
#pragma once

namespace bench {
void ensureApplication();
}
