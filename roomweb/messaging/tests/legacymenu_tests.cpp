// The legacy menu wrapper over the channel window's native menus (as the stand-in client
// builds them) and the page services' web pop-up menus: the action maps, the wrapper's own
// items, picks through the web menu, the page's items and hooks, and the web menu's life.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "gexfw/menu.h"
#include "gexfw/testing.h"
#include "roomweb/channeltree/lumochanneltreestate.h"
#include "roomweb/messaging/tests/legacyuifixture.h"
#include "roomweb/pages/webmenu/webmenu.h"
#include "roomweb/pages/webmenu/webmenuitem.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;
namespace mw = MenuForWeb;

namespace {

// An entry with only a name and text; every other field keeps its MenuEntry default.
ct::MenuEntry item(const QString& name, const QString& text) {
    ct::MenuEntry e;
    e.name = name;
    e.text = text;
    return e;
}

ct::MenuEntry separator() {
    ct::MenuEntry e;
    e.separator = true;
    return e;
}

// An entry known only by its widget object name "speakermenu", which the action maps report as a
// widget action.
ct::MenuEntry speaker() {
    ct::MenuEntry e;
    e.widgetName = "speakermenu";
    return e;
}

class LegacyMenu : public LegacyUiTest {
protected:
    // The wrapper needs the page services' web menu set to build a web menu; the last lifetime
    // test shows a wrapper without it.
    LegacyMenu() { EXPECT_NE(lumo::legacyWebMenus(), nullptr) << "the page services register it"; }

