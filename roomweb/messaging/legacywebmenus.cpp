#include "roomweb/messaging/legacywebmenus.h"

namespace lumo {

namespace {

// Set and read on the loading thread and the GUI thread, which are one on the client.
LegacyWebMenus* g_menus = nullptr;

}  // namespace

LegacyWebMenus* legacyWebMenus() {
    return g_menus;
}

void registerLegacyWebMenus(LegacyWebMenus* menus) {
    g_menus = menus;
}

}  // namespace lumo
