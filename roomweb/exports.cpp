// The library's exports and its entry point. The client resolves the exports by name
// and calls them on its GUI thread.
#include <windows.h>

#include <QMetaObject>

#include "kzbase/log.h"
#include "roomweb/logrecord.h"
#include "lumocefcore/coreapp.h"
#include "roomweb/lumocefosrapp.h"
#include "roomweb/roomwebapp.h"
#include "roomweb/startupreport.h"

namespace {

void initModuleLog() {
    LogRecord("cefchannel", 1, __FILE__, __LINE__, "initModuleLog")
        << "setModuleLogInstance lumocef.lg";
    setModuleLog(GetLogInstance(L"lumocef.lg"));
}

}  // namespace

extern "C" {

bool initCef() {
    initModuleLog();
    return RoomwebApp::instance()->init(false);
}

bool preloadCef() {
    initModuleLog();
    return RoomwebApp::instance()->init(true);
}

void initCefWeb() {
    RoomwebApp::instance()->initCefWeb();
}

// The client's export table names these two; the app's own operations of the same names
// are reached only from inside the library.
void createCefWeb() {}

void closeCefWeb() {}

bool isUsedCefWeb() {
    return RoomwebApp::instance()->hasMainBrowser();
}

bool flushStorage() {
    QObject* storage = RoomwebApp::instance()->localStorage();
    return storage &&
           QMetaObject::invokeMethod(storage, "on_commitToDB_timeout", Qt::AutoConnection);
}

void setPerfomeMonitorInfo(uint64_t uid, uint32_t componentVersion, int64_t cefLoadMs,
                           int64_t processStartMs) {
    sendStartupUsageReport(uid, componentVersion, cefLoadMs, processStartMs);
}

void uninitCef() {
    LumoCefCoreApp::getInstance()->quit();
    LumoCefCoreApp::getInstance()->uninit();
}

int Run() {
    initModuleLog();
    RoomwebApp* app = RoomwebApp::instance();
    return app->isOsr() ? 0 : app->run();
}

void InitVuzuViveduzeOsr() {
    LumoCefOsrApp::instance()->run();
}

// Attach only records the module; detach destroys the app when one was made, and never
// makes one.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        RoomwebApp::setModuleHandle(instance);
    else if (reason == DLL_PROCESS_DETACH && RoomwebApp::exists())
        RoomwebApp::destroy();
    return TRUE;
}

}  // extern "C"
