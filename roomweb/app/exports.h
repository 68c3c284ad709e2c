// The library's exports: what the client, the OSR host and the CEF sub-processes
// resolve by name after loading roomweb. Typed once here; a caller that loads the
// library at run time names a type as decltype(&initCef).
//
// Every export is called on the caller's GUI thread and lets no exception out.
#pragma once

#include <windows.h>

#include <cstdint>

extern "C" {

// Start-up in the client: the app, the CEF core and, unless preloading, the first
// channel entry. False without the client's component root.
bool initCef();
// The same, but instead of an entry a hidden browser warms up the network.
bool preloadCef();
// One channel entry: the per-entry objects, their node and the landing page.
void initCefWeb();
// Named by the client's export table; the work happens inside the library.
void createCefWeb();
void closeCefWeb();
// True while the current entry has a main browser.
bool isUsedCefWeb();
// Commits the pending local-storage changes now; false without an entry's storage.
bool flushStorage();
// The once-per-process start-up usage report.
void setPerfomeMonitorInfo(uint64_t uid, uint32_t componentVersion, int64_t cefLoadMs,
                           int64_t processStartMs);
// Ends the CEF core.
void uninitCef();
// The browser process's message loop (a CEF sub-process's main); 0 in the OSR host.
int Run();
// The OSR host's start: its node and its browser creator in host mode.
void InitVuzuViveduzeOsr();

// Attach records the module; detach destroys the app when there is one.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

}  // extern "C"
