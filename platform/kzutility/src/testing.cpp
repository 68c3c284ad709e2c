/*
 * reset calls each detail reset declared in state.h, restoring all kzutility test state. g_reset
 * hands reset to platform::testing::ResetRegistration at static initialisation.
 */
#include "kzutility/testing.h"

#include "platform/testing.h"
#include "state.h"

namespace kzutility::testing {

void reset() {
    detail::resetLibraries();
    detail::resetFilterRequests();
    detail::resetFolders();
    detail::resetMachine();
    detail::resetTempFiles();
    detail::resetOpenedUrls();
    detail::resetExtraction();
    detail::resetLanguage();
    detail::resetAppRoot();
}

}  // namespace kzutility::testing

namespace {
const platform::testing::ResetRegistration g_reset(&kzutility::testing::reset);
}
