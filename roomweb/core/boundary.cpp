#include "roomweb/core/boundary.h"

#include "roomweb/core/logrecord.h"

namespace lumo {

void logStoppedException(const char* where, const char* what) noexcept {
    // The record itself never throws: it writes into its own buffer and drops what does
    // not fit.
    LUMO_LOG("boundary", 1) << where << " stopped an exception: " << what;
}

}  // namespace lumo
