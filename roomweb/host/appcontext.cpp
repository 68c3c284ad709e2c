/*
 * Keeps the process's current app and the library's module handle in file-local globals that the
 * setters overwrite and the getters return, with no locking. The two free functions read the
 * current app and answer null or false when none is set.
 */
#include "roomweb/host/appcontext.h"

namespace lumo {

namespace {
AppContext* g_current = nullptr;
HINSTANCE g_moduleHandle = nullptr;
}  // namespace

AppContext* AppContext::current() {
    return g_current;
}

void AppContext::setCurrent(AppContext* app) {
    g_current = app;
}

HINSTANCE AppContext::moduleHandle() {
    return g_moduleHandle;
}

void AppContext::setModuleHandle(HINSTANCE module) {
    g_moduleHandle = module;
}

}  // namespace lumo

LumoRemoteWindowServiceWrapper* processRemoteWindowWrapper() {
    lumo::AppContext* app = lumo::AppContext::current();
    // Without a current app there is nothing to ask, so the result is null.
    return app ? app->remoteWindowWrapper() : nullptr;
}

bool isOsrProcess() {
    lumo::AppContext* app = lumo::AppContext::current();
    return app && app->isOsr();
}
