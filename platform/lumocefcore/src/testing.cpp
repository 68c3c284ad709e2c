/*
 * Puts every testing control and record back to its start and forwards test-made events to a
 * browser's signals. reset runs through a registration that the test programs call after each
 * test. It first drops the file dialog delegate, because doing so records a call, which the later
 * reset of the call log then clears.
 */
#include "lumocefcore/testing.h"

#include "lumocefcore/browser.h"
#include "lumocefcore/coreapp.h"
#include "lumocefcore/window.h"
#include "platform/testing.h"
#include "state.h"

namespace lumocefcore::testing {

using detail::state;

void reset() {
    // Forgetting the delegate records a call, which goes with the others below.
    LumoCefCoreApp::getInstance()->setFileDailogDelegate(nullptr);
    detail::resetReports();
    detail::resetConfigValues();
    detail::resetResources();
    state().coreCalls.reset();
    state().reports.reset();
    state().cmdArgs.reset();
    state().crashCalls.reset();
    state().windowCalls.reset();
    // Kept pop-ups are swapped out under the lock and released only when kept leaves scope, after
    // the mutex is unlocked, so whatever their destruction does runs without the state mutex held.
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

// Filters the shared window log by handle and keeps the calls in the order they were made.
QStringList windowCalls(HWND window) {
    QStringList calls;
    for (const WindowCall& call : state().windowCalls.calls()) {
        if (call.window == window)
            calls << call.call;
    }
    return calls;
}

void reportWindowStateChanged(LumoCefBrowser* browser) {
    emit browser->windowStateChanged();
}

void reportWindowVisibleChanged(LumoCefBrowser* browser, bool visible) {
    emit browser->windowVisibleChanged(visible);
}

void reportWindowDestroyed(LumoCefBrowser* browser) {
    emit browser->windowDestroyed(browser->windowId());
}

void reportOsrCursorChange(LumoCefBrowser* browser, int type) {
    emit browser->osrWindowCursorChange(type);
}

void reportOsrFrameUpdate(LumoCefBrowser* browser) {
    emit browser->osrWindowFrameUpdate();
}

}  // namespace lumocefcore::testing

namespace {
// Constructing this static at program start adds reset to the platform's list of reset functions.
const platform::testing::ResetRegistration g_reset(&lumocefcore::testing::reset);
}
