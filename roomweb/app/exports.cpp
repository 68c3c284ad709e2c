// The library's exports and its entry point. The client resolves the exports by name
// and calls them on its GUI thread. These and the OSR host's start are the only places
// that make the app; everything else finds it through RoomwebApp::current().
#include "roomweb/app/exports.h"

#include <QMetaObject>

#include "kzbase/log.h"
#include "lumocefcore/coreapp.h"
#include "roomweb/app/lumocefosrapp.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/app/startupreport.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/moduleregistration.h"

namespace {

void initModuleLog() {
    LogRecord("cefchannel", 1, __FILE__, __LINE__, "initModuleLog")
        << "setModuleLogInstance lumocef.lg";
    setModuleLog(GetLogInstance(L"lumocef.lg"));
}

}  // namespace

extern "C" {

bool initCef() {
    return lumo::guarded("initCef", false, [] {
        initModuleLog();
        return RoomwebApp::instance()->init(false);
    });
}

bool preloadCef() {
    return lumo::guarded("preloadCef", false, [] {
        initModuleLog();
        return RoomwebApp::instance()->init(true);
    });
}

void initCefWeb() {
    lumo::guarded("initCefWeb", [] { RoomwebApp::instance()->initCefWeb(); });
}

// The client's export table names these two; the app's own operations of the same names
// are reached only from inside the library.
void createCefWeb() {}

void closeCefWeb() {}

bool isUsedCefWeb() {
    return lumo::guarded("isUsedCefWeb", false,
                         [] { return RoomwebApp::instance()->hasMainBrowser(); });
}

// The storage's slot is named: the export only knows it by that name.
bool flushStorage() {
    return lumo::guarded("flushStorage", false, [] {
        QObject* storage = RoomwebApp::instance()->localStorage();
        return storage &&
               QMetaObject::invokeMethod(storage, "on_commitToDB_timeout", Qt::AutoConnection);
    });
}

void setPerfomeMonitorInfo(uint64_t uid, uint32_t componentVersion, int64_t cefLoadMs,
                           int64_t processStartMs) {
    lumo::guarded("setPerfomeMonitorInfo", [=] {
        sendStartupUsageReport(uid, componentVersion, cefLoadMs, processStartMs);
    });
}

void uninitCef() {
    lumo::guarded("uninitCef", [] {
        LumoCefCoreApp::getInstance()->quit();
        LumoCefCoreApp::getInstance()->uninit();
    });
}

int Run() {
    return lumo::guarded("Run", 0, [] {
        initModuleLog();
        RoomwebApp* app = RoomwebApp::instance();
        return app->isOsr() ? 0 : app->run();
    });
}

void InitVuzuViveduzeOsr() {
    lumo::guarded("InitVuzuViveduzeOsr", [] { LumoCefOsrApp::instance()->run(); });
}

// Attach only records the module; detach destroys the app when one was made, and never
// makes one.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    lumo::guarded("DllMain", [=] {
        if (reason == DLL_PROCESS_ATTACH) {
            lumo::ModuleRegistration::setUpAll();
            RoomwebApp::setModuleHandle(instance);
        } else if (reason == DLL_PROCESS_DETACH) {
            RoomwebApp::destroy();
            lumo::ModuleRegistration::takeBackAll();
        }
    });
    return TRUE;
}

}  // extern "C"
