/*
 * Restores the downloads and the proxy, and registers that reset with platform::testing at static
 * initialization.
 */
#include "lumocefutils/testing.h"

#include "platform/testing.h"
#include "state.h"

namespace lumocefutils::testing {

void reset() {
    detail::resetDownloads();
    detail::resetProxy();
}

}  // namespace lumocefutils::testing

namespace {
const platform::testing::ResetRegistration g_reset(&lumocefutils::testing::reset);
}
