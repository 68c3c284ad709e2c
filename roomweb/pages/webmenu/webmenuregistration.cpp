// What the web menu sets up when the library loads: its resource bundle, its widget
// classes by name for layout files, its colours, and the menus behind the legacy menu's
// seam. Unloading takes the classes, the seam and the bundle back.
#include <QtGlobal>

#include "gexfw/xmlui.h"
#include "roomweb/core/moduleregistration.h"
#include "roomweb/pages/webmenu/legacymenuadapter.h"
#include "roomweb/pages/webmenu/webmenu.h"
#include "roomweb/pages/webmenu/webmenuitem.h"
#include "roomweb/pages/webmenu/webmenustyle.h"
#include "roomweb/pages/webmenu/webspeakermenuitem.h"

// The bundle's own start-up object registers it too; each registration is taken back
// by its pair, so the count stays balanced. Naming the bundle here also links it into
// every program that links the menu.
int qInitResources_roomweb();
int qCleanupResources_roomweb();

namespace MenuForWeb {

const QColor kItemTextDisabledColor(168, 168, 168);
const QColor kItemTextEnabledColor(30, 30, 30);
const QColor kItemHoveredColor(234, 234, 234);
const QColor kItemNormalColor(255, 255, 255);

namespace {

template <typename T>
QWidget* create(QWidget* parent) {
    return new T(parent);
}

struct Registration {
    const char* name;
    GexWidgetFactory::Creator creator;
};

const Registration kClasses[] = {
    {"Quarn2WebMenu", &create<Quarn2WebMenu>},
    {"Quarn2WebMenuItem", &create<Quarn2WebMenuItem>},
    {"Quarn2WebMenuSepeartorItem", &create<Quarn2WebMenuSepeartorItem>},
    {"Quarn2WebSpeakerMenuItem", &create<Quarn2WebSpeakerMenuItem>},
};

LegacyMenuAdapter g_legacyMenus;

void registerClasses() {
    qInitResources_roomweb();
    for (const Registration& r : kClasses)
        GexWidgetFactory::registerClass(QLatin1String(r.name), r.creator);
    lumo::registerLegacyWebMenus(&g_legacyMenus);
}

void unregisterClasses() {
    lumo::registerLegacyWebMenus(nullptr);
    for (const Registration& r : kClasses)
        GexWidgetFactory::unregisterClass(QLatin1String(r.name), r.creator);
    qCleanupResources_roomweb();
}

const lumo::ModuleRegistration g_registration(&registerClasses, &unregisterClasses);

}  // namespace

}  // namespace MenuForWeb
