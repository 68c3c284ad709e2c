// A log object that keeps nothing and has every level enabled, so that enabled lines
// measure the record alone. Defined apart from the benchmarks, so that the compiler sees
// no more of it than of the client's log objects.
#pragma once

#include "kzbase/log.h"

namespace bench {
LogExport& nullLog();
}
