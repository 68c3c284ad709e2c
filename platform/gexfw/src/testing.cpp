#include "gexfw/testing.h"

#include "platform/testing.h"
#include "state.h"

namespace gexfw::testing {

void reset() {
    detail::resetBus();
    detail::resetHighDpi();
    detail::resetComposition();
    detail::resetTasks();
    detail::resetHotkeys();
    detail::resetSettings();
}

}  // namespace gexfw::testing

namespace {
const platform::testing::ResetRegistration g_reset(&gexfw::testing::reset);
}
