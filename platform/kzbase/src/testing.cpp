/*
 * Restores all of kzbase's test state in one call, and registers it with the platform's reset at
 * static initialisation.
 */
#include "kzbase/testing.h"

#include "platform/testing.h"
#include "state.h"

namespace kzbase::testing {

void reset() {
    detail::resetComponents();
    detail::resetEventNotes();
    detail::resetPerf();
    detail::resetLog();
    detail::resetPool();
}

}  // namespace kzbase::testing

namespace {
const platform::testing::ResetRegistration g_reset(&kzbase::testing::reset);
}
