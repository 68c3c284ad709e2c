#include "lumocefcore/testing.h"

#include "lumocefcore/coreapp.h"
#include "lumocefcore/window.h"
#include "platform/testing.h"
#include "state.h"

namespace lumocefcore::testing {

void reset() {
    using detail::state;
    // Forgetting the delegate records a call, which goes with the others below.
    LumoCefCoreApp::getInstance()->setFileDailogDelegate(nullptr);
    detail::resetReports();
    detail::resetConfigValues();
    state().coreCalls.reset();
    state().reports.reset();
    state().cmdArgs.reset();
    state().crashCalls.reset();
    QList<QSharedPointer<LumoCefBrowser>> kept;
    {
        QMutexLocker lock(&state().mutex);
        kept.swap(state().keptPopups);
        state().osrWindowIds = false;
        state().popupCreationFails = false;
        state().announceBrowsers = false;
        state().debugPort = 0;
        state().hasInitOptions = false;
        state().initOptions = LumoCefAppOptions();
        state().initResultSet = false;
        state().messageLoop = nullptr;
        state().mappedResources.clear();
        state().crash = CrashControls();
    }
    *minilib::DPI::instance() = minilib::DPI();
}

}  // namespace lumocefcore::testing

namespace {
const platform::testing::ResetRegistration g_reset(&lumocefcore::testing::reset);
}
