#include "lumocefosrapp.h"

#include "logrecord.h"

LumoCefOsrApp* LumoCefOsrApp::instance() {
    static auto* app = new LumoCefOsrApp;
    return app;
}

// The host's node and services come with the OSR host work.
void LumoCefOsrApp::run() {
    LUMO_LOG("cefchannel", 1) << "LumoCefOsrApp::run";
}
