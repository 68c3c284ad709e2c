// The benchmarks' log objects. nullLog keeps nothing and has every level enabled, so that
// enabled lines measure the record alone; it is defined apart from the benchmarks, so that
// the compiler sees no more of it than of the client's log objects.
#pragma once

#include "kzbase/log.h"

namespace bench {
LogExport& nullLog();
// The client's log object as the module log, as the library's start-up sets it, with
// level 1 switched off; kept for the rest of the process.
LogExport* disabledModuleLog();
}  // namespace bench