    // A wrapper of a native menu of these entries, as the legacy UI makes it.
    std::unique_ptr<LumoChannelLegacyMenu> wrap(const std::vector<ct::MenuEntry>& entries,
                                                const QString& name = "UserContextMenu",
                                                const QVariantMap& info = {{"uid", 50002.0}}) {
        // menuEntries must be set before createContextMenu, which builds the native menu from
        // them; the wrapper then takes that menu together with the name and the info map.
        window->menuEntries = entries;
        return std::make_unique<LumoChannelLegacyMenu>(name, info,
                                                       window->createContextMenu(name, info));
    }
    static mw::Quarn2WebMenu* web(const QString& objectName = "LumoCefMenu") {
        // Returns null when no widget of that object name exists or it is not a web menu, so tests
        // can check that the menu has closed.
        return qobject_cast<mw::Quarn2WebMenu*>(webMenu(objectName));
    }
    // The web menu's entries: the name, "-" for a separator, "[speakermenu]" for the
    // speaker item.
    static QStringList entries(mw::Quarn2WebMenu* menu) {
        QStringList out;
        // A null menu gives an empty list; the dynamic_cast is only read for items that are not
        // separators.
        for (int i = 0; menu && i < menu->itemCount(); ++i) {
            mw::IWebMenuItem* entry = menu->itemAt(i);
            auto* widget = dynamic_cast<QWidget*>(entry);
            if (entry->isSeparator())
                out << "-";
            else if (widget->objectName() == "speakermenu")
                out << "[speakermenu]";
            else
                out << entry->name();
        }
        return out;
    }
    // The user clicks the web entry of that name (in the menu or one cascading from it).
    static void pick(const QString& name) {
        mw::Quarn2WebMenu* menu = web();
        ASSERT_NE(menu, nullptr);
        // findChild searches recursively, so entries inside cascading sub-menus are found too.
        auto* entry = menu->findChild<mw::Quarn2WebMenuItem*>(name);
        ASSERT_NE(entry, nullptr) << name.toStdString();
        // A real mouse click drives the web item's own pick route rather than calling the wrapper
        // directly.
        QTest::mouseClick(entry, Qt::LeftButton);
    }
    // Collects each action map's "name" value, in order.
    static QStringList names(const QVariantList& maps) {
        QStringList out;
        for (const QVariant& map : maps)
            out << map.toMap().value("name").toString();
        return out;
    }
};

// Every native action as a map, sub-menus within; an action without a name gets one of
// the form "action_<n>", the same on every call, which fires it.
TEST_F(LegacyMenu, ListsTheNativeActionsAsMaps) {
    // Seven top-level entries: named, nameless, separator, a checked disabled checkable, an
    // invisible one, the speaker widget and a sub-menu holding one named and one nameless item.
    ct::MenuEntry mute = item("mute", "Mute");
    mute.checkable = true;
    mute.checked = true;
    mute.enabled = false;
    ct::MenuEntry hidden = item("hidden", "Hidden");
    hidden.visible = false;
    ct::MenuEntry more = item("more", "More");
    more.subMenu = {item("deep", "Deep"), item("", "Deep nameless")};
    auto menu = wrap(
        {item("join", "Join"), item("", "Nameless"), separator(), mute, hidden, speaker(), more});

    const QVariantList actions = menu->getActions();
    // The hidden entry is still listed, so invisible actions count toward the seven.
    ASSERT_EQ(actions.size(), 7);
    // Every map carries these nine keys; only an action with a sub-menu adds "menu".
    EXPECT_EQ(actions[3].toMap(), (QVariantMap{{"name", "mute"},
                                               {"text", "Mute"},
                                               {"visible", true},
                                               {"checkable", true},
                                               {"checked", true},
                                               {"enabled", false},
                                               {"separator", false},
                                               {"isWidget", false},
                                               {"widgetobjectname", ""}}));
    EXPECT_TRUE(actions[2].toMap().value("separator").toBool());
    EXPECT_FALSE(actions[4].toMap().value("visible").toBool());
    EXPECT_TRUE(actions[5].toMap().value("isWidget").toBool());
    EXPECT_EQ(actions[5].toMap().value("widgetobjectname"), "speakermenu");
    const QVariantList sub = actions[6].toMap().value("menu").toList();
    ASSERT_EQ(sub.size(), 2);
    EXPECT_FALSE(actions[0].toMap().contains("menu"));

    const QString generated = actions[1].toMap().value("name").toString();
    const QString deepGenerated = sub[1].toMap().value("name").toString();
    const QStringList listed = names(actions);
    // Indices 1, 2 and 5 are the nameless action, the separator and the speaker widget; none has a
    // name, so each gets a generated one.
    for (int i : {1, 2, 5}) {
        EXPECT_TRUE(QRegularExpression("^action_[0-9]+$").match(listed[i]).hasMatch())
            << listed[i].toStdString() << ": every action without a name gets one";
    }
    // removeDuplicates returning zero shows the generated names never clash with each other or
    // with the real names.
    EXPECT_EQ(QStringList(listed).removeDuplicates(), 0);
    EXPECT_NE(generated, deepGenerated);
    EXPECT_EQ(names(menu->getActions()), listed) << "the same names on every call";
    EXPECT_EQ(names(menu->getActions()[6].toMap().value("menu").toList()),
              (QStringList{"deep", deepGenerated}));

    window->calls.clear();
    // Generated names reach the right nameless action at top and sub level; the unknown name does
    // nothing, so five triggers log four calls.
    menu->triggerAction(generated);
    menu->triggerAction(deepGenerated);
    menu->triggerAction("join");
    menu->triggerAction("deep");
    menu->triggerAction("nothing");
    EXPECT_EQ(window->calls.calls(), (QStringList{"triggered(Nameless)", "triggered(Deep nameless)",
                                                  "triggered(join)", "triggered(deep)"}));
}

// The wrapper's own items go into the web menu, never into the native list: the folder
// command after "viewSubChannelInfo" (but not in the header menu), and the report before
// the speaker item (or last).
TEST_F(LegacyMenu, PutsItsOwnItemsIntoTheWebMenu) {
    // The report item needs a real bool under "hasReportUser"; the last row gives the string
    // "true" and gets no report item.
    const QVariantMap report{{"uid", 50002.0}, {"hasReportUser", true}};
    // clang-format off
    const struct {
        const char* name;
        QString menuName;
        QVariantMap info;
        bool allExpanded;
        std::vector<ct::MenuEntry> native;
        QStringList web;
    } rows[] = {
        {"folder, all expanded", "TreeFolderContextMenu", {{"sid", 9}}, true,
         {item("viewSubChannelInfo", "Info"), item("joinSubChannel", "Join"), item("viewSubChannelInfo", "Again")},
         {"viewSubChannelInfo", "collapseAll", "joinSubChannel", "viewSubChannelInfo"}},
        {"folder, not all expanded", "TreeFolderContextMenu", {{"sid", 9}}, false,
         {item("viewSubChannelInfo", "Info"), item("joinSubChannel", "Join")},
         {"viewSubChannelInfo", "expandAll", "joinSubChannel"}},
        {"folder without the info item", "TreeFolderContextMenu", {{"sid", 9}}, true,
         {item("joinSubChannel", "Join")}, {"joinSubChannel"}},
        {"header", "HeaderContextMenu", {}, true,
         {item("viewSubChannelInfo", "Info"), item("inviteFollowers", "Invite")},
         {"viewSubChannelInfo", "inviteFollowers"}},
        {"user with a speaker item", "UserContextMenu", report, true,
         {item("a", "A"), speaker(), item("b", "B")}, {"a", "reportUser", "[speakermenu]", "b"}},
        {"user without one", "UserContextMenu", report, true,
         {item("a", "A"), separator(), item("b", "B")}, {"a", "-", "b", "reportUser"}},
        {"user without the report", "UserContextMenu", {{"uid", 50002.0}}, true,
         {item("a", "A"), speaker()}, {"a", "[speakermenu]"}},
        {"report of the wrong type", "UserContextMenu", {{"hasReportUser", "true"}}, true,
         {item("a", "A")}, {"a"}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The expand state is read when the wrapper is made: "collapseAll" when all folders are
        // expanded, "expandAll" otherwise, and only after the first "viewSubChannelInfo".
        LumoChannelTreeState::instance()->setAllFolderExpandState(row.allExpanded);
        auto menu = wrap(row.native, row.menuName, row.info);
        EXPECT_EQ(entries(web()), row.web);
        // The wrapper's own items appear in the web menu, yet getActions still lists only the
        // native entries.
        EXPECT_EQ(menu->getActions().size(), int(row.native.size()));
        menu.reset();
        // The old web menu is deleted later, so draining before the next row keeps web() from
        // finding it.
        drain();
    }
    LumoChannelTreeState::instance()->setAllFolderExpandState(false);
    auto folder = wrap({item("viewSubChannelInfo", "Info")}, "TreeFolderContextMenu");
    // Index 1 is the folder item placed after "viewSubChannelInfo"; its text follows the expand
    // state at the time the wrapper was made.
    EXPECT_EQ(folder->getMenuItemText(1), QString::fromUtf8("展开所有频道"));
    // Running "expandAll" as a default action sets the tree state, so the next wrapper shows the
    // other text.
    folder->excuteDefaultAction("expandAll");
    EXPECT_TRUE(LumoChannelTreeState::instance()->allFolderExpandState());
    folder = wrap({item("viewSubChannelInfo", "Info")}, "TreeFolderContextMenu");
    EXPECT_EQ(folder->getMenuItemText(1), QString::fromUtf8("收起所有频道"));
    auto user = wrap({item("a", "A")}, "UserContextMenu", report);
    // With one native item and no speaker item, the report item is appended last, at index 1.
    EXPECT_EQ(user->getMenuItemText(1), QString::fromUtf8("举报该用户"));
}

// A pick in the web menu: a hooked name only goes to the page, an item the page added
// tells the page, the report command reports the menu's user, the rest fires natively.
TEST_F(LegacyMenu, PicksInTheWebMenuTakeTheirRoutes) {
    // clang-format off
    const struct {
        // Each row may append, hook and unhook a name, picks one name, and lists what must reach
        // the native window and each of the three signals.
        const char* name;
        QString hook;
        QString unhook;
        QString append;
        QString pick;
        QStringList native;
        QStringList hooked;
        QStringList appended;
        QStringList reported;
    } rows[] = {
        {"plain",            "",     "",     "",  "kick", {"triggered(kick)"}, {}, {}, {}},
        {"hooked",           "kick", "",     "",  "kick", {}, {"kick"}, {}, {}},
        {"hooked and unhooked", "kick", "kick", "", "kick", {"triggered(kick)"}, {}, {}, {}},
        {"appended",         "",     "",     "x", "x",    {}, {}, {"x"}, {}},
        {"appended and hooked", "x", "",     "x", "x",    {}, {"x"}, {}, {}},
        {"report",           "",     "",     "",  "reportUser", {}, {}, {}, {"50002,Evening Owl"}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto menu = wrap({item("kick", "Kick"), speaker()}, "UserContextMenu",
                         {{"uid", QVariant::fromValue<quint64>(50002)},
                          {"userName", "Evening Owl"},
                          {"hasReportUser", true}});
        // The spies watch the hook and append signals; the lambda records each report as uid and
        // user name joined by a comma.
        QSignalSpy hooked(menu.get(), &LumoChannelLegacyMenu::triggerHookedMenuItem);
        QSignalSpy appended(menu.get(), &LumoChannelLegacyMenu::triggerMenuItem);
        QStringList reported;
        QObject::connect(
            menu.get(), &LumoChannelLegacyMenu::triggerInformUser,
            [&](UID_T uid, QString name) { reported << QString("%1,%2").arg(uid).arg(name); });
        // Applied in the order append, hook, unhook: a hook wins over an appended item, and an
        // unhook brings a hooked native item back to the native route.
        if (!row.append.isEmpty())
            menu->appendMenuItem(row.append, "X", "", 0);
        if (!row.hook.isEmpty())
            menu->HookMenuItem(row.hook);
        if (!row.unhook.isEmpty())
            menu->UnHookMenuItem(row.unhook);
        window->calls.clear();
        pick(row.pick);
        EXPECT_EQ(window->calls.calls(), row.native);
        QStringList hookedNames, appendedNames;
        for (const QVariantList& args : hooked)
            hookedNames << args.at(0).toString();
        for (const QVariantList& args : appended)
            appendedNames << args.at(0).toString();
        EXPECT_EQ(hookedNames, row.hooked);
        EXPECT_EQ(appendedNames, row.appended);
        EXPECT_EQ(reported, row.reported);
        drain();
        // Every pick closes the web menu; after the drain the wrapper's count falls to zero
        // because it has no web menu left.
        EXPECT_EQ(web(), nullptr) << "a pick closes the web menu";
        EXPECT_EQ(menu->count(), 0u);
    }
}

// Items added by the page, into the menu or into sub-menus found by their parent's name
// (made once, at the parent's index), picked from there.
TEST_F(LegacyMenu, TakesThePagesItemsAndSubMenus) {
    auto menu = wrap({item("a", "A"), item("b", "B")});
    // Indices are clamped: -5 puts "first" at the front and 99 puts "last" at the end, giving
    // first, a, b, last; the separator at 3 then falls between b and last.
    menu->appendMenuItem("first", "First", "", -5);
    menu->appendMenuItem("last", "Last", "", 99);
    menu->appendMenuSeperator(3);
    // The first sub-item makes parent "tools" at index 1; the second finds it by name, so its
    // other text and index 4 are ignored and "s2" lands after "s1", with the separator at 1
    // between them.
    menu->appendSubMenuItem("s1", "S1", "", 0, "tools", "Tools", 1);
    menu->appendSubMenuItem("s2", "S2", "", 9, "tools", "Other text", 4);
    menu->appendSubMenuSeperator(1, "tools", "Tools", 0);
    // A parent name that matches the native item "a" leaves the top-level list unchanged.
    menu->appendSubMenuItem("sa", "SA", "", 0, "a", "A", 0);
    EXPECT_EQ(entries(web()), (QStringList{"first", "tools", "a", "b", "-", "last"}));
    EXPECT_EQ(menu->count(), 6u);
    EXPECT_EQ(menu->getMenuItemName(1), "tools");
    EXPECT_EQ(menu->getMenuItemText(1), "Tools");
    // The sub-menu made for a parent carries the object name "LumoCefSubMenu".
    auto* tools = web()->itemAt(1)->subMenu();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->objectName(), "LumoCefSubMenu");
    EXPECT_EQ(entries(tools), (QStringList{"s1", "-", "s2"}));

    QSignalSpy appended(menu.get(), &LumoChannelLegacyMenu::triggerMenuItem);
    pick("s2");
    ASSERT_EQ(appended.count(), 1);
    EXPECT_EQ(appended.at(0), QVariantList{"s2"});
    // Triggering the parent's name emits triggerMenuItem, because a page-made parent is routed to
    // the page and not natively.
    menu->triggerAction("tools");
    EXPECT_EQ(appended.count(), 2) << "a sub-menu's parent is the page's item too";
}

// Indices beyond the end or below zero read empty strings and deletes of them return false;
// deleting index 0 removes "a" from the web menu.
TEST_F(LegacyMenu, ReadsAndDeletesWebItemsByIndex) {
    auto menu = wrap({item("a", "A"), item("b", "B")});
    // clang-format off
    const struct { int index; QString name; QString text; } reads[] = {
        {0, "a", "A"}, {1, "b", "B"}, {2, "", ""}, {99, "", ""}, {-1, "", ""},
    };
    // clang-format on
    for (const auto& row : reads) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(menu->getMenuItemName(row.index), row.name);
        EXPECT_EQ(menu->getMenuItemText(row.index), row.text);
    }
    EXPECT_FALSE(menu->deleteMenuItem(99));
    EXPECT_FALSE(menu->deleteMenuItem(-1));
    EXPECT_TRUE(menu->deleteMenuItem(0));
    EXPECT_EQ(entries(web()), QStringList{"b"});
    EXPECT_EQ(menu->getMenuName(), "UserContextMenu");
    // The uid comes back as the double held in the info map.
    EXPECT_EQ(menu->getUid(), 50002.0);
}

// The web menu goes with its wrapper, also when it was never shown; a web menu the user
// closed leaves the wrapper's web operations doing nothing.
TEST_F(LegacyMenu, TheWebMenuLivesNoLongerThanItsWrapper) {
    auto menu = wrap({item("a", "A")});
    // The web menu exists as soon as the wrapper does; QPointer detects its deletion, which only
    // happens after the drain.
    QPointer<QWidget> shown = webMenu();
    ASSERT_TRUE(shown);
    menu.reset();
    drain();
    EXPECT_TRUE(shown.isNull());

    menu = wrap({item("a", "A")});
    // Once the user has closed the web menu, reads are empty, deletes fail, appends and show do
    // nothing and no sub-menu appears, while native actions still fire.
    web()->close();
    drain();
    EXPECT_EQ(menu->count(), 0u);
    EXPECT_EQ(menu->getMenuItemName(0), "");
    EXPECT_FALSE(menu->deleteMenuItem(0));
    menu->appendMenuItem("x", "X", "", 0);
    menu->appendSubMenuItem("y", "Y", "", 0, "p", "P", 0);
    menu->show();
    EXPECT_EQ(webMenu("LumoCefSubMenu"), nullptr);
    window->calls.clear();
    menu->triggerAction("a");
    EXPECT_EQ(window->calls.calls(), QStringList{"triggered(a)"}) << "native actions still fire";

    // Without the page services' menus there is no web menu at all.
    struct Unregistered {
        // Clears the registration for this scope and puts the kept pointer back in the destructor,
        // so later tests find it again even after a failed assertion.
        lumo::LegacyWebMenus* kept = lumo::legacyWebMenus();
        Unregistered() { lumo::registerLegacyWebMenus(nullptr); }
        ~Unregistered() { lumo::registerLegacyWebMenus(kept); }
    } unregistered;
    // Without registration there is no web menu and the count is zero, yet getActions still lists
    // the one native action.
    auto bare = wrap({item("a", "A")});
    EXPECT_EQ(webMenu(), nullptr);
    EXPECT_EQ(bare->count(), 0u);
    EXPECT_EQ(bare->getActions().size(), 1);
}

TEST_F(LegacyMenu, ShowsTheWebMenuAtTheCursor) {
    // The web menu shows 5 pixels right of and below the cursor position the fixture sets, and
    // each call logs one "Menu" line with the menu name.
    auto menu = wrap({item("a", "A")});
    menu->adjustMenuSize();
    menu->show();
    EXPECT_TRUE(web()->isVisible());
    EXPECT_EQ(web()->pos(), QPoint(kCursorX + 5, kCursorY + 5));
    EXPECT_EQ(logged("Menu"), (QStringList{"Menu adjustMenuSize, menu name:UserContextMenu",
                                           "Menu Show, menu name:UserContextMenu"}));
}

}  // namespace
