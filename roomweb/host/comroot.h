// The process's one reference on the client's component root.
#pragma once

#include "kzbase/commgr.h"

// Filled on first successful use from the web-component library's export "getComRoot";
// GUI thread only, unlocked. The held reference is a raw pointer on purpose: it is given
// back by release() at the app's teardown or unload, never by a static destructor that
// may run after the client has gone.
class ComRootHolder {
public:
    // The root with a reference for the caller; null (and asked again next time) when
    // the library cannot be loaded or lacks the export.
    static comptr<IKZComRoot> get();
    // Drops the held reference; later calls do nothing until get() fills the holder again.
    static void release();
    static bool isHeld();
};
