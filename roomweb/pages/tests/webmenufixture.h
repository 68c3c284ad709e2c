// Menus built from item maps as a page gives them, on one 1920 x 1080 screen whose work
// area is 1920 x 1040, with the usual stand-in client.
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

#include "roomweb/pages/webmenu/webmenu.h"
#include "roomweb/pages/webmenu/webmenubuilder.h"
#include "roomweb/pages/webmenu/webmenuitem.h"
#include "tests/support/clientfixture.h"
#include "win32/testing.h"

namespace webmenutest {

inline QVariantMap textItem(const QString& name, const QString& text, bool enabled = true) {
    return {{"name", name}, {"text", text}, {"visible", true}, {"enabled", enabled}};
}

inline QVariantMap separatorItem() {
    return {{"separator", true}, {"visible", true}};
}

inline QVariantMap speakerItem() {
    return {{"isWidget", true}, {"widgetobjectname", "speakermenu"}, {"visible", true}};
}

inline QVariantMap subMenuItem(const QString& name, const QString& text,
                               const QVariantList& items) {
    QVariantMap map = textItem(name, text);
    map.insert("menu", items);
    return map;
}

}  // namespace webmenutest

template <typename Base = ClientTest>
class WebMenuFixture : public Base {
protected:
    WebMenuFixture() { win32::testing::setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}); }
    ~WebMenuFixture() override {
        for (const QPointer<MenuForWeb::Quarn2WebMenu>& menu : m_menus)
            delete menu.data();
        drain();
    }

    // A menu owned by the test (a closed one deletes itself).
    MenuForWeb::Quarn2WebMenu* build(const QVariantList& items, quint64 owner = 50002) {
        MenuForWeb::Quarn2WebMenu* menu =
            MenuForWeb::Quarn2WebMenuBuilder::instance()->createMenu(owner, "webmenu", items);
        m_menus.push_back(menu);
        return menu;
    }
    // Runs the deletions that closing asked for, and those that they asked for in turn.
    static void drain() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static MenuForWeb::Quarn2WebMenuItem* textAt(MenuForWeb::Quarn2WebMenu* menu, int index) {
        return dynamic_cast<MenuForWeb::Quarn2WebMenuItem*>(menu->itemAt(index));
    }

private:
    std::vector<QPointer<MenuForWeb::Quarn2WebMenu>> m_menus;
};
